// The on-screen stick: touches inside its circle become a stick position, a velocity with
// components in -1 to 1 and an angle in degrees from 0 to 360. Coordinates are in the stick's
// own node space, whose origin is the centre of the circle. Engine thread only.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Event.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Node.h"

namespace softjoystick {

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
float round(float x);

class SneakyJoystick : public engine::Node {
public:
    // A stick made with initWithRect(rect), released to the pool; null when that fails.
    static SneakyJoystick* createWithRect(const engine::Rect& rect);

    // Centred, auto-centre on, D-pad off with 4 directions, thumb radius 32, dead radius 0,
    // joystick radius half the rect's width; placed at the rect's origin.
    virtual bool initWithRect(const engine::Rect& rect);

    // state (points and degrees)

    virtual const engine::Vec2& getStickPosition() const { return stickPosition_; }
    virtual float getDegrees() const { return degrees_; }
    virtual const engine::Vec2& getVelocity() const { return velocity_; }

    // settings

    virtual bool getAutoCenter() const { return autoCenter_; }
    virtual void setAutoCenter(bool autoCenter) { autoCenter_ = autoCenter; }
    virtual bool getIsDPad() const { return isDPad_; }
    // Turning it on also sets the dead zone with a dead radius of 10; turning it off leaves those.
    void setIsDPad(bool isDPad);
    // Kept with the D-pad; no rule of the stick reads it.
    virtual bool getHasDeadzone() const { return hasDeadzone_; }
    virtual void setHasDeadzone(bool hasDeadzone) { hasDeadzone_ = hasDeadzone; }
    virtual std::int32_t getNumberOfDirections() const { return numberOfDirections_; }
    virtual void setNumberOfDirections(std::int32_t count) { numberOfDirections_ = count; }
    virtual float getJoystickRadius() const { return joystickRadius_; }
    virtual float getThumbRadius() const { return thumbRadius_; }
    virtual float getDeadRadius() const { return deadRadius_; }
    void setJoystickRadius(float radius);
    void setThumbRadius(float radius);
    void setDeadRadius(float radius);

    // touches (also called by the controls, with touches the stick did not claim, or with none)

    // Claims a touch strictly inside the circle.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    // Follows the finger anywhere; outside the circle the stick sits on the rim.
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    // Recentres with auto-centre or without a touch; otherwise stays at the release point.
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // Position, velocity and degrees from a node-space point.
    void updateVelocity(engine::Vec2 point);

    void touchDelegateRetain() { retain(); }
    void touchDelegateRelease() { release(); }

    // The touch listener is there from the end of the scene's enter transition until the stick leaves.
    void onEnterTransitionDidFinish() override;
    void onExit() override;

protected:
    SneakyJoystick() = default;

private:
    void registerTouches();
    void unregisterTouches();

    float joystickRadiusSq_ = 0.f;
    float thumbRadiusSq_ = 0.f;
    float deadRadiusSq_ = 0.f;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    engine::Vec2 stickPosition_;
    float degrees_ = 0.f;
    engine::Vec2 velocity_;
    bool autoCenter_ = true;
    bool isDPad_ = false;
    bool hasDeadzone_ = false;
    std::int32_t numberOfDirections_ = 4;
    float joystickRadius_ = 0.f;
    float thumbRadius_ = 0.f;
    float deadRadius_ = 0.f;
};

}  // namespace softjoystick
