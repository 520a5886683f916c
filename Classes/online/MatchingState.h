// A player's readiness in a pre-match room.
#pragma once

#include <cstdint>

namespace fortara {

enum class MatchingState : std::int32_t {
    Preparing = 0,
    Ready = 1,
};

}  // namespace fortara
