// The windowed view: an SDL2 window with an OpenGL ES 2.0 context. The left mouse button
// plays touch 0 (press, drag, release), Escape plays the back key, Return and Backspace their
// keys, closing the window ends the director, and typed text goes to the text-input handler
// while text input is on.
#pragma once

#include <functional>
#include <string>

#include "engine/director/GLView.h"
#include "engine/render/GLContext.h"

namespace engine {

class SDLView : public GLView {
public:
    using TextInputHandler = std::function<void(const std::string& utf8)>;

    // None (with an error line) when no window or context can be made (no display).
    static SDLView* create(const std::string& name);
    static SDLView* createWithFrameSize(const std::string& name, const Size& frameSize);
    ~SDLView() override;

    bool isOpenGLReady() const override { return context_ != nullptr; }
    void swapBuffers() override;
    void setFrameSize(float width, float height) override;
    // Feeds queued window input to the engine; false once the window was closed.
    bool pollEvents() override;
    void end() override;

    // text input (for edit boxes)
    void setTextInputHandler(TextInputHandler handler) { textInput_ = std::move(handler); }
    void startTextInput();
    void stopTextInput();

private:
    SDLView() = default;
    bool initWithFrameSize(const std::string& name, const Size& frameSize);
    // Window coordinates to frame pixels (they differ on high-density screens).
    Vec2 toFramePixels(int x, int y) const;

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool mouseDown_ = false;
    TextInputHandler textInput_;
};

}  // namespace engine
