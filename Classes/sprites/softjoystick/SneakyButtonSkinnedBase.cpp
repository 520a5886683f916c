/*
 * Swaps the pictures of an on-screen button to match its state. Each picture setter stores its
 * child through replaceSkinChild and resizes the layer to it, and setContentSize passes that size
 * on to the idle picture. update() then polls the button every frame and changes nothing but
 * visibility. Set the idle picture before the button, because setButton reads its width once.
 */
#include "sprites/softjoystick/SneakyButtonSkinnedBase.h"

#include <new>

#include "sprites/softjoystick/SkinChild.h"

namespace softjoystick {

namespace {

constexpr int kDefaultZ = 0;
constexpr int kActivatedZ = 1;
constexpr int kDisabledZ = 2;
constexpr int kPressZ = 3;
constexpr int kButtonZ = 4;

void show(const engine::RefPtr<engine::Sprite>& sprite, bool visible) {
    if (sprite) {
        sprite->setVisible(visible);
    }
}

}  // namespace

SneakyButtonSkinnedBase* SneakyButtonSkinnedBase::create() {
    auto* skin = new (std::nothrow) SneakyButtonSkinnedBase();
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

bool SneakyButtonSkinnedBase::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    defaultSprite_ = nullptr;
    activatedSprite_ = nullptr;
    disabledSprite_ = nullptr;
    pressSprite_ = nullptr;
    button_ = nullptr;
    scheduleUpdate();
    return true;
}

void SneakyButtonSkinnedBase::setDefaultSprite(engine::Sprite* sprite) {
    // Stored before the resize, since setContentSize works on defaultSprite_ and would otherwise
    // resize the picture being replaced.
    replaceSkinChild(*this, defaultSprite_, sprite, kDefaultZ);
    if (sprite) {
        setContentSize(sprite->getContentSize());
    }
}

void SneakyButtonSkinnedBase::setStatePicture(engine::RefPtr<engine::Sprite>& held, engine::Sprite* sprite,
                                              int z) {
    replaceSkinChild(*this, held, sprite, z);
    if (sprite) {
        setContentSize(sprite->getContentSize());
    }
}

void SneakyButtonSkinnedBase::setActivatedSprite(engine::Sprite* sprite) {
    setStatePicture(activatedSprite_, sprite, kActivatedZ);
}

void SneakyButtonSkinnedBase::setDisabledSprite(engine::Sprite* sprite) {
    setStatePicture(disabledSprite_, sprite, kDisabledZ);
}

void SneakyButtonSkinnedBase::setPressSprite(engine::Sprite* sprite) {
    setStatePicture(pressSprite_, sprite, kPressZ);
}

void SneakyButtonSkinnedBase::setButton(SneakyButton* button) {
    replaceSkinChild(*this, button_, button, kButtonZ);
    if (button && defaultSprite_) {
        // An idle picture 80 wide gives a radius of 60. A later change of picture or size leaves
        // the radius as it was.
        button->setRadius(kRadiusShareOfWidth * defaultSprite_->getBoundingBox().size.width);
    }
}

void SneakyButtonSkinnedBase::setContentSize(const engine::Size& size) {
    engine::Layer::setContentSize(size);
    if (defaultSprite_) {
        defaultSprite_->setContentSize(size);
    }
}

void SneakyButtonSkinnedBase::update(float /*dt*/) {
    if (!button_) {
        return;
    }
    // The order of the tests sets the priority: disabled wins over pressed, and pressed wins over
    // the value.
    if (!button_->getStatus()) {
        show(disabledSprite_, true);
        return;
    }
    if (button_->getIsActive()) {
        show(defaultSprite_, false);
        show(pressSprite_, true);
        return;
    }
    show(pressSprite_, false);
    // The activated picture at z 1 lies above the idle one at z 0. After a press the idle picture
    // comes back once the value is false.
    if (button_->getValue()) {
        show(activatedSprite_, true);
    } else {
        show(activatedSprite_, false);
        show(defaultSprite_, true);
    }
}

}  // namespace softjoystick
