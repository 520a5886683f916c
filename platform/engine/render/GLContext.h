// What a drawing context is made with, and whether one is current on the engine thread.
//
// GL objects (textures, programs, frame buffers) are made and deleted only while a context is
// current; without one, textures keep their pixels and upload on first use, and programs are
// refused. The headless and windowed views set the flag.
#pragma once

namespace engine {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

class GLContext {
public:
    // The attributes the next view is made with (the application delegate may set them first).
    static void setDefaultAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getDefaultAttrs();

    // Whether a context is current on the engine thread.
    static bool isCurrent();
    static void setCurrent(bool current);
};

}  // namespace engine
