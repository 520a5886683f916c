/*
 * Each step compares the node's position with the one this action last set, and adds the
 * difference to the start point before placing the node.
 */
#include "qv/stagekit/RelativeMoveBy.h"

#include "engine/scene/Node.h"

namespace qv {

RelativeMoveBy* RelativeMoveBy::create(float duration, const engine::Vec2& delta) {
    auto* action = new RelativeMoveBy();
    return engine::autoreleased(action, action->initWithDuration(duration, delta));
}

bool RelativeMoveBy::initWithDuration(float duration, const engine::Vec2& delta) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    delta_ = delta;
    return true;
}

RelativeMoveBy* RelativeMoveBy::clone() const {
    return create(duration_, delta_);
}

RelativeMoveBy* RelativeMoveBy::reverse() const {
    return create(duration_, -delta_);
}

void RelativeMoveBy::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    // Equal at first, so the first update sees only movement made after the start.
    start_ = previous_ = target->getNormalizedPosition();
}

void RelativeMoveBy::update(float t) {
    if (!target_) {
        return;
    }
    const engine::Vec2 current = target_->getNormalizedPosition();
    // With start 0.2 and delta 0.4, t = 0.5 gives 0.4. If another action then moves the node to
    // 0.5, start becomes 0.3 and the end 0.7.
    start_ += current - previous_;
    const engine::Vec2 next = start_ + delta_ * t;
    // Through another value first, so the node is placed anew even when the value is the same.
    target_->setNormalizedPosition(engine::Vec2(0.0001f, 0.0001f));
    target_->setNormalizedPosition(next);
    previous_ = next;
}

}  // namespace qv
