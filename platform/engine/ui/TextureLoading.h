// How widgets turn an image name into a picture: a file through the texture cache, or a frame
// of a loaded sprite sheet through the sprite-frame cache.
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class SpriteFrame;
}

namespace engine::ui {

// The whole image file, or the named frame; none (with an error line) when it cannot be had.
SpriteFrame* frameForTexture(const std::string& name, Widget::TextureResType type);

}  // namespace engine::ui
