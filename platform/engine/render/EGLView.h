// The headless view: an OpenGL ES 2.0 context through EGL on Mesa's surfaceless platform,
// drawing into an offscreen buffer of the frame size. Needs no display (tests, CI and the
// host's --headless mode).
//
// The EGL display and context are made once per process and kept: views come and go (a
// test fixture per test) while textures and programs stay valid. Each view owns only its
// offscreen surface.
#pragma once

#include <string>

#include "engine/director/GLView.h"
#include "engine/render/GLContext.h"

namespace engine {

class EGLView : public GLView {
public:
    // None (with an error line) when no EGL context can be made.
    static EGLView* create(const std::string& name);
    static EGLView* createWithFrameSize(const std::string& name, const Size& frameSize);
    ~EGLView() override;

    bool isOpenGLReady() const override { return surface_ != nullptr; }
    // Finishes the frame (an offscreen buffer has nothing to swap).
    void swapBuffers() override;
    // Resizes the offscreen buffer.
    void setFrameSize(float width, float height) override;
    void end() override;

    // Makes this view's surface current again (another view may have taken over).
    bool makeCurrent();
    // The GL renderer string of the shared context ("" before any view).
    static std::string rendererName();

private:
    EGLView() = default;
    bool initWithFrameSize(const std::string& name, const Size& frameSize);
    bool createSurface(int width, int height);
    void destroySurface();

    void* surface_ = nullptr;  // EGLSurface
};

}  // namespace engine
