/*
 * Keeps the set of held play keys and, after each change, derives from it what the stick and fire
 * touches should be, putting them down, moving or lifting them to match. The last position of each
 * touch is remembered, so it can be lifted even when the battle controls are gone.
 */
#include "KeyboardPlay.h"

#include <cmath>

#include "SceneProbe.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "scenes/HUDLayer.h"

namespace host {

namespace {

constexpr const char* kPlayKeys[] = {"up", "down", "left", "right", "w", "a", "s", "d", "space", "j"};

engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }

}  // namespace

bool KeyboardPlay::isPlayKey(const std::string& name) {
    for (const char* key : kPlayKeys) {
        if (name == key) return true;
    }
    return false;
}

void KeyboardPlay::key(const std::string& name, bool pressed) {
    if (!isPlayKey(name)) {
        return;
    }
    if (pressed) {
        held_.insert(name);
    } else {
        held_.erase(name);
    }
    apply();
}

// Leaves held_ alone, so the next key event may put a touch down again for keys still held.
void KeyboardPlay::liftAll() {
    engine::GLView* glView = view();
    if (stickDown_ && glView) glView->injectTouchEnded(kStickTouch, stickAt_);
    if (fireDown_ && glView) glView->injectTouchEnded(kFireTouch, fireAt_);
    stickDown_ = false;
    fireDown_ = false;
}

fortara::HUDLayer* KeyboardPlay::findControls() {
    fortara::HUDLayer* found = nullptr;
    forEachShownNode([&](engine::Node* node) {
        if (!found) found = dynamic_cast<fortara::HUDLayer*>(node);
        return found == nullptr;
    });
    return found;
}

void KeyboardPlay::apply() {
    if (!view()) {
        return;
    }
    fortara::HUDLayer* controls = findControls();
    applyStick(controls);
    applyFire(controls);
}

void KeyboardPlay::applyStick(fortara::HUDLayer* controls) {
    // Opposite keys cancel out: left and right together give 0, and if nothing is held vertically
    // the stick is let go.
    const float dx = (held("right", "d") ? 1.f : 0.f) - (held("left", "a") ? 1.f : 0.f);
    const float dy = (held("up", "w") ? 1.f : 0.f) - (held("down", "s") ? 1.f : 0.f);
    if (dx == 0.f && dy == 0.f) {
        if (stickDown_) view()->injectTouchEnded(kStickTouch, stickAt_);
        stickDown_ = false;
        return;
    }
    softjoystick::SneakyJoystick* stick = controls ? controls->getJoystick() : nullptr;
    if (!stick) {
        // The keys stay in held_, so the next key event during a battle takes them into account.
        return;
    }
    if (!stickDown_) {
        stickAt_ = stick->convertToWorldSpace(engine::Vec2::ZERO);
        view()->injectTouchBegan(kStickTouch, stickAt_);
        stickDown_ = true;
    }
    // The rim in the keys' direction; the stick's own rules make of it what they make of a thumb
    // there (a four-way pad snaps a diagonal).
    const float length = std::sqrt(dx * dx + dy * dy);
    // Dividing by the length keeps a diagonal on the rim: up and right give (1, 1), length about
    // 1.414, so each part is about 0.707 of the radius.
    const engine::Vec2 rim(dx / length * stick->getJoystickRadius(), dy / length * stick->getJoystickRadius());
    stickAt_ = stick->convertToWorldSpace(rim);
    view()->injectTouchMoved(kStickTouch, stickAt_);
}

void KeyboardPlay::applyFire(fortara::HUDLayer* controls) {
    const bool fire = held("space", "j");
    if (!fire) {
        if (fireDown_) view()->injectTouchEnded(kFireTouch, fireAt_);
        fireDown_ = false;
        return;
    }
    softjoystick::SneakyButton* button = controls ? controls->getButtonFire() : nullptr;
    // Fire needs no moves, so a touch already down is left as it is, whichever of its two keys was
    // pressed.
    if (fireDown_ || !button) {
        return;
    }
    fireAt_ = button->convertToWorldSpace(engine::Vec2::ZERO);
    view()->injectTouchBegan(kFireTouch, fireAt_);
    fireDown_ = true;
}

}  // namespace host
