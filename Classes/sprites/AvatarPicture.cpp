/*
 * Puts a downloaded texture into an existing sprite without changing the room it takes in the
 * layout, and wraps that step in a callback that may arrive after the sprite's holder has gone.
 */
#include "sprites/AvatarPicture.h"

#include <exception>
#include <utility>

#include "engine/scene/Sprite.h"
#include "qv/core/Logger.h"

namespace fortara {

bool showPictureInPlace(engine::Sprite* avatar, engine::Texture2D* texture) {
    if (!texture || !avatar) {
        return false;
    }
    // Read before the frame is swapped, because the swap gives the sprite the picture's own size.
    const engine::Size old = avatar->getContentSize();
    engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
    if (!picture || !picture->getSpriteFrame()) {
        return false;
    }
    avatar->setSpriteFrame(picture->getSpriteFrame());
    const engine::Size now = avatar->getContentSize();
    // Guards the divisions. A sprite laid out 100 wide that gets a 200 wide picture is scaled by
    // 0.5 on that axis; a picture with an empty side leaves the scale alone.
    if (now.width > 0.f && now.height > 0.f) {
        avatar->setScaleX(old.width / now.width);
        avatar->setScaleY(old.height / now.height);
    }
    return true;
}

std::function<void(engine::Texture2D*)> avatarPictureCallback(std::weak_ptr<void> alive,
                                                              std::function<engine::Sprite*()> avatar,
                                                              const char* holder) {
    // The holder's name is kept as a bare pointer, so it must outlive the callback; a string
    // literal does.
    return [alive = std::move(alive), avatar = std::move(avatar), holder](engine::Texture2D* texture) {
        // Tested before avatar() is called, since that function may reach into the holder.
        if (!alive.lock()) {
            return;
        }
        try {
            showPictureInPlace(avatar(), texture);
        } catch (const std::exception& e) {
            qv::core::Logger::getSystemLogger().error("%s: the picture failed to show: %s", holder, e.what());
        } catch (...) {
            qv::core::Logger::getSystemLogger().error("%s: the picture failed to show", holder);
        }
    };
}

}  // namespace fortara
