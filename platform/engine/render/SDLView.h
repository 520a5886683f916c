// The windowed view: a resizable SDL2 window with an OpenGL ES 2.0 context. The left mouse
// button plays touch 0 (press, drag, release), Escape plays the back key, Return and Backspace
// their keys, closing the window ends the director, and typed text goes to the text-input
// handler while text input is on. Every other key goes to the host's key handler only (a phone
// has no keyboard: the host decides what a key does). Minimising or hiding the window or losing
// the focus sends the app to the background, restoring, showing or focusing it brings it back;
// the frame follows the window's size.
#pragma once

#include <functional>
#include <string>

#include "engine/director/GLView.h"
#include "engine/render/GLContext.h"

namespace engine {

class SDLView : public GLView {
public:
    using TextInputHandler = std::function<void(const std::string& utf8)>;
    // A key went down or up: its SDL name in lower case ("up", "w", "space" ...). Repeats are
    // not passed on.
    using KeyHandler = std::function<void(const std::string& name, bool pressed)>;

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

    void setKeyHandler(KeyHandler handler) { keys_ = std::move(handler); }

private:
    SDLView() = default;
    bool initWithFrameSize(const std::string& name, const Size& frameSize);
    // Window coordinates to frame pixels (they differ on high-density screens).
    Vec2 toFramePixels(int x, int y) const;
    // The application runs each handler once per change, however many window events say so.
    static void toBackground(bool background);

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool mouseDown_ = false;
    TextInputHandler textInput_;
    KeyHandler keys_;
};

}  // namespace engine
