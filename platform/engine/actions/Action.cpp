#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = std::max(0.f, seconds);
    elapsed_ = 0.f;
    done_ = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
    done_ = false;
}

void ActionInterval::step(float dt) {
    // Float frame times add up to a hair under the duration (60 x 1/60 s is not exactly 1 s);
    // this much short still counts as the end, which then lands exactly on progress 1.
    constexpr float kEndTolerance = 1e-5f;
    elapsed_ += dt;
    done_ = elapsed_ + kEndTolerance >= duration_;
    update(done_ || duration_ <= 0.f ? 1.f : std::max(0.f, elapsed_ / duration_));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    update(1.f);
    done_ = true;
}

}  // namespace engine
