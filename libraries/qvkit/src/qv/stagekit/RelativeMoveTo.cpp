/*
 * Reuses the base's stepping and turns the fixed end position into a delta when the action starts.
 */
#include "qv/stagekit/RelativeMoveTo.h"

#include "engine/scene/Node.h"
#include "qv/core/Assert.h"

namespace qv {

RelativeMoveTo* RelativeMoveTo::create(float duration, const engine::Vec2& position) {
    auto* action = new RelativeMoveTo();
    return engine::autoreleased(action, action->initWithDuration(duration, position));
}

bool RelativeMoveTo::initWithDuration(float duration, const engine::Vec2& position) {
    // The delta stays zero for now, because it depends on where the node is at the start.
    if (!RelativeMoveBy::initWithDuration(duration, engine::Vec2())) {
        return false;
    }
    end_ = position;
    return true;
}

RelativeMoveTo* RelativeMoveTo::clone() const {
    return create(duration_, end_);
}

RelativeMoveBy* RelativeMoveTo::reverse() const {
    QV_ASSERT_FAILED();
    return nullptr;
}

void RelativeMoveTo::startWithTarget(engine::Node* target) {
    RelativeMoveBy::startWithTarget(target);
    // The base call must come first, as it sets start_.
    delta_ = end_ - start_;
}

}  // namespace qv
