// A parallel action that grows by chained calls: `qv::Spawn::create()->with(a)->with(b)`.
// At every moment it is a complete engine spawn that can be run, as long as its longest action;
// its actions form left-nested pairs ((a1, a2), a3), ..., the engine padding the shorter of each.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/actions/CompositeActions.h"

namespace qv {

class Spawn : public engine::Spawn {
public:
    // An empty builder (two do-nothing slots, duration 0), handed to the autorelease pool.
    static Spawn* create();
    ~Spawn() override;

    // Adds the action (none is refused with an assertion report); returns this builder.
    Spawn* with(engine::FiniteTimeAction* action);
    // Adds a call of the function.
    Spawn* with(std::function<void()> function);
    // Adds a wait of that many seconds.
    Spawn* delay(float seconds);

    // Actions added so far.
    std::size_t getCount() const { return count_; }

private:
    Spawn() = default;

    std::size_t count_ = 0;
};

}  // namespace qv
