#include "sprites/AvatarPicture.h"

#include "engine/scene/Sprite.h"

namespace fortara {

bool showPictureInPlace(engine::Sprite* avatar, engine::Texture2D* texture) {
    if (!texture || !avatar) {
        return false;
    }
    const engine::Size old = avatar->getContentSize();
    engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
    if (!picture || !picture->getSpriteFrame()) {
        return false;
    }
    avatar->setSpriteFrame(picture->getSpriteFrame());
    const engine::Size now = avatar->getContentSize();
    if (now.width > 0.f && now.height > 0.f) {
        avatar->setScaleX(old.width / now.width);
        avatar->setScaleY(old.height / now.height);
    }
    return true;
}

}  // namespace fortara
