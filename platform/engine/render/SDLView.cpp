/*
 * Opens a window through SDL, gives it a GL context and turns the window's event queue into
 * touches, keys, text and foreground changes for the engine. The creation functions start the
 * video subsystem, set the GL attributes, then make the window and its context, undoing the
 * earlier steps if a later one fails. After that the host calls pollEvents to take input and
 * swapBuffers to show a drawn frame. Frame size and touches are both in drawable pixels, so each
 * size change is read back from SDL rather than taken from the request. end() takes everything
 * down and leaves null handles, which the other methods test.
 */
#include "engine/render/SDLView.h"

#include <SDL.h>

#include <cctype>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Event.h"
#include "engine/platform/Application.h"
#include "engine/render/GL.h"

namespace engine {

namespace {
// The desktop window of the game before the launch sets its own.
constexpr float kDefaultFrameWidth = 960.f;
constexpr float kDefaultFrameHeight = 640.f;
// The one touch a mouse plays.
constexpr int kMouseTouchId = 0;

SDL_Window* asWindow(void* window) { return static_cast<SDL_Window*>(window); }
}  // namespace

SDLView* SDLView::create(const std::string& name) {
    return createWithFrameSize(name, Size(kDefaultFrameWidth, kDefaultFrameHeight));
}

SDLView* SDLView::createWithFrameSize(const std::string& name, const Size& frameSize) {
    // The half-built view is deleted on failure, so callers see either a working view or null. On
    // success the autorelease pool holds the creation reference, and a caller that wants to keep
    // the view must retain it.
    auto* view = new SDLView();
    if (!view->initWithFrameSize(name, frameSize)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool SDLView::initWithFrameSize(const std::string& name, const Size& frameSize) {
    viewName_ = name;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("SDLView: no video: %s", SDL_GetError());
        return false;
    }
    const GLContextAttrs attrs = GLContext::getDefaultAttrs();
    // SDL reads these attributes while it creates the window and the context, so they must all be
    // set before SDL_CreateWindow. Setting them later would not change the pixel format of an open
    // window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    // Multisampling needs both values: a count of 4 asks for 1 buffer with 4 samples, and a count
    // of 0 asks for 0 buffers.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(frameSize.width), static_cast<int>(frameSize.height),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        logError("SDLView: cannot open a window: %s", SDL_GetError());
        // Every failure after the subsystem has started must stop it again here, because end()
        // does so only while window_ is set.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context_ = SDL_GL_CreateContext(asWindow(window_));
    if (!context_) {
        logError("SDLView: cannot create a GLES 2 context: %s", SDL_GetError());
        SDL_DestroyWindow(asWindow(window_));
        // The null keeps the destructor's end() from destroying the window and stopping the video
        // subsystem a second time when createWithFrameSize deletes the view.
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(asWindow(window_), context_);
    // Frames are paced by the director's interval, not the display.
    SDL_GL_SetSwapInterval(0);
    // Texture2D asks GLContext::isCurrent() before it uploads or deletes, so the flag is raised
    // only once the context really is current.
    GLContext::setCurrent(true);
    // On desktops SDL begins with text input on. Turning it off keeps text events from arriving
    // until startTextInput is called.
    SDL_StopTextInput();
    int w = 0;
    int h = 0;
    // On a high-density screen the drawable can be larger than the window: a 960 x 640 window at
    // double density has 1920 x 1280 pixels. The frame takes the pixel size, since that is what GL
    // draws into.
    SDL_GL_GetDrawableSize(asWindow(window_), &w, &h);
    GLView::setFrameSize(static_cast<float>(w), static_cast<float>(h));
    return true;
}

SDLView::~SDLView() { end(); }

void SDLView::swapBuffers() {
    if (window_) {
        SDL_GL_SwapWindow(asWindow(window_));
    }
}

// Width and height are window units while a window is open, and the frame then gets the resulting
// drawable size, which may differ from them. Without a window they become the frame size directly.
void SDLView::setFrameSize(float width, float height) {
    if (window_) {
        SDL_SetWindowSize(asWindow(window_), static_cast<int>(width), static_cast<int>(height));
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(asWindow(window_), &w, &h);
        GLView::setFrameSize(static_cast<float>(w), static_cast<float>(h));
        return;
    }
    GLView::setFrameSize(width, height);
}

// Scales each axis by frame size over window size. With a 1920 x 1280 frame in a 960 x 640 window
// both factors are 2, so a click at (100, 50) becomes (200, 100). A zero window size gives a
// factor of 1 instead of a division by zero.
Vec2 SDLView::toFramePixels(int x, int y) const {
    int windowW = 0;
    int windowH = 0;
    SDL_GetWindowSize(asWindow(window_), &windowW, &windowH);
    const float sx = windowW > 0 ? frameSize_.width / static_cast<float>(windowW) : 1.f;
    const float sy = windowH > 0 ? frameSize_.height / static_cast<float>(windowH) : 1.f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

bool SDLView::pollEvents() {
    if (!window_) {
        return false;
    }
    SDL_Event event;
    // Drains the whole queue in one call, so several moves or keys may be delivered before the
    // next frame. A quit or close returns at once and leaves later events unread.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                Director::getInstance()->end();
                return false;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    Director::getInstance()->end();
                    return false;
                }
                // Minimised, hidden or left for another window is the desktop's "left the
                // foreground"; restored, shown or focused again its return.
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                    event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    toBackground(true);
                }
                if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                    event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    toBackground(false);
                }
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = 0;
                    int h = 0;
                    // The size is read again in pixels, because the event carries window units.
                    // The base class method is called by name: this class's own setFrameSize would
                    // resize the window again from inside its resize event.
                    SDL_GL_GetDrawableSize(asWindow(window_), &w, &h);
                    GLView::setFrameSize(static_cast<float>(w), static_cast<float>(h));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // mouseDown_ keeps the touch sequence whole: one began, any number of moves, one
                // ended. A second press while down, a move with no press and a release with no
                // press are all dropped.
                if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    handleTouchBegan(kMouseTouchId, toFramePixels(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) {
                    handleTouchMoved(kMouseTouchId, toFramePixels(event.motion.x, event.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    handleTouchEnded(kMouseTouchId, toFramePixels(event.button.x, event.button.y));
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A held Escape sends one press and one release. Its repeats fail this test and
                // drop to the last branch, which also refuses repeats, so they reach nobody.
                if (event.key.keysym.sym == SDLK_ESCAPE && event.key.repeat == 0) {
                    injectKey(KeyCode::KEY_BACK, event.type == SDL_KEYDOWN);
                } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                    // Edit boxes confirm their text with it.
                    if (event.key.repeat == 0) injectKey(KeyCode::KEY_RETURN, event.type == SDL_KEYDOWN);
                } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                    // Repeats too, so holding it deletes on.
                    injectKey(KeyCode::KEY_BACKSPACE, event.type == SDL_KEYDOWN);
                } else if (keys_ && event.key.repeat == 0) {
                    std::string name = SDL_GetKeyName(event.key.keysym.sym);
                    // The cast to unsigned char is needed because std::tolower is undefined for
                    // negative values, which the bytes of a non-ASCII key name can have where char
                    // is signed.
                    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    keys_(name, event.type == SDL_KEYDOWN);
                }
                break;
            case SDL_TEXTINPUT:
                // Text comes apart from the key events, already composed by the system's layout or
                // input method. While text input is on, a letter key can therefore reach both
                // keys_ and textInput_.
                if (textInput_) {
                    textInput_(event.text.text);
                }
                break;
            default:
                break;
        }
    }
    return true;
}

// Without an application instance the change is dropped.
void SDLView::toBackground(bool background) {
    if (Application* app = Application::getInstance()) {
        if (background) {
            app->notifyDidEnterBackground();
        } else {
            app->notifyWillEnterForeground();
        }
    }
}

void SDLView::startTextInput() { SDL_StartTextInput(); }

void SDLView::stopTextInput() { SDL_StopTextInput(); }

// Can be called more than once, and the destructor calls it too: each handle is nulled after its
// release, so later calls do nothing. The context goes before the window it was made for, and the
// video subsystem stops last, matching the one start made in initWithFrameSize.
void SDLView::end() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        GLContext::setCurrent(false);
    }
    if (window_) {
        SDL_DestroyWindow(asWindow(window_));
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

}  // namespace engine
