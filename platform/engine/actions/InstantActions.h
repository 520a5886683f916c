// Instant actions: each does its work on its first step.
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// Nodes that can mirror their picture (sprites) take the flip actions.
class Flippable {
public:
    // Virtual, so that deleting an object through a Flippable pointer also runs the destructor of
    // the node class behind it.
    virtual ~Flippable() = default;
    // Flippable does not derive from Node, so code that holds only a Node pointer has to cast to
    // Flippable before it can call this.
    virtual void setFlippedX(bool flipped) = 0;
    virtual void setFlippedY(bool flipped) = 0;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float t) override;

private:
    // Whatever the function captures lives as long as this copy of it, but an object behind a
    // captured raw pointer must outlive the action by other means.
    std::function<void()> function_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    // Returns the shared base rather than Show, so that the reverse may be an action of another
    // class.
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    // As in Show, the wider return type leaves room for a reverse that is not a Hide.
    ActionInstant* reverse() const override;
    void update(float t) override;
};

// Removes the target from its parent, with clean-up.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    Place* reverse() const override;
    void update(float t) override;

private:
    Vec2 position_;
};

class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    FlipX* clone() const override;
    FlipX* reverse() const override;
    void update(float t) override;

private:
    bool flipped_ = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    FlipY* clone() const override;
    FlipY* reverse() const override;
    void update(float t) override;

private:
    bool flipped_ = false;
};

}  // namespace engine
