// The growth rule the sequence and spawn builders share: the first action fills the first
// slot, the second the second, and every later one pairs the builder's content so far (moved
// into a new builder) with itself, so the actions nest as ((a1, a2), a3), ...
#pragma once

#include <cstddef>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "qv/core/Assert.h"

namespace qv::detail {

template <class Builder>
Builder* appendToActionPair(Builder* builder, engine::FiniteTimeAction* action, std::size_t& count,
                            Builder* (Builder::*append)(engine::FiniteTimeAction*)) {
    QV_ASSERT(action);
    if (!action) {
        return builder;
    }
    // Held here while the slots are given new actions: the new pair may contain the old ones.
    const engine::RefPtr<engine::FiniteTimeAction> first(builder->getFirstAction());
    const engine::RefPtr<engine::FiniteTimeAction> second(builder->getSecondAction());
    if (count == 0) {
        builder->initWithTwoActions(action, second.get());
    } else if (count == 1) {
        builder->initWithTwoActions(first.get(), action);
    } else {
        Builder* earlier = Builder::create();
        (earlier->*append)(first.get());
        (earlier->*append)(second.get());
        builder->initWithTwoActions(earlier, action);
    }
    ++count;
    return builder;
}

}  // namespace qv::detail
