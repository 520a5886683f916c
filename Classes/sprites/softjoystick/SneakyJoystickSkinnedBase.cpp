/*
 * Draws a stick by polling it: update() moves the thumb to the stick's position and picks one
 * arrow from its velocity. The setters depend on order, since arrows are placed from the layer's
 * size and the stick's radii are read from the pictures, each just once. So the background comes
 * first, then the thumb and arrows, then the stick.
 */
#include "sprites/softjoystick/SneakyJoystickSkinnedBase.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "constants/Controller.h"
#include "managers/Preferences.h"
#include "sprites/softjoystick/SkinChild.h"

namespace softjoystick {

namespace {

constexpr int kBackgroundZ = 0;
constexpr int kArrowZ = 0;
constexpr int kThumbZ = 1;
constexpr int kJoystickZ = 2;

}  // namespace

SneakyJoystickSkinnedBase* SneakyJoystickSkinnedBase::create() {
    auto* skin = new (std::nothrow) SneakyJoystickSkinnedBase();
    if (!skin) {
        return nullptr;
    }
    if (!skin->init()) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

bool SneakyJoystickSkinnedBase::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    backgroundSprite_ = nullptr;
    thumbSprite_ = nullptr;
    arrows_.fill(nullptr);
    joystick_ = nullptr;
    scheduleUpdate();
    return true;
}

void SneakyJoystickSkinnedBase::setBackgroundSprite(engine::Sprite* sprite) {
    replaceSkinChild(*this, backgroundSprite_, sprite, kBackgroundZ);
    if (sprite) {
        setContentSize(sprite->getContentSize());
    }
}

void SneakyJoystickSkinnedBase::setThumbSprite(engine::Sprite* sprite) {
    replaceSkinChild(*this, thumbSprite_, sprite, kThumbZ);
}

void SneakyJoystickSkinnedBase::setDirectionSprite(engine::Sprite* sprite, JoyStickDirection direction) {
    const auto slot = static_cast<std::int32_t>(direction);
    if (slot < 0 || slot >= kDirectionCount) {
        return;
    }
    engine::Sprite*& held = arrows_[static_cast<std::size_t>(slot)];
    // Setting the same arrow again must stop here: removing it drops the parent's reference, which
    // may be the last one, before it could be added back.
    if (held == sprite) {
        return;
    }
    if (held) {
        // The array holds plain pointers kept alive by the child list, so the old arrow is taken
        // out before its slot is overwritten.
        held->removeFromParentAndCleanup(true);
    }
    held = sprite;
    if (sprite) {
        placeArrow(sprite, direction);
        sprite->setVisible(false);
        addChild(sprite, kArrowZ);
    }
}

void SneakyJoystickSkinnedBase::placeArrow(engine::Sprite* sprite, JoyStickDirection direction) const {
    // The saved controller is read at placement, so a later change of it, or of the layer's size,
    // does not move arrows already set.
    const bool dPad = static_cast<std::int32_t>(qv::get<fortara::saved::ChosenController>()) ==
                      static_cast<std::int32_t>(fortara::Controller::DPad);
    const float inset = dPad ? kDPadArrowInset : kJoystickArrowInset;
    const engine::Size& size = getContentSize();
    switch (direction) {
        case JoyStickDirection::Up:
            // Measured from the centre: a height of 200 puts the up arrow at 100 - 17 = 83 for a
            // joystick and at 73 for a D-pad. Each case sets one axis and leaves the other as the
            // sprite had it.
            sprite->setPositionY(size.height / 2.f - inset);
            break;
        case JoyStickDirection::Down:
            sprite->setPositionY(-size.height / 2.f + inset);
            break;
        case JoyStickDirection::Left:
            sprite->setPositionX(-size.width / 2.f + inset);
            break;
        case JoyStickDirection::Right:
            sprite->setPositionX(size.width / 2.f - inset);
            break;
    }
}

void SneakyJoystickSkinnedBase::setJoystick(SneakyJoystick* joystick) {
    replaceSkinChild(*this, joystick_, joystick, kJoystickZ);
    if (!joystick) {
        return;
    }
    // Without a thumb the thumb radius becomes 0, while without a background the stick keeps the
    // radius it came with.
    joystick->setThumbRadius(thumbSprite_ ? thumbSprite_->getBoundingBox().size.width / 2.f : 0.f);
    if (backgroundSprite_) {
        joystick->setJoystickRadius(backgroundSprite_->getBoundingBox().size.width / 2.f);
    }
}

void SneakyJoystickSkinnedBase::setContentSize(const engine::Size& size) {
    engine::Layer::setContentSize(size);
    if (backgroundSprite_) {
        backgroundSprite_->setContentSize(size);
    }
}

void SneakyJoystickSkinnedBase::update(float /*dt*/) {
    if (!joystick_ || !thumbSprite_) {
        return;
    }
    thumbSprite_->setPosition(joystick_->getStickPosition());
    // All arrows are hidden first, so the one from the previous frame cannot stay lit beside the
    // new one.
    for (engine::Sprite* sprite : arrows_) {
        if (sprite) {
            sprite->setVisible(false);
        }
    }
    const engine::Vec2& v = joystick_->getVelocity();
    engine::Sprite* shown = nullptr;
    // Strictly greater, so a tie goes to the vertical pair: (0.5, 0.5) shows up and (0.5, -0.5)
    // shows down. A zero velocity matches no branch and leaves every arrow hidden.
    if (std::fabs(v.x) > std::fabs(v.y)) {
        shown = v.x < 0.f ? arrow(JoyStickDirection::Left) : arrow(JoyStickDirection::Right);
    } else if (v.y < 0.f) {
        shown = arrow(JoyStickDirection::Down);
    } else if (v.y > 0.f) {
        shown = arrow(JoyStickDirection::Up);
    }
    if (shown) {
        shown->setVisible(true);
    }
}

}  // namespace softjoystick
