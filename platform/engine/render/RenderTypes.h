// Vertex layout and blending shared by the renderer and the nodes that draw.
#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/render/GL.h"

namespace engine {

// One vertex: position (points), colour (premultiplied when the texture is), texture coordinate.
struct V3F_C4B_T2F {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    Color4B color;
    float u = 0.f;
    float v = 0.f;
};

// Four vertices drawn as two triangles: (bl, br, tl) and (tl, br, tr).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F bl;
    V3F_C4B_T2F br;
    V3F_C4B_T2F tl;
    V3F_C4B_T2F tr;
};

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Source over, for premultiplied colours (the engine's textures).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // Source over, for straight alpha.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
    // No blending: the source replaces what is there.
    static const BlendFunc DISABLE;
};

}  // namespace engine
