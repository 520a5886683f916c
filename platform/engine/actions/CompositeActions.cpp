/*
 * Combines actions by passing the parent's progress down to the children. Sequence, Spawn, Repeat
 * and TargetedAction work in update, turning their own 0 to 1 progress into that of a child, while
 * RepeatForever works in step because it has no end to measure against. Parents hold their
 * children by reference and start and stop them along with their own run. A child's update may
 * stop the parent, so target_ is checked again before the work goes on wherever more children or
 * rounds may follow.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Folds a list left into nested pairs made by `pair`.
template <class T, class Pair>
T* foldList(std::initializer_list<FiniteTimeAction*> actions, Pair pair, const char* what) {
    // The whole list is checked before any pair is made, so a missing action anywhere gives null
    // and not a shortened chain.
    if (actions.size() == 0 || std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        logError("%s::create: an empty list or a missing action", what);
        return nullptr;
    }
    const auto* next = actions.begin();
    if (actions.size() == 1) {
        // A pair needs two members, so a lone action is joined with a delay of zero length, which
        // leaves the total duration unchanged.
        return pair(*next, DelayTime::create(0.f));
    }
    T* result = pair(next[0], next[1]);
    // For a, b, c this makes pair(pair(a, b), c). The loop ends early if a pair could not be made,
    // and the null is returned.
    for (next += 2; next != actions.end() && result; ++next) {
        result = pair(result, *next);
    }
    return result;
}
}  // namespace

// Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* sequence = new Sequence();
    return autoreleased(sequence, sequence->initWithTwoActions(first, second));
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return foldList<Sequence>(actions, &Sequence::createWithTwoActions, "Sequence");
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        logError("Sequence: needs two actions");
        return false;
    }
    // Hold the new pair before letting go of the old one: they may be the same actions.
    RefPtr<FiniteTimeAction> a(first), b(second);
    actions_[0] = a;
    actions_[1] = b;
    instant_[0] = first->isInstant();
    instant_[1] = second->isInstant();
    return ActionInterval::initWithDuration(first->getDuration() + second->getDuration());
}

Sequence* Sequence::clone() const {
    return createWithTwoActions(actions_[0]->clone(), actions_[1]->clone());
}

// Both children are reversed and swap places. If either has no reverse, the whole sequence has
// none and the result is null.
Sequence* Sequence::reverse() const {
    FiniteTimeAction* second = actions_[1]->reverse();
    FiniteTimeAction* first = actions_[0]->reverse();
    if (!first || !second) {
        return nullptr;
    }
    return createWithTwoActions(second, first);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The share of the total taken by the first action: durations of 1 and 3 give 0.25. When both
    // have zero length the split is 1, which avoids dividing by zero and leaves both actions to
    // run at progress 1.
    split_ = duration_ > 0.f ? actions_[0]->getDuration() / duration_ : 1.f;
    last_ = -1;
    lastInstantRan_ = false;
}

void Sequence::stop() {
    // A value of -1 means no child has been started in this run, so there is none to stop.
    if (last_ != -1) {
        actions_[last_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!target_) {
        return;
    }
    // Picks the child that is due and its own progress. With a split of 0.25, overall progress 0.5
    // falls in the second action at (0.5 - 0.25) / 0.75, about 0.33.
    int found = 0;
    float localT = 0.f;
    if (t < split_) {
        localT = split_ > 0.f ? t / split_ : 1.f;
    } else {
        found = 1;
        // A split of 1 means the second action has no length; it is given its end directly, as the
        // division would be by zero.
        localT = split_ >= 1.f ? 1.f : (t - split_) / (1.f - split_);
    }

    if (found == 1 && last_ == -1) {
        // The first action was skipped over (zero length or a long frame): run it whole.
        actions_[0]->startWithTarget(target_);
        actions_[0]->update(1.f);
        actions_[0]->stop();
    } else if (found == 1 && last_ == 0) {
        // The last step rarely lands exactly on the split, so the first action is brought to its
        // end before it is stopped.
        actions_[0]->update(1.f);
        actions_[0]->stop();
    } else if (found == 0 && last_ == 1) {
        // An ease that overshoots can bring the progress back into the first half.
        actions_[1]->update(0.f);
        actions_[1]->stop();
    }
    if (!target_) {
        return;  // the finished action stopped the sequence
    }
    // Reached on the first update and at each change of child. The flag is cleared so that an
    // instant action runs again if it is entered again.
    if (found != last_) {
        actions_[found]->startWithTarget(target_);
        lastInstantRan_ = false;
    } else if (lastInstantRan_ && instant_[found]) {
        return;  // an instant action runs once
    }
    last_ = found;
    actions_[found]->update(localT);
    // Set after an update of either kind of child; it only has an effect together with instant_,
    // so interval actions keep being updated.
    lastInstantRan_ = true;
}

// Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* spawn = new Spawn();
    return autoreleased(spawn, spawn->initWithTwoActions(first, second));
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return foldList<Spawn>(actions, &Spawn::createWithTwoActions, "Spawn");
}

bool Spawn::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        logError("Spawn: needs two actions");
        return false;
    }
    // References are taken before one_ and two_ are overwritten, since on a repeated call the
    // arguments may be the actions held there.
    RefPtr<FiniteTimeAction> a(first), b(second);
    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    one_ = a;
    two_ = b;
    // Both children must share one length because they get the same progress. Durations of 3 and 1
    // turn the second into a sequence of itself and a delay of 2, so getSecondAction then returns
    // that sequence and not the action passed in.
    if (d1 > d2) {
        two_ = Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2));
    } else if (d2 > d1) {
        one_ = Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1));
    }
    return ActionInterval::initWithDuration(std::max(d1, d2));
}

Spawn* Spawn::clone() const { return createWithTwoActions(one_->clone(), two_->clone()); }

// A padded child is a sequence, and reversing it puts the delay first. An action that ran for 1
// and then waited 2 will wait 2 and then run, so it still ends up mirrored in time.
Spawn* Spawn::reverse() const {
    FiniteTimeAction* a = one_->reverse();
    FiniteTimeAction* b = two_->reverse();
    return a && b ? createWithTwoActions(a, b) : nullptr;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) {
        return;
    }
    one_->update(t);
    // The first child's update may have stopped this spawn, and then the second must not be
    // updated.
    if (target_) {
        two_->update(t);
    }
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        logError("Repeat::create: no action");
        return nullptr;
    }
    auto* repeat = new Repeat();
    repeat->inner_ = action;
    repeat->times_ = times;
    repeat->ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(repeat);
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* inner = inner_->reverse();
    return inner ? create(inner, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    // With zero repetitions the inner action is never started, and stop and update leave it alone
    // as well.
    if (times_ > 0) {
        inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    // Once all repetitions are done, update has already stopped the inner action after the last
    // one.
    if (total_ < times_) {
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!target_ || times_ == 0) {
        return;
    }
    // Tolerates float progress a hair under a repetition's end.
    constexpr float kTolerance = 1e-5f;
    // Progress counted in repetitions: with 4 of them, 0.6 becomes 2.4, so two are complete and
    // the third stands at 0.4.
    const float scaled = t * static_cast<float>(times_);
    // A long step may complete several repetitions, each of which is ended, stopped and counted in
    // turn. Progress 1 completes all that remain, whatever the rounding of the scaled value.
    while (total_ < times_ && (scaled + kTolerance >= static_cast<float>(total_ + 1) || t >= 1.f)) {
        inner_->update(1.f);
        inner_->stop();
        ++total_;
        if (!target_) {
            return;
        }
        if (total_ < times_) {
            inner_->startWithTarget(target_);
        }
    }
    if (total_ < times_) {
        // The tolerance can close a repetition slightly early: at 1.999995 two are counted, and
        // the difference would be just below zero without the clamp.
        inner_->update(std::max(0.f, scaled - static_cast<float>(total_)));
    }
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        logError("RepeatForever::create: no action");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    repeat->inner_ = action;
    repeat->ActionInterval::initWithDuration(action->getDuration());
    return autoreleased(repeat);
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* inner = inner_->reverse();
    return inner ? create(inner) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The inner action is stepped with real time and keeps its own elapsed time, unlike the children
// of the other composites here, which only receive progress.
void RepeatForever::step(float dt) {
    if (!target_) {
        return;
    }
    inner_->step(dt);
    // The overshoot is measured before the restart, while the inner action still holds the
    // finished round's time. A round of 0.5 that reached 0.6 passes 0.1 on to the next.
    if (target_ && inner_->isDone()) {
        // The time past the end starts the next round.
        const float overshoot = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        // An inner action of zero length is restarted but gets no extra step, so it runs once for
        // each call.
        if (overshoot > 0.f && inner_->getDuration() > 0.f) {
            inner_->step(overshoot);
        }
    }
}

// TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) {
        logError("TargetedAction::create: needs a target and an action");
        return nullptr;
    }
    auto* targeted = new TargetedAction();
    targeted->forcedTarget_ = target;
    targeted->action_ = action;
    targeted->ActionInterval::initWithDuration(action->getDuration());
    return autoreleased(targeted);
}

// The copy aims at the same node; only the inner action is cloned.
TargetedAction* TargetedAction::clone() const { return create(forcedTarget_.get(), action_->clone()); }

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* inner = action_->reverse();
    return inner ? create(forcedTarget_.get(), inner) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The base keeps the node this action was run on, while the inner action only ever sees the
    // forced one.
    action_->startWithTarget(forcedTarget_.get());
}

void TargetedAction::stop() {
    action_->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) { action_->update(t); }

}  // namespace engine
