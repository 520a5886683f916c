// A plain rectangle of one colour: a sprite of a white texture whose content size and texture
// rectangle are the given rectangle, tinted with the given colour.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Color.h"
#include "engine/scene/Sprite.h"

namespace fortara {

class ColorRect : public engine::Sprite {
public:
    // Autoreleased; null (with an error line) when no texture can be made.
    static ColorRect* create(const engine::Rect& rectangle, const engine::Color3B& colour);

private:
    bool initWithRectangle(const engine::Rect& rectangle, const engine::Color3B& colour);
};

}  // namespace fortara
