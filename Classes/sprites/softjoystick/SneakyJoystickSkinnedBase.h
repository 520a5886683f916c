// The pictures of a stick: background, thumb and four direction arrows, refreshed every frame
// from the stick it carries (the thumb follows the stick, the arrow of the dominant direction
// shows). The layer's origin is the centre of the stick. Engine thread only.
#pragma once

#include <array>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "sprites/softjoystick/JoyStickDirection.h"
#include "sprites/softjoystick/SneakyJoystick.h"

namespace softjoystick {

class SneakyJoystickSkinnedBase : public engine::Layer {
public:
    // How far the arrows sit inside the background's edge, points, by the saved controller.
    static constexpr float kDPadArrowInset = 27.f;
    static constexpr float kJoystickArrowInset = 17.f;

    static SneakyJoystickSkinnedBase* create();
    // The layer's own, no pictures and no stick, the refresh scheduled.
    bool init() override;

    virtual engine::Sprite* getBackgroundSprite() const { return backgroundSprite_.get(); }
    virtual engine::Sprite* getThumbSprite() const { return thumbSprite_.get(); }
    virtual engine::Sprite* getDirUpSprite() const { return arrow(JoyStickDirection::Up); }
    virtual engine::Sprite* getDirDownSprite() const { return arrow(JoyStickDirection::Down); }
    virtual engine::Sprite* getDirLeftSprite() const { return arrow(JoyStickDirection::Left); }
    virtual engine::Sprite* getDirRightSprite() const { return arrow(JoyStickDirection::Right); }
    virtual SneakyJoystick* getJoystick() const { return joystick_.get(); }

    // At z 0; the layer takes the picture's size.
    void setBackgroundSprite(engine::Sprite* sprite);
    // At z 1.
    void setThumbSprite(engine::Sprite* sprite);
    // At z 0, hidden, placed inside the layer's edge on the arrow's side; a direction outside
    // 0 to 3 does nothing.
    void setDirectionSprite(engine::Sprite* sprite, JoyStickDirection direction);
    // At z 2; the stick takes its radius from the background and its thumb radius from the thumb.
    void setJoystick(SneakyJoystick* joystick);
    // The layer's and the background's size.
    void setContentSize(const engine::Size& size) override;

    // The per-frame refresh; nothing without a stick or a thumb.
    void update(float dt) override;

protected:
    SneakyJoystickSkinnedBase() = default;

private:
    engine::Sprite* arrow(JoyStickDirection direction) const {
        return arrows_[static_cast<std::size_t>(direction)];
    }
    void placeArrow(engine::Sprite* sprite, JoyStickDirection direction) const;

    engine::RefPtr<engine::Sprite> backgroundSprite_;
    engine::RefPtr<engine::Sprite> thumbSprite_;
    // Held as children only, up, down, left, right.
    std::array<engine::Sprite*, kDirectionCount> arrows_{};
    engine::RefPtr<SneakyJoystick> joystick_;
};

}  // namespace softjoystick
