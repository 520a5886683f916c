// The sixteen military ranks, earned by collected stars: pictures, star steps, daily and promotion rewards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "constants/TableOf.h"

namespace fortara {

inline constexpr std::size_t RankCount = 16;

// Picture of each rank; the rank's name is the text key "rank_user_%d".
inline constexpr auto RankImages = tableOf<std::string_view>({
    "rank-private.png",              // 0
    "rank-private-first-class.png",  // 1
    "rank-corporal.png",             // 2
    "rank-sergeant.png",             // 3
    "rank-master-sergeant.png",      // 4
    "rank-2nd-lieutenant.png",       // 5
    "rank-lieutenant.png",           // 6
    "rank-captain.png",              // 7
    "rank-major.png",                // 8
    "rank-lieutenant-colonel.png",   // 9
    "rank-colonel.png",              // 10
    "rank-brigadier-general.png",    // 11
    "rank-brigadier.png",            // 12
    "rank-lieutenant-general.png",   // 13
    "rank-general.png",              // 14
    "rank-general-of-the-army.png",  // 15
});

// Stars from one rank to the next: rank r is held from RankSteps[0] + ... + RankSteps[r] stars on. The last
// step, 700, leads past the last rank and is only the span of rank 15's progress bar.
inline constexpr auto RankSteps = tableOf<std::int32_t>({
    0,    // rank 0
    5,    // 1
    15,   // 2
    25,   // 3
    45,   // 4
    70,   // 5
    90,   // 6
    130,  // 7
    170,  // 8
    210,  // 9
    270,  // 10
    330,  // 11
    390,  // 12
    470,  // 13
    550,  // 14
    650,  // 15
    700,  // past 15
});

// Dollars a player of each rank may claim once a day.
inline constexpr auto RankDailyRewards = tableOf<std::int32_t>({
    1000,   // 0
    1020,   // 1
    1060,   // 2
    1200,   // 3
    1460,   // 4
    1940,   // 5
    2700,   // 6
    3800,   // 7
    5400,   // 8
    7600,   // 9
    10500,  // 10
    14000,  // 11
    19000,  // 12
    25000,  // 13
    32000,  // 14
    40000,  // 15
});

// Coins paid on promotion to each rank; nobody is promoted to rank 0, so entry 0 is never paid.
inline constexpr auto RankUpCoinRewards = tableOf<std::int32_t>({
    4,    // 0
    6,    // 1
    8,    // 2
    10,   // 3
    14,   // 4
    18,   // 5
    24,   // 6
    30,   // 7
    38,   // 8
    48,   // 9
    60,   // 10
    72,   // 11
    88,   // 12
    105,  // 13
    125,  // 14
    150,  // 15
});

static_assert(RankImages.size() == RankCount);
static_assert(RankSteps.size() == RankCount + 1);
static_assert(RankDailyRewards.size() == RankCount);
static_assert(RankUpCoinRewards.size() == RankCount);

// Stars from which a rank is held: the sum of RankSteps up to the rank (0, 5, 20, ... 3420 for rank 15).
// A rank outside 0 to 16 raises std::out_of_range.
constexpr std::int32_t starsForRank(std::int32_t rank) {
    std::int32_t stars = 0;
    for (std::size_t r = 0; r <= static_cast<std::size_t>(rank); ++r) {
        stars += RankSteps.at(r);
    }
    return stars;
}

// The rank of a star count: the highest rank whose star threshold the count reaches; 0 below the first
// threshold, 15 from 3420 stars on.
constexpr std::int32_t rankForStars(std::int32_t stars) {
    std::int32_t rank = 0;
    std::int32_t threshold = 0;
    for (std::size_t r = 0; r < RankCount; ++r) {
        threshold += RankSteps[r];
        if (threshold <= stars) {
            rank = static_cast<std::int32_t>(r);
        }
    }
    return rank;
}

}  // namespace fortara
