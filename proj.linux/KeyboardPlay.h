// The keyboard as a phone's fingers in a battle: the arrow keys and W A S D push the on-screen
// stick (a touch of its own, put down at the stick's centre and moved to its rim in the keys'
// direction), Space and J hold the fire button (another touch, so moving and firing go
// together). The game only ever sees those touches; outside a battle the keys do nothing.
// Engine thread only.
#pragma once

#include <set>
#include <string>

#include "engine/base/Geometry.h"

namespace fortara {
class HUDLayer;
}

namespace host {

class KeyboardPlay {
public:
    // Touch ids of their own: the mouse plays touch 0, the command mode's taps touch 3.
    static constexpr int kStickTouch = 1;
    static constexpr int kFireTouch = 2;

    // Whether the name is one of the keys this plays ("up", "w", "space", "j" ...).
    static bool isPlayKey(const std::string& name);

    // A key went down or up; keys that are not play keys are ignored.
    void key(const std::string& name, bool pressed);
    // Lifts both touches (the keys stay as they are until pressed again).
    void liftAll();

    bool isStickDown() const { return stickDown_; }
    bool isFireDown() const { return fireDown_; }

    // The running scene's battle controls, or none outside a battle.
    static fortara::HUDLayer* findControls();

private:
    bool held(const char* a, const char* b) const { return held_.count(a) > 0 || held_.count(b) > 0; }
    void apply();
    void applyStick(fortara::HUDLayer* controls);
    void applyFire(fortara::HUDLayer* controls);

    std::set<std::string> held_;
    bool stickDown_ = false;
    engine::Vec2 stickAt_;
    bool fireDown_ = false;
    engine::Vec2 fireAt_;
};

}  // namespace host
