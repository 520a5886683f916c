// The five progressive achievements: their goal ladders, first goals and first rewards, and the key names of
// the saved achievement record. Achievement numbers: 0 tanks destroyed, 1 stages passed, 2 upgrades bought,
// 3 stars collected, 4 PvP matches won.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "constants/TableOf.h"

namespace fortara {

inline constexpr std::size_t AchievementCount = 5;

// Goal ladders. The first goal comes from AchievementStartTargets and the k-th later goal from position k,
// so element 0 is never a goal and a ladder of n values pays n claims.
inline constexpr auto DestroyTankThresholds = tableOf<std::int32_t>({
    10,
    50,
    200,
    1000,
    5000,
    25000,
});

inline constexpr auto PassLevelThresholds = tableOf<std::int32_t>({
    5,
    25,
    50,
    75,
    100,
    125,
    150,
    200,
    250,
});

inline constexpr auto UpgradeTankThresholds = tableOf<std::int32_t>({
    5,
    25,
    50,
    75,
    100,
    125,
    150,
    175,
    200,
});

// Goes from 650 straight to 750.
inline constexpr auto CollectStarThresholds = tableOf<std::int32_t>({
    10,
    50,
    100,
    150,
    200,
    250,
    300,
    350,
    400,
    450,
    500,
    550,
    600,
    650,
    750,
});

inline constexpr auto WinPvPThresholds = tableOf<std::int32_t>({
    5,
    10,
    50,
    100,
    500,
});

// First goal of each achievement; achievement 3 starts at 9, not at its ladder's 10.
inline constexpr auto AchievementStartTargets = tableOf<std::int32_t>({
    10,
    5,
    5,
    9,
    5,
});

// First reward of each achievement, in coins.
inline constexpr auto AchievementRewards = tableOf<std::int32_t>({
    5,
    10,
    5,
    10,
    5,
});

static_assert(DestroyTankThresholds.size() == 6);
static_assert(PassLevelThresholds.size() == 9);
static_assert(UpgradeTankThresholds.size() == 9);
static_assert(CollectStarThresholds.size() == 15);
static_assert(WinPvPThresholds.size() == 5);
static_assert(AchievementStartTargets.size() == AchievementCount);
static_assert(AchievementRewards.size() == AchievementCount);

// Key names of the saved achievement record.
// Coins the next claim pays.
inline constexpr std::string_view KeyReward = "Reward";
// True once the last goal has been claimed.
inline constexpr std::string_view KeyIsDone = "IsDone";
// The current goal.
inline constexpr std::string_view KeyProcessMax = "ProcessMax";
// The current count.
inline constexpr std::string_view KeyProcessPresent = "ProcessPresent";
// Position of the current goal in the achievement's ladder.
inline constexpr std::string_view KeyIndexProcess = "IndexProcess";

}  // namespace fortara
