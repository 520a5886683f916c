/*
 * Actions that do their whole work in a single update and ignore the progress passed to it. Those
 * that change a node act on target_ and do nothing without one, while CallFunc needs no node.
 * Their update has no guard against being called twice; Sequence, for one, keeps track of that for
 * its children. Reversing gives the opposite action where one exists and otherwise an equal copy.
 */
#include "engine/actions/InstantActions.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    return autoreleased(action);
}

// The copy gets its own function object, but whatever the function captured by pointer or
// reference is shared.
CallFunc* CallFunc::clone() const { return create(function_); }
// A function has no known opposite, so the reverse calls the same one again.
CallFunc* CallFunc::reverse() const { return create(function_); }

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an action without a function does nothing.
    if (function_) {
        // The function may stop this very action; keep it (and its function) alive meanwhile.
        RefPtr<CallFunc> keep(this);
        auto function = function_;
        function();
    }
}

Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return create(); }
// The reverse is of another class, hence the common base as the return type.
ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float) {
    if (target_) {
        target_->setVisible(true);
    }
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float) {
    if (target_) {
        target_->setVisible(false);
    }
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
RemoveSelf* RemoveSelf::clone() const { return create(); }
// A removal cannot be undone here, so the reverse removes the node too.
RemoveSelf* RemoveSelf::reverse() const { return create(); }

void RemoveSelf::update(float) {
    if (target_) {
        target_->removeFromParent();
    }
}

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->position_ = position;
    return autoreleased(action);
}

Place* Place::clone() const { return create(position_); }
// The position held before is not recorded, so the reverse places the node at the same point.
Place* Place::reverse() const { return create(position_); }

void Place::update(float) {
    if (target_) {
        target_->setPosition(position_);
    }
}

FlipX* FlipX::create(bool flipped) {
    auto* action = new FlipX();
    action->flipped_ = flipped;
    return autoreleased(action);
}

FlipX* FlipX::clone() const { return create(flipped_); }
// The flag is an absolute state and not a toggle, so the opposite of setting it is clearing it.
FlipX* FlipX::reverse() const { return create(!flipped_); }

void FlipX::update(float) {
    // The cast gives null both for a missing target and for a node that cannot be flipped, and
    // either is passed over silently.
    if (auto* flippable = dynamic_cast<Flippable*>(target_)) {
        flippable->setFlippedX(flipped_);
    }
}

FlipY* FlipY::create(bool flipped) {
    auto* action = new FlipY();
    action->flipped_ = flipped;
    return autoreleased(action);
}

FlipY* FlipY::clone() const { return create(flipped_); }
FlipY* FlipY::reverse() const { return create(!flipped_); }

void FlipY::update(float) {
    if (auto* flippable = dynamic_cast<Flippable*>(target_)) {
        flippable->setFlippedY(flipped_);
    }
}

}  // namespace engine
