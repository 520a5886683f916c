// The upgrade price ladder: dollars to raise a tank stat from level L to L + 1, indexed by L.
#pragma once

#include <cstdint>

#include "constants/TableOf.h"

namespace fortara {

// Levels start at 1 and stop at 30, so entries 0 and 30 are never charged.
inline constexpr auto UpgradePrices = tableOf<std::int32_t>({
    0,          // 0
    800,        // 1
    2000,       // 2
    4000,       // 3
    6000,       // 4
    8000,       // 5
    10000,      // 6
    12000,      // 7
    14000,      // 8
    16000,      // 9
    18000,      // 10
    20000,      // 11
    24000,      // 12
    28000,      // 13
    32000,      // 14
    36000,      // 15
    48000,      // 16
    60000,      // 17
    80000,      // 18
    120000,     // 19
    160000,     // 20
    400000,     // 21
    800000,     // 22
    1200000,    // 23
    1600000,    // 24
    2000000,    // 25
    4000000,    // 26
    20000000,   // 27
    40000000,   // 28
    80000000,   // 29
    100000000,  // 30
});
static_assert(UpgradePrices.size() == 31);

}  // namespace fortara
