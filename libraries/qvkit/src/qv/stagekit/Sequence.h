// A sequence that grows by chained calls: `qv::Sequence::create()->then(a)->delay(1)->then(f)`.
// At every moment it is a complete engine sequence that can be run; its actions form
// left-nested pairs ((a1, a2), a3), ... and run in the order added.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/actions/CompositeActions.h"

namespace qv {

class Sequence : public engine::Sequence {
public:
    // An empty builder (two do-nothing slots, duration 0), handed to the autorelease pool.
    static Sequence* create();
    ~Sequence() override;

    // Appends the action (none is refused with an assertion report); returns this builder.
    Sequence* then(engine::FiniteTimeAction* action);
    // Appends a call of the function.
    Sequence* then(std::function<void()> function);
    // Appends a wait of that many seconds.
    Sequence* delay(float seconds);

    // Actions added so far.
    std::size_t getCount() const { return count_; }

private:
    Sequence() = default;

    std::size_t count_ = 0;
};

}  // namespace qv
