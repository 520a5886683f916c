/*
 * Renders without a window, into an offscreen pixel buffer, through EGL and GLES 2. The display,
 * configuration and context are set up once, by the first view, and shared with later ones, while
 * a view owns just its buffer. Creating a view makes sure of the context first, then makes a
 * buffer and binds it; a change of size swaps in a new buffer, and ending or destroying the view
 * releases it. Because the context is shared, drawing goes to the buffer bound last, whichever
 * view it belongs to.
 */
#include "engine/render/EGLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cmath>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/render/GL.h"

namespace engine {

namespace {
// Default frame of a headless view: the game's design size at the scale of the phone art.
constexpr float kDefaultFrameWidth = 960.f;
constexpr float kDefaultFrameHeight = 640.f;

// A context other than EGL_NO_CONTEXT means set-up is complete; `failed` means it was tried and
// will not be tried again.
struct SharedEgl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    bool failed = false;
};

SharedEgl& shared() {
    // Kept for the life of the process: GL objects outlive any one view.
    static auto* egl = new SharedEgl();
    return *egl;
}

// Prefers Mesa's surfaceless platform, which needs no display server, and falls back to the
// default display when the entry point is missing or yields no display.
EGLDisplay openDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) {
            return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

bool ensureContext() {
    SharedEgl& egl = shared();
    if (egl.context != EGL_NO_CONTEXT) {
        return true;
    }
    if (egl.failed) {
        return false;
    }
    // Set before the attempt and cleared only at the end, so the early returns below leave it set
    // and later views fail at once without repeating the error line.
    egl.failed = true;
    egl.display = openDisplay();
    EGLint major = 0;
    EGLint minor = 0;
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, &major, &minor)) {
        logError("EGLView: cannot initialise EGL (0x%x)", eglGetError());
        return false;
    }
    // Read only when the context is made; defaults changed afterwards have no effect on later
    // views.
    const GLContextAttrs attrs = GLContext::getDefaultAttrs();
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    attrs.redBits,
                                    EGL_GREEN_SIZE,
                                    attrs.greenBits,
                                    EGL_BLUE_SIZE,
                                    attrs.blueBits,
                                    EGL_ALPHA_SIZE,
                                    attrs.alphaBits,
                                    EGL_DEPTH_SIZE,
                                    attrs.depthBits,
                                    EGL_STENCIL_SIZE,
                                    attrs.stencilBits,
                                    EGL_NONE};
    EGLint count = 0;
    // The call can succeed without a match, hence the check of `count`. The colour, depth and
    // stencil sizes are minimums, so the chosen configuration may have more bits than asked for.
    if (!eglChooseConfig(egl.display, configAttribs, &egl.config, 1, &count) || count < 1) {
        logError("EGLView: no EGL configuration for an offscreen GLES 2 buffer");
        return false;
    }
    // eglCreateContext makes a context for the API bound on this thread, so the binding has to
    // come first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    egl.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, contextAttribs);
    if (egl.context == EGL_NO_CONTEXT) {
        logError("EGLView: cannot create a GLES 2 context (0x%x)", eglGetError());
        return false;
    }
    egl.failed = false;
    return true;
}
}  // namespace

EGLView* EGLView::create(const std::string& name) {
    return createWithFrameSize(name, Size(kDefaultFrameWidth, kDefaultFrameHeight));
}

// On failure the destructor releases a buffer that was made but could not be bound. A finished
// view is autoreleased, so a caller that wants to keep it must retain it.
EGLView* EGLView::createWithFrameSize(const std::string& name, const Size& frameSize) {
    auto* view = new EGLView();
    if (!view->initWithFrameSize(name, frameSize)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool EGLView::initWithFrameSize(const std::string& name, const Size& frameSize) {
    viewName_ = name;
    if (!ensureContext()) {
        return false;
    }
    if (!createSurface(static_cast<int>(frameSize.width), static_cast<int>(frameSize.height))) {
        return false;
    }
    // The base version is named outright so that the override, which may make a new buffer, does
    // not run.
    GLView::setFrameSize(frameSize.width, frameSize.height);
    return true;
}

EGLView::~EGLView() { destroySurface(); }

bool EGLView::createSurface(int width, int height) {
    SharedEgl& egl = shared();
    if (width <= 0 || height <= 0) {
        logError("EGLView: frame size %dx%d is empty", width, height);
        return false;
    }
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // The new buffer is made before the old one is let go, so a failure here leaves the view with
    // the buffer it had.
    EGLSurface surface = eglCreatePbufferSurface(egl.display, egl.config, attribs);
    if (surface == EGL_NO_SURFACE) {
        logError("EGLView: cannot create a %dx%d offscreen buffer (0x%x)", width, height, eglGetError());
        return false;
    }
    destroySurface();
    surface_ = surface;
    return makeCurrent();
}

void EGLView::destroySurface() {
    // Makes a second release harmless, as when end() is followed by the destructor.
    if (!surface_) {
        return;
    }
    SharedEgl& egl = shared();
    // Unbinds only when this view's buffer is the current one; another view's binding is left
    // alone.
    if (eglGetCurrentSurface(EGL_DRAW) == surface_) {
        // The context stays current without a surface, so GL objects can still be deleted.
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context);
    }
    eglDestroySurface(egl.display, static_cast<EGLSurface>(surface_));
    surface_ = nullptr;
}

bool EGLView::makeCurrent() {
    SharedEgl& egl = shared();
    if (!surface_) {
        return false;
    }
    if (!eglMakeCurrent(egl.display, surface_, surface_, egl.context)) {
        logError("EGLView: cannot make the context current (0x%x)", eglGetError());
        GLContext::setCurrent(false);
        return false;
    }
    GLContext::setCurrent(true);
    return true;
}

void EGLView::swapBuffers() {
    // A pixel buffer has no window to present to, so the end of a frame just waits for the queued
    // GL commands to finish.
    if (surface_) {
        glFinish();
    }
}

void EGLView::setFrameSize(float width, float height) {
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    // Sizes are compared in whole pixels: from 960, a width of 960.2 keeps the buffer and 960.6
    // makes one of 961. After end() there is no buffer, and the size is only passed on.
    if (surface_ && (w != static_cast<int>(std::lround(frameSize_.width)) ||
                     h != static_cast<int>(std::lround(frameSize_.height)))) {
        createSurface(w, h);
    }
    GLView::setFrameSize(width, height);
}

void EGLView::end() { destroySurface(); }

std::string EGLView::rendererName() {
    // glGetString needs a current context and returns null on an error; both cases give an empty
    // name.
    if (shared().context == EGL_NO_CONTEXT || !GLContext::isCurrent()) {
        return "";
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

}  // namespace engine
