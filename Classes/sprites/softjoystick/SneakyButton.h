// The on-screen button: a touch inside its circle makes it active and sets its value. Holdable,
// the value follows the finger; toggleable, each press flips it; plain, a press keeps the value
// for the rate limit. Coordinates are in the button's own node space, whose origin is the centre
// of the circle. Engine thread only.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Event.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Node.h"

namespace softjoystick {

class SneakyButton : public engine::Node {
public:
    // How long a plain press keeps its value, seconds (half a frame at 60 frames a second).
    static constexpr float kDefaultRateLimit = 1.f / 120.f;
    // A new button's radius; its square stays 0, so no touch is taken before setRadius.
    static constexpr float kUnsetRadius = 1280.f;

    // A button made with initWithRect(rect), released to the pool; null when that fails.
    static SneakyButton* createWithRect(const engine::Rect& rect);

    // Enabled, inactive, value off, plain, rate limit 1/120 s, no touch circle yet; placed at the
    // rect's origin.
    virtual bool initWithRect(const engine::Rect& rect);

    // Enabled; only the skin reads it.
    virtual bool getStatus() const { return status_; }
    virtual void setStatus(bool status) { status_ = status; }
    // A touch is holding the button (a plain press: until the limiter clears it).
    virtual bool getIsActive() const { return active_; }
    virtual bool getValue() const { return value_; }
    virtual bool getIsHoldable() const { return holdable_; }
    virtual void setIsHoldable(bool holdable) { holdable_ = holdable; }
    virtual bool getIsToggleable() const { return toggleable_; }
    virtual void setIsToggleable(bool toggleable) { toggleable_ = toggleable; }
    virtual float getRateLimit() const { return rateLimit_; }
    virtual void setRateLimit(float seconds) { rateLimit_ = seconds; }
    virtual float getRadius() const { return radius_; }
    // The touch circle, points.
    void setRadius(float radius);

    const engine::Vec2& getCenter() const { return center_; }
    const engine::Rect& getBounds() const { return bounds_; }

    // touches (also called by the controls without a touch)

    // Not claimed while active, nor outside the circle.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // Ends a plain press: value off, inactive, no more limiter.
    void limiter(float dt);

    void touchDelegateRetain() { retain(); }
    void touchDelegateRelease() { release(); }

    // The touch listener is there while the button is in the scene.
    void onEnter() override;
    void onExit() override;

protected:
    SneakyButton() = default;

private:
    bool isInSquare(const engine::Vec2& point) const;
    bool isInCircle(const engine::Vec2& point) const;
    void registerTouches();
    void unregisterTouches();

    engine::Vec2 center_;
    float radiusSq_ = 0.f;
    engine::Rect bounds_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    bool status_ = true;
    bool active_ = false;
    bool value_ = false;
    bool holdable_ = false;
    bool toggleable_ = false;
    float rateLimit_ = kDefaultRateLimit;
    float radius_ = kUnsetRadius;
};

}  // namespace softjoystick
