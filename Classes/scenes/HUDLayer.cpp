/*
 * Builds the battle's pad and fire button from cached sprite frames and routes touches in the
 * lower-left corner to the pad. init clears the four control pointers, builds both controls
 * through setupHUD, then registers a touch listener whose callbacks forward to the joystick. A
 * control that could not be created stays null together with its skin, and the touch handlers and
 * unfocus test for that. The controller read in setupHUD decides both the frames and whether the
 * pad moves with the finger.
 */
#include "scenes/HUDLayer.h"

#include <new>

#include "constants/VisibleRect.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Sprite.h"
#include "managers/Preferences.h"

namespace fortara {

namespace {

using softjoystick::JoyStickDirection;

// The fire button's pictures: idle, then activated and pressed.
constexpr const char* kFireIdleFrame = "action1Up.png";
constexpr const char* kFirePressedFrame = "action1Down.png";

// A two-way choice: a value other than Joystick gets the d-pad pictures.
bool isJoystick(Controller controller) {
    return controller == Controller::Joystick;
}

// A sprite of a cached frame; null (and one engine error line) when the frame is missing.
engine::Sprite* frameSprite(const char* name) {
    return engine::Sprite::createWithSpriteFrameName(name);
}

}  // namespace

HUDLayer* HUDLayer::create() {
    auto* hud = new (std::nothrow) HUDLayer();
    if (!hud) {
        return nullptr;
    }
    // A failed init deletes the layer before it reaches the autorelease pool, so the pool holds no
    // dead pointer. On success the caller has to add or retain the layer, or the pool frees it.
    if (!hud->init()) {
        delete hud;
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

bool HUDLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    joystick_ = nullptr;
    buttonFire_ = nullptr;
    joystickSkin_ = nullptr;
    buttonSkin_ = nullptr;
    setupHUD();

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) {
        onTouchEnded(touch, event);
    };
    // A touch the system takes back lets go as a lift does, or the tank would drive on.
    listener->onTouchCancelled = [this](engine::Touch* touch, engine::Event* event) {
        onTouchEnded(touch, event);
    };
    // Ties the listener to this node, so the engine drops it with the layer and the captured this
    // is not used afterwards. Nodes drawn above the layer are offered a touch first.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
    return true;
}

const char* HUDLayer::getBackgroundSprite(Controller controller) {
    return isJoystick(controller) ? "joystick-bg.png" : "dpad-bg.png";
}
const char* HUDLayer::getThumbSprite(Controller controller) {
    return isJoystick(controller) ? "joystick-circle.png" : "dpad-circle.png";
}
const char* HUDLayer::getDirectionUp(Controller controller) {
    return isJoystick(controller) ? "joystick-up-hl.png" : "dpad-up-hl.png";
}
const char* HUDLayer::getDirectionDown(Controller controller) {
    return isJoystick(controller) ? "joystick-down-hl.png" : "dpad-down-hl.png";
}
const char* HUDLayer::getDirectionLeft(Controller controller) {
    return isJoystick(controller) ? "joystick-left-hl.png" : "dpad-left-hl.png";
}
const char* HUDLayer::getDirectionRight(Controller controller) {
    return isJoystick(controller) ? "joystick-right-hl.png" : "dpad-right-hl.png";
}

void HUDLayer::setupHUD() {
    // Kept in a member so that touches follow the controller the pictures were chosen for, even if
    // the saved choice changes later. Neither builder removes earlier controls, so a second call
    // would add another pair.
    controller_ = qv::get<saved::ChosenController>();
    const engine::Rect visible = VisibleRect::getVisibleRect();
    setupPad(visible.origin);
    setupFireButton(visible.origin, visible.size);
}

void HUDLayer::setupPad(const engine::Vec2& origin) {
    auto* skin = softjoystick::SneakyJoystickSkinnedBase::create();
    auto* stick = softjoystick::SneakyJoystick::createWithRect(engine::Rect(0.f, 0.f, kPadSide, kPadSide));
    if (!skin || !stick) {
        return;
    }
    skin->setBackgroundSprite(frameSprite(getBackgroundSprite(controller_)));
    skin->setThumbSprite(frameSprite(getThumbSprite(controller_)));
    skin->setDirectionSprite(frameSprite(getDirectionUp(controller_)), JoyStickDirection::Up);
    skin->setDirectionSprite(frameSprite(getDirectionDown(controller_)), JoyStickDirection::Down);
    skin->setDirectionSprite(frameSprite(getDirectionLeft(controller_)), JoyStickDirection::Left);
    skin->setDirectionSprite(frameSprite(getDirectionRight(controller_)), JoyStickDirection::Right);
    skin->setJoystick(stick);
    skin->setPosition(origin + engine::Vec2(kPadOffsetX, kPadOffsetY));
    // Set together and only after both objects exist, so a non-null joystick_ implies a non-null
    // joystickSkin_. The touch handlers rely on this when they move the skin.
    joystick_ = stick;
    joystickSkin_ = skin;
    addChild(skin);
}

void HUDLayer::setupFireButton(const engine::Vec2& origin, const engine::Size& visibleSize) {
    auto* skin = softjoystick::SneakyButtonSkinnedBase::create();
    auto* button =
        softjoystick::SneakyButton::createWithRect(engine::Rect(0.f, 0.f, kFireButtonSide, kFireButtonSide));
    if (!skin || !button) {
        return;
    }
    button->setIsHoldable(true);
    // Lets an opacity set on the skin reach its sprites, so the button fades as one.
    skin->setCascadeOpacityEnabled(true);
    skin->setDefaultSprite(frameSprite(kFireIdleFrame));
    skin->setActivatedSprite(frameSprite(kFirePressedFrame));
    skin->setPressSprite(frameSprite(kFirePressedFrame));
    skin->setButton(button);
    // With a visible origin of (0, 0) and a width of 480, the skin lands at (412.5, 37.5).
    skin->setPosition(origin.x + visibleSize.width - kFireButtonInsetRight,
                      origin.y + kFireButtonInsetBottom);
    buttonFire_ = button;
    buttonSkin_ = skin;
    addChild(skin);
}

// Calls the controls directly with a null touch and event, so their onTouchEnded has to accept
// null. The layer's own onTouchEnded is bypassed, so a floating pad stays where the finger left
// it.
void HUDLayer::unfocus() {
    if (joystick_) {
        joystick_->onTouchEnded(nullptr, nullptr);
    }
    if (buttonFire_) {
        buttonFire_->onTouchEnded(nullptr, nullptr);
    }
}

bool HUDLayer::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!touch || !joystick_) {
        return false;
    }
    const engine::Vec2& location = touch->getLocation();
    // Both coordinates must be at most 200: a touch at (200, 150) steers, one at (201, 50) is
    // refused. Returning false leaves the touch to other listeners, and its moves and end do not
    // come here.
    if (location.x > kSteeringCorner || location.y > kSteeringCorner) {
        return false;
    }
    if (isFloating()) {
        // Moved before the touch is forwarded, so the pad is already under the finger when the
        // joystick handles it.
        joystickSkin_->setPosition(location);
    }
    joystick_->onTouchBegan(touch, event);
    return true;
}

void HUDLayer::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (joystick_) {
        joystick_->onTouchMoved(touch, event);
    }
}

void HUDLayer::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (!joystick_) {
        return;
    }
    // The joystick lets go first, then a floating pad returns to its resting place; a d-pad never
    // moved, so it stays.
    joystick_->onTouchEnded(touch, event);
    if (isFloating()) {
        joystickSkin_->setPosition(VisibleRect::getVisibleRect().origin +
                                   engine::Vec2(kFloatingRestX, kFloatingRestY));
    }
}

}  // namespace fortara
