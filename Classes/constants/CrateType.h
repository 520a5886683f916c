// Kinds of crate; the numbers are stored in the saved crate slots.
#pragma once

#include <cstdint>

namespace fortara {

enum class CrateType : std::int32_t {
    Bronze = 0,
    Silver = 1,
    Gold = 2,
    Diamond = 3,
    Platinum = 4,
    // Always in the fifth slot.
    Free = 5,
    // An empty crate slot.
    None = 6,
};

}  // namespace fortara
