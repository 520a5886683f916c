// Moves a node to a position in normalised coordinates, keeping what other actions move it by
// on the way (the delta is fixed when it starts).
#pragma once

#include "qv/stagekit/RelativeMoveBy.h"

namespace qv {

class RelativeMoveTo : public RelativeMoveBy {
public:
    // A new action handed to the autorelease pool; none when it cannot be initialised.
    static RelativeMoveTo* create(float duration, const engine::Vec2& position);
    bool initWithDuration(float duration, const engine::Vec2& position);

    RelativeMoveTo* clone() const override;
    // Has no reverse: reports an assertion failure and gives none.
    RelativeMoveBy* reverse() const override;
    void startWithTarget(engine::Node* target) override;

private:
    RelativeMoveTo() = default;

    engine::Vec2 end_;
};

}  // namespace qv
