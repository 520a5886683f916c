// A do-nothing action of no duration: what an empty action builder holds in its two slots.
// The toolkit's own; game code has no use for it.
#pragma once

#include "engine/actions/Action.h"

namespace qv {

class ExtraAction : public engine::FiniteTimeAction {
public:
    // A new action handed to the autorelease pool.
    static ExtraAction* create();

    ExtraAction* clone() const override { return create(); }
    ExtraAction* reverse() const override { return create(); }
    void step(float) override {}
    void update(float) override {}

private:
    ExtraAction() = default;
};

}  // namespace qv
