// The player's touch controls in a battle: a direction pad at the lower left (a floating
// joystick that jumps under the thumb, or a fixed d-pad, by the saved controller) and a
// holdable fire button at the lower right. The battle screen's input handler reads the pad's
// velocity and the button's active flag through getJoystick and getButtonFire. Engine thread only.
#pragma once

#include "constants/Controller.h"
#include "engine/base/Geometry.h"
#include "engine/director/Event.h"
#include "engine/scene/Scene.h"
#include "sprites/softjoystick/SneakyButton.h"
#include "sprites/softjoystick/SneakyButtonSkinnedBase.h"
#include "sprites/softjoystick/SneakyJoystick.h"
#include "sprites/softjoystick/SneakyJoystickSkinnedBase.h"

namespace fortara {

class HUDLayer : public engine::Layer {
public:
    // The pad's touch rectangle and the fire button's, points.
    static constexpr float kPadSide = 128.f;
    static constexpr float kFireButtonSide = 55.f;
    // Where the pad rests from the visible origin: half its rectangle plus (10, 5).
    static constexpr float kPadOffsetX = 74.f;
    static constexpr float kPadOffsetY = 69.f;
    // Where the floating joystick goes back to when the thumb lifts.
    static constexpr float kFloatingRestX = 64.f;
    static constexpr float kFloatingRestY = 64.f;
    // The fire button's centre: half its side plus 40 from the right edge, plus 10 from the bottom.
    static constexpr float kFireButtonInsetRight = 67.5f;
    static constexpr float kFireButtonInsetBottom = 37.5f;
    // The lower-left corner, in window points, where a touch steers the pad.
    static constexpr float kSteeringCorner = 200.f;

    static HUDLayer* create();
    // The layer, the two controls, and the controls' own touch listener.
    bool init() override;

    virtual softjoystick::SneakyJoystick* getJoystick() const { return joystick_; }
    virtual softjoystick::SneakyButton* getButtonFire() const { return buttonFire_; }
    softjoystick::SneakyJoystickSkinnedBase* getJoystickSkin() const { return joystickSkin_; }
    softjoystick::SneakyButtonSkinnedBase* getButtonSkin() const { return buttonSkin_; }
    // The controller the controls were built for (read once, when they were built).
    Controller getController() const { return controller_; }

    // Frame names of the pad's pictures for a controller.
    static const char* getBackgroundSprite(Controller controller);
    static const char* getThumbSprite(Controller controller);
    static const char* getDirectionUp(Controller controller);
    static const char* getDirectionDown(Controller controller);
    static const char* getDirectionLeft(Controller controller);
    static const char* getDirectionRight(Controller controller);

    // Lets go of the pad and the fire button as if the finger had lifted (the battle pauses or ends).
    void unfocus();
    // Builds the two controls for the saved controller.
    void setupHUD();

    // The controls' own listener: touches no control claimed that start in the lower-left corner.
    // A cancelled touch ends as a lifted one.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

protected:
    HUDLayer() = default;

private:
    bool isFloating() const { return controller_ == Controller::Joystick; }
    void setupPad(const engine::Vec2& origin);
    void setupFireButton(const engine::Vec2& origin, const engine::Size& visibleSize);

    // Children of their skins, which are children of this layer.
    softjoystick::SneakyJoystick* joystick_ = nullptr;
    softjoystick::SneakyButton* buttonFire_ = nullptr;
    softjoystick::SneakyJoystickSkinnedBase* joystickSkin_ = nullptr;
    softjoystick::SneakyButtonSkinnedBase* buttonSkin_ = nullptr;
    Controller controller_ = Controller::DPad;
};

}  // namespace fortara
