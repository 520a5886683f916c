// The view the launch makes when the director has none: the host picks the kind (a desktop
// window, or the headless offscreen view) before it launches.
#pragma once

#include <string>

#include "engine/director/GLView.h"

namespace engine {

class PlatformView {
public:
    enum class Kind {
        Window,    // SDL2 window with a GLES 2 context
        Headless,  // EGL offscreen buffer (no display needed)
    };

    static void setKind(Kind kind);
    static Kind getKind();

    // A new view of the chosen kind (autoreleased), or null with an error line when it
    // cannot be made (no display, no EGL).
    static GLView* create(const std::string& name);
    // The same with a frame of the given size in pixels (a device's surface).
    static GLView* createWithFrameSize(const std::string& name, const Size& frameSize);
};

}  // namespace engine
