#include "sprites/softjoystick/SneakyButton.h"

#include <new>

#include "sprites/softjoystick/TouchClaim.h"

namespace softjoystick {

namespace {

// The key of the timer that ends a plain press.
constexpr const char* kLimiterKey = "SneakyButton::limiter";

}  // namespace

SneakyButton* SneakyButton::createWithRect(const engine::Rect& rect) {
    auto* button = new (std::nothrow) SneakyButton();
    if (!button) {
        return nullptr;
    }
    if (!button->initWithRect(rect)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool SneakyButton::initWithRect(const engine::Rect& rect) {
    bounds_ = engine::Rect(0.f, 0.f, rect.size.width, rect.size.height);
    center_ = engine::Vec2(rect.size.width / 2.f, rect.size.height / 2.f);
    status_ = true;
    active_ = false;
    value_ = false;
    holdable_ = false;
    toggleable_ = false;
    rateLimit_ = kDefaultRateLimit;
    radius_ = kUnsetRadius;
    setPosition(rect.origin);
    return true;
}

void SneakyButton::setRadius(float radius) {
    radius_ = radius;
    radiusSq_ = radius * radius;
}

bool SneakyButton::isInSquare(const engine::Vec2& point) const {
    return point.x >= -radius_ && point.x <= radius_ && point.y >= -radius_ && point.y <= radius_;
}

bool SneakyButton::isInCircle(const engine::Vec2& point) const {
    return point.x * point.x + point.y * point.y < radiusSq_;
}

bool SneakyButton::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    if (active_ || !touch) {
        return false;
    }
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!isInSquare(point) || !isInCircle(point)) {
        return false;
    }
    active_ = true;
    if (holdable_) {
        value_ = true;
    }
    if (!holdable_ && !toggleable_) {
        value_ = true;
        schedule([this](float dt) { limiter(dt); }, rateLimit_, kLimiterKey);
    }
    if (toggleable_) {
        value_ = !value_;
    }
    return true;
}

void SneakyButton::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (!active_ || !touch) {
        return;
    }
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!isInSquare(point)) {
        return;
    }
    if (isInCircle(point)) {
        if (holdable_) {
            value_ = true;
        }
        return;
    }
    // Slid off the circle inside its square: the press ends here.
    if (holdable_) {
        value_ = false;
    }
    active_ = false;
}

void SneakyButton::onTouchEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    if (!active_) {
        return;
    }
    if (holdable_) {
        value_ = false;
        active_ = false;
    } else if (toggleable_) {
        active_ = false;
    }
    // A plain press keeps its value until the limiter.
}

void SneakyButton::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    onTouchEnded(touch, event);
}

void SneakyButton::limiter(float /*dt*/) {
    value_ = false;
    unschedule(kLimiterKey);
    active_ = false;
}

void SneakyButton::onEnter() {
    engine::Node::onEnter();
    registerTouches();
}

void SneakyButton::onExit() {
    engine::Node::onExit();
    unregisterTouches();
}

void SneakyButton::registerTouches() {
    claimTouches(this, touchListener_);
}

void SneakyButton::unregisterTouches() {
    releaseTouches(touchListener_);
}

}  // namespace softjoystick
