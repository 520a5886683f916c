/*
 * Resolves an image name to a sprite frame, from the sprite-frame cache for PLIST names and
 * otherwise from an image loaded through the texture cache.
 */
#include "engine/ui/TextureLoading.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine::ui {

SpriteFrame* frameForTexture(const std::string& name, Widget::TextureResType type) {
    if (name.empty()) {
        // An empty name means no picture, so it gives null without an error line.
        return nullptr;
    }
    if (type == Widget::TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!frame) {
            logError("widget: no sprite frame \"%s\"", name.c_str());
        }
        return frame;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(name);
    if (!texture) {
        logError("widget: cannot load image \"%s\"", name.c_str());
        return nullptr;
    }
    const Size size = texture->getContentSize();
    // The frame spans the full texture: a 64x32 image gives the rectangle (0, 0, 64, 32).
    return SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
}

}  // namespace engine::ui
