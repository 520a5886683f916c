// Actions made of other actions: two-action sequences and spawns (with list creators),
// repeats and an action aimed at another node.
#pragma once

#include <initializer_list>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs its first action, then its second. Longer lists nest as ((a1, a2), a3), ...
class Sequence : public ActionInterval {
public:
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // None when the list is empty or holds a missing action.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create({first, rest...});
    }
    // May be called again on a live sequence to give it two new actions.
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    FiniteTimeAction* getFirstAction() const { return actions_[0].get(); }
    FiniteTimeAction* getSecondAction() const { return actions_[1].get(); }

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Sequence() = default;

private:
    RefPtr<FiniteTimeAction> actions_[2];
    // Whether each is an instant action, taken when the pair is set: every step asks.
    bool instant_[2] = {false, false};
    float split_ = 0.f;
    int last_ = -1;
    bool lastInstantRan_ = false;
};

// Runs its two actions at the same time; the shorter is padded with a delay.
class Spawn : public ActionInterval {
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create({first, rest...});
    }
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    FiniteTimeAction* getFirstAction() const { return one_.get(); }
    FiniteTimeAction* getSecondAction() const { return two_.get(); }

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn() = default;

private:
    RefPtr<FiniteTimeAction> one_;
    RefPtr<FiniteTimeAction> two_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned int times_ = 1;
    unsigned int total_ = 0;
};

// Runs an interval action again and again until stopped; never done.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
};

// Runs an action on another node than the one it was run on.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<Node> forcedTarget_;
    RefPtr<FiniteTimeAction> action_;
};

}  // namespace engine
