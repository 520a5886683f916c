/*
 * Runs an on-screen stick by converting each touch to node space and handing the point to
 * updateVelocity. After initWithRect that method alone writes position, velocity and degrees, so
 * the three stay in step for whoever polls the getters. The radius setters store squares too,
 * which lets distances be compared without a square root. Touches come through a listener that
 * lives from onEnterTransitionDidFinish to onExit.
 */
#include "sprites/softjoystick/SneakyJoystick.h"

#include <cmath>
#include <new>

#include "sprites/softjoystick/TouchClaim.h"

namespace softjoystick {

namespace {

// Single-precision pi and its double, as the angle rules are written with them.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// A new stick's thumb, and the dead radius a D-pad gets, in points.
constexpr float kDefaultThumbRadius = 32.f;
constexpr float kDPadDeadRadius = 10.f;
// Four directions: up, down, left, right.
constexpr std::int32_t kDefaultDirections = 4;

}  // namespace

float round(float x) {
    return x > 0.f ? std::floor(x + 0.5f) : std::ceil(x - 0.5f);
}

SneakyJoystick* SneakyJoystick::createWithRect(const engine::Rect& rect) {
    auto* stick = new (std::nothrow) SneakyJoystick();
    if (!stick) {
        return nullptr;
    }
    if (!stick->initWithRect(rect)) {
        delete stick;
        return nullptr;
    }
    stick->autorelease();
    return stick;
}

bool SneakyJoystick::initWithRect(const engine::Rect& rect) {
    degrees_ = 0.f;
    velocity_ = engine::Vec2::ZERO;
    stickPosition_ = engine::Vec2::ZERO;
    autoCenter_ = true;
    isDPad_ = false;
    hasDeadzone_ = false;
    numberOfDirections_ = kDefaultDirections;
    setThumbRadius(kDefaultThumbRadius);
    setDeadRadius(0.f);
    // The height plays no part: a rect 120 wide gives a radius of 60. The rect's origin becomes
    // the centre of the circle, not its corner.
    setJoystickRadius(rect.size.width / 2.f);
    setPosition(rect.origin);
    return true;
}

void SneakyJoystick::setIsDPad(bool isDPad) {
    isDPad_ = isDPad;
    if (isDPad) {
        hasDeadzone_ = true;
        setDeadRadius(kDPadDeadRadius);
    }
}

void SneakyJoystick::setJoystickRadius(float radius) {
    joystickRadius_ = radius;
    joystickRadiusSq_ = radius * radius;
}

void SneakyJoystick::setThumbRadius(float radius) {
    thumbRadius_ = radius;
    thumbRadiusSq_ = radius * radius;
}

void SneakyJoystick::setDeadRadius(float radius) {
    deadRadius_ = radius;
    deadRadiusSq_ = radius * radius;
}

void SneakyJoystick::updateVelocity(engine::Vec2 point) {
    // A stick without a circle (its background picture was missing) has no direction to give;
    // dividing by its radius would make the velocity not-a-number.
    if (!(joystickRadius_ > 0.f)) {
        velocity_ = engine::Vec2::ZERO;
        degrees_ = 0.f;
        stickPosition_ = engine::Vec2::ZERO;
        return;
    }
    const float distanceSq = point.x * point.x + point.y * point.y;
    // Equality counts as dead, so the exact centre stops here even with a dead radius of 0. The
    // position still takes the point, so a thumb drawn from it follows the finger while the
    // velocity is zero.
    if (distanceSq <= deadRadiusSq_) {
        velocity_ = engine::Vec2::ZERO;
        degrees_ = 0.f;
        stickPosition_ = point;
        return;
    }
    float angle = std::atan2(point.y, point.x);
    // atan2 answers from -pi to pi; adding a full turn to the negative half makes straight down
    // 270 degrees instead of -90.
    if (angle < 0.f) {
        angle += kTwoPi;
    }
    // Without a direction to snap to, a D-pad steers freely (360 / 0 would spoil the angle).
    if (isDPad_ && numberOfDirections_ > 0) {
        // The step is in radians, like the angle. With 4 directions it is 90 degrees: a touch at
        // 50 gives 50 / 90 = 0.56, rounds to 1 and snaps to 90. One at 350 rounds to 4 steps, so
        // degrees reads 360, not 0.
        const float step = (360.f / static_cast<float>(numberOfDirections_)) * kPi / 180.f;
        angle = step * round(angle / step);
        // A snapped point goes to the rim however near the finger is, so a D-pad's velocity has
        // length 1 outside the dead radius.
        point = engine::Vec2(std::cos(angle), std::sin(angle)) * joystickRadius_;
    } else if (distanceSq > joystickRadiusSq_) {
        point = engine::Vec2(std::cos(angle), std::sin(angle)) * joystickRadius_;
    }
    // Inside the circle speed grows with distance: 30 points out on a radius of 60 gives 0.5.
    velocity_ = point / joystickRadius_;
    degrees_ = angle * 180.f / kPi;
    stickPosition_ = point;
}

bool SneakyJoystick::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    if (!touch) {
        return false;
    }
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    const float r = joystickRadius_;
    const bool inSquare = point.x >= -r && point.x <= r && point.y >= -r && point.y <= r;
    // The strict comparison leaves out the rim, and means a stick with radius 0 claims no touch at
    // all.
    if (!inSquare || !(point.x * point.x + point.y * point.y < joystickRadiusSq_)) {
        return false;
    }
    updateVelocity(point);
    return true;
}

void SneakyJoystick::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (touch) {
        updateVelocity(convertToNodeSpace(touch->getLocation()));
    }
}

void SneakyJoystick::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    if (autoCenter_ || !touch) {
        // The zero point passes the dead-radius test, which clears velocity and degrees as well as
        // the position. With auto-centre off, the velocity of the release point stays in force.
        updateVelocity(engine::Vec2::ZERO);
        return;
    }
    updateVelocity(convertToNodeSpace(touch->getLocation()));
}

void SneakyJoystick::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    onTouchEnded(touch, event);
}

void SneakyJoystick::onEnterTransitionDidFinish() {
    engine::Node::onEnterTransitionDidFinish();
    registerTouches();
}

void SneakyJoystick::onExit() {
    engine::Node::onExit();
    // The listener's callbacks hold a plain pointer to this stick, so they must be gone before it
    // can be destroyed.
    unregisterTouches();
}

void SneakyJoystick::registerTouches() {
    claimTouches(this, touchListener_);
}

void SneakyJoystick::unregisterTouches() {
    releaseTouches(touchListener_);
}

}  // namespace softjoystick
