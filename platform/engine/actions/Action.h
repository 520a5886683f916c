// The action framework: an action changes its target over time, stepped once a frame by the
// action manager.
//
// Timing: an action run during frame N takes its first step in frame N+1 with that frame's
// time; an interval action of duration d then reaches its end once d seconds of steps have
// passed (a 1 s move at 60 frames per second ends on its 60th step). An instant action does
// its work on its first step.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// A tag for actions that were given none.
constexpr int kActionInvalidTag = -1;

class Action : public Ref {
public:
    // A new action of the same content, not yet started.
    virtual Action* clone() const = 0;
    // The action that undoes this one, or none where there is no such action.
    virtual Action* reverse() const = 0;

    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is stopped; the target is let go.
    virtual void stop();
    // Advances by the frame's time.
    virtual void step(float dt) = 0;
    // Applies progress `t` (0 to 1, eased curves may leave that range).
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;

private:
    int tag_ = kActionInvalidTag;
};

// An action with a duration.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    // Whether it is an instant action: a sequence asks of each action it is made of, and many
    // are made a step.
    bool isInstant() const { return instant_; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float duration_ = 0.f;

private:
    friend class ActionInstant;
    bool instant_ = false;
};

// An action that runs over its duration, mapping the elapsed time to progress 0..1.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float seconds);
    float getElapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    float elapsed_ = 0.f;
    bool done_ = false;
};

// An action that does its work at once.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant() { instant_ = true; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

private:
    bool done_ = false;
};

// Hands a new action to the pool, or deletes it and gives none when `ok` is false.
template <class T>
T* autoreleased(T* action, bool ok = true) {
    if (!ok) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

}  // namespace engine
