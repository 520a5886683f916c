// Moves a node by a delta in normalised coordinates (fractions of its parent's content size)
// while other actions may move the same node: what they moved since the last step is kept.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace qv {

class RelativeMoveBy : public engine::ActionInterval {
public:
    // A new action handed to the autorelease pool; none when it cannot be initialised.
    static RelativeMoveBy* create(float duration, const engine::Vec2& delta);
    bool initWithDuration(float duration, const engine::Vec2& delta);

    RelativeMoveBy* clone() const override;
    // The same duration, the delta negated.
    RelativeMoveBy* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

protected:
    RelativeMoveBy() = default;

    engine::Vec2 delta_;
    engine::Vec2 start_;
    engine::Vec2 previous_;
};

}  // namespace qv
