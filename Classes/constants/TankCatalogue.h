// The tank catalogue: one entry per tank design, addressed by the tank index. 0 to 20 are the player tanks
// by class, 21 to 24 the enemy kinds (never owned or upgraded; they exist as bots and on the help screen).
// Readers index the tables with a range test (at, or a comparison with the size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "constants/TableOf.h"

namespace fortara {

inline constexpr std::size_t TankCount = 25;
// Player tanks are 0 to PlayerTankCount - 1.
inline constexpr std::size_t PlayerTankCount = 21;

// Display name, shown as it is (not a translation key).
inline constexpr auto TankNames = tableOf<std::string_view>({
    "T24",        // 0
    "LITTLE",     // 1
    "BIG GUY",    // 2
    "FOX",        // 3
    "WOFT",       // 4
    "EAGLE",      // 5
    "TIGER",      // 6
    "PANTHER",    // 7
    "FREEDOM",    // 8
    "JUSTICE",    // 9
    "DRAGON",     // 10
    "FRENZY",     // 11
    "PHEONIX",    // 12
    "ONION",      // 13
    "SOUL",       // 14
    "JUPITER",    // 15
    "HADES",      // 16
    "BLAZE",      // 17
    "WAR HORSE",  // 18
    "DESTROYER",  // 19
    "SAVIOR",     // 20
    "BASIC",      // 21
    "FAST",       // 22
    "ARMOR",      // 23
    "POWER",      // 24
});

// Still picture: the up-facing first animation frame.
inline constexpr auto TankIcons = tableOf<std::string_view>({
    "tank-c-t24-01.png",          // 0 T24
    "tank-c-little-01.png",       // 1 LITTLE
    "tank-c-bigguy-01.png",       // 2 BIG GUY
    "tank-b-fox-01.png",          // 3 FOX
    "tank-b-woft-01.png",         // 4 WOFT
    "tank-b-eagle-01.png",        // 5 EAGLE
    "tank-b-tiger-01.png",        // 6 TIGER
    "tank-a-panther-01.png",      // 7 PANTHER
    "tank-a-freedom-01.png",      // 8 FREEDOM
    "tank-a-justice-01.png",      // 9 JUSTICE
    "tank-a-dragon-01.png",       // 10 DRAGON
    "tank-s-frenzy-01.png",       // 11 FRENZY
    "tank-s-pheonix-01.png",      // 12 PHEONIX
    "tank-s-onion-01.png",        // 13 ONION
    "tank-s-soul-01.png",         // 14 SOUL
    "tank-ss-jupiter-01.png",     // 15 JUPITER
    "tank-ss-hades-01.png",       // 16 HADES
    "tank-ss-blaze-01.png",       // 17 BLAZE
    "tank-ss-warhorse-01.png",    // 18 WAR HORSE
    "tank-sss-destroyer-01.png",  // 19 DESTROYER
    "tank-sss-savior-01.png",     // 20 SAVIOR
    "tank-d-basic-01.png",        // 21 BASIC
    "tank-d-fast-01.png",         // 22 FAST
    "tank-d-armor-01.png",        // 23 ARMOR
    "tank-d-power-01.png",        // 24 POWER
});

// Animation frame names: the direction digit (0 up, 1 right, 2 down, 3 left), then the frame digit (1 or 2).
inline constexpr auto TankFrameFormats = tableOf<std::string_view>({
    "tank-c-t24-%d%d.png",          // 0 T24
    "tank-c-little-%d%d.png",       // 1 LITTLE
    "tank-c-bigguy-%d%d.png",       // 2 BIG GUY
    "tank-b-fox-%d%d.png",          // 3 FOX
    "tank-b-woft-%d%d.png",         // 4 WOFT
    "tank-b-eagle-%d%d.png",        // 5 EAGLE
    "tank-b-tiger-%d%d.png",        // 6 TIGER
    "tank-a-panther-%d%d.png",      // 7 PANTHER
    "tank-a-freedom-%d%d.png",      // 8 FREEDOM
    "tank-a-justice-%d%d.png",      // 9 JUSTICE
    "tank-a-dragon-%d%d.png",       // 10 DRAGON
    "tank-s-frenzy-%d%d.png",       // 11 FRENZY
    "tank-s-pheonix-%d%d.png",      // 12 PHEONIX
    "tank-s-onion-%d%d.png",        // 13 ONION
    "tank-s-soul-%d%d.png",         // 14 SOUL
    "tank-ss-jupiter-%d%d.png",     // 15 JUPITER
    "tank-ss-hades-%d%d.png",       // 16 HADES
    "tank-ss-blaze-%d%d.png",       // 17 BLAZE
    "tank-ss-warhorse-%d%d.png",    // 18 WAR HORSE
    "tank-sss-destroyer-%d%d.png",  // 19 DESTROYER
    "tank-sss-savior-%d%d.png",     // 20 SAVIOR
    "tank-d-basic-%d%d.png",        // 21 BASIC
    "tank-d-fast-%d%d.png",         // 22 FAST
    "tank-d-armor-%d%d.png",        // 23 ARMOR
    "tank-d-power-%d%d.png",        // 24 POWER
});

// Class letters; the classes hold fixed index ranges (TankClassFirstIndex).
inline constexpr auto TankClasses = tableOf<std::string_view>({
    "C",    // 0 T24
    "C",    // 1 LITTLE
    "C",    // 2 BIG GUY
    "B",    // 3 FOX
    "B",    // 4 WOFT
    "B",    // 5 EAGLE
    "B",    // 6 TIGER
    "A",    // 7 PANTHER
    "A",    // 8 FREEDOM
    "A",    // 9 JUSTICE
    "A",    // 10 DRAGON
    "S",    // 11 FRENZY
    "S",    // 12 PHEONIX
    "S",    // 13 ONION
    "S",    // 14 SOUL
    "SS",   // 15 JUPITER
    "SS",   // 16 HADES
    "SS",   // 17 BLAZE
    "SS",   // 18 WAR HORSE
    "SSS",  // 19 DESTROYER
    "SSS",  // 20 SAVIOR
    "D",    // 21 BASIC
    "D",    // 22 FAST
    "D",    // 23 ARMOR
    "D",    // 24 POWER
});

// Class badge picture; empty for the enemy kinds.
inline constexpr auto TankClassBadges = tableOf<std::string_view>({
    "tank-type-c.png",    // 0 T24
    "tank-type-c.png",    // 1 LITTLE
    "tank-type-c.png",    // 2 BIG GUY
    "tank-type-b.png",    // 3 FOX
    "tank-type-b.png",    // 4 WOFT
    "tank-type-b.png",    // 5 EAGLE
    "tank-type-b.png",    // 6 TIGER
    "tank-type-a.png",    // 7 PANTHER
    "tank-type-a.png",    // 8 FREEDOM
    "tank-type-a.png",    // 9 JUSTICE
    "tank-type-a.png",    // 10 DRAGON
    "tank-type-s.png",    // 11 FRENZY
    "tank-type-s.png",    // 12 PHEONIX
    "tank-type-s.png",    // 13 ONION
    "tank-type-s.png",    // 14 SOUL
    "tank-type-ss.png",   // 15 JUPITER
    "tank-type-ss.png",   // 16 HADES
    "tank-type-ss.png",   // 17 BLAZE
    "tank-type-ss.png",   // 18 WAR HORSE
    "tank-type-sss.png",  // 19 DESTROYER
    "tank-type-sss.png",  // 20 SAVIOR
    "",                   // 21 BASIC
    "",                   // 22 FAST
    "",                   // 23 ARMOR
    "",                   // 24 POWER
});

// Start hit-point level.
inline constexpr auto TankStartHitPoint = tableOf<std::int32_t>({
    1,   // 0 T24
    1,   // 1 LITTLE
    2,   // 2 BIG GUY
    2,   // 3 FOX
    3,   // 4 WOFT
    1,   // 5 EAGLE
    5,   // 6 TIGER
    3,   // 7 PANTHER
    5,   // 8 FREEDOM
    5,   // 9 JUSTICE
    8,   // 10 DRAGON
    4,   // 11 FRENZY
    8,   // 12 PHEONIX
    15,  // 13 ONION
    3,   // 14 SOUL
    8,   // 15 JUPITER
    12,  // 16 HADES
    12,  // 17 BLAZE
    20,  // 18 WAR HORSE
    25,  // 19 DESTROYER
    15,  // 20 SAVIOR
    1,   // 21 BASIC
    1,   // 22 FAST
    4,   // 23 ARMOR
    1,   // 24 POWER
});

// Maximum hit-point level.
inline constexpr auto TankMaxHitPoint = tableOf<std::int32_t>({
    4,   // 0 T24
    2,   // 1 LITTLE
    5,   // 2 BIG GUY
    3,   // 3 FOX
    6,   // 4 WOFT
    3,   // 5 EAGLE
    10,  // 6 TIGER
    7,   // 7 PANTHER
    8,   // 8 FREEDOM
    10,  // 9 JUSTICE
    12,  // 10 DRAGON
    6,   // 11 FRENZY
    12,  // 12 PHEONIX
    20,  // 13 ONION
    3,   // 14 SOUL
    12,  // 15 JUPITER
    20,  // 16 HADES
    18,  // 17 BLAZE
    25,  // 18 WAR HORSE
    30,  // 19 DESTROYER
    20,  // 20 SAVIOR
    2,   // 21 BASIC
    2,   // 22 FAST
    4,   // 23 ARMOR
    2,   // 24 POWER
});

// Start power level.
inline constexpr auto TankStartPower = tableOf<std::int32_t>({
    1,   // 0 T24
    1,   // 1 LITTLE
    2,   // 2 BIG GUY
    2,   // 3 FOX
    3,   // 4 WOFT
    1,   // 5 EAGLE
    5,   // 6 TIGER
    3,   // 7 PANTHER
    3,   // 8 FREEDOM
    2,   // 9 JUSTICE
    5,   // 10 DRAGON
    10,  // 11 FRENZY
    3,   // 12 PHEONIX
    10,  // 13 ONION
    3,   // 14 SOUL
    12,  // 15 JUPITER
    8,   // 16 HADES
    4,   // 17 BLAZE
    10,  // 18 WAR HORSE
    20,  // 19 DESTROYER
    15,  // 20 SAVIOR
    1,   // 21 BASIC
    1,   // 22 FAST
    1,   // 23 ARMOR
    2,   // 24 POWER
});

// Maximum power level.
inline constexpr auto TankMaxPower = tableOf<std::int32_t>({
    3,   // 0 T24
    3,   // 1 LITTLE
    3,   // 2 BIG GUY
    3,   // 3 FOX
    5,   // 4 WOFT
    2,   // 5 EAGLE
    7,   // 6 TIGER
    6,   // 7 PANTHER
    5,   // 8 FREEDOM
    4,   // 9 JUSTICE
    8,   // 10 DRAGON
    10,  // 11 FRENZY
    5,   // 12 PHEONIX
    15,  // 13 ONION
    5,   // 14 SOUL
    18,  // 15 JUPITER
    13,  // 16 HADES
    5,   // 17 BLAZE
    15,  // 18 WAR HORSE
    30,  // 19 DESTROYER
    20,  // 20 SAVIOR
    2,   // 21 BASIC
    2,   // 22 FAST
    2,   // 23 ARMOR
    2,   // 24 POWER
});

// Start shoot-rate level.
inline constexpr auto TankStartShootRate = tableOf<std::int32_t>({
    2,  // 0 T24
    1,  // 1 LITTLE
    1,  // 2 BIG GUY
    2,  // 3 FOX
    2,  // 4 WOFT
    4,  // 5 EAGLE
    1,  // 6 TIGER
    2,  // 7 PANTHER
    2,  // 8 FREEDOM
    3,  // 9 JUSTICE
    1,  // 10 DRAGON
    1,  // 11 FRENZY
    3,  // 12 PHEONIX
    1,  // 13 ONION
    5,  // 14 SOUL
    2,  // 15 JUPITER
    3,  // 16 HADES
    6,  // 17 BLAZE
    2,  // 18 WAR HORSE
    2,  // 19 DESTROYER
    3,  // 20 SAVIOR
    1,  // 21 BASIC
    1,  // 22 FAST
    1,  // 23 ARMOR
    2,  // 24 POWER
});

// Maximum shoot-rate level.
inline constexpr auto TankMaxShootRate = tableOf<std::int32_t>({
    3,   // 0 T24
    3,   // 1 LITTLE
    2,   // 2 BIG GUY
    5,   // 3 FOX
    4,   // 4 WOFT
    7,   // 5 EAGLE
    1,   // 6 TIGER
    4,   // 7 PANTHER
    4,   // 8 FREEDOM
    5,   // 9 JUSTICE
    2,   // 10 DRAGON
    2,   // 11 FRENZY
    5,   // 12 PHEONIX
    1,   // 13 ONION
    8,   // 14 SOUL
    4,   // 15 JUPITER
    4,   // 16 HADES
    10,  // 17 BLAZE
    2,   // 18 WAR HORSE
    2,   // 19 DESTROYER
    4,   // 20 SAVIOR
    2,   // 21 BASIC
    3,   // 22 FAST
    2,   // 23 ARMOR
    2,   // 24 POWER
});

// Start speed level.
inline constexpr auto TankStartSpeed = tableOf<std::int32_t>({
    4,   // 0 T24
    5,   // 1 LITTLE
    3,   // 2 BIG GUY
    6,   // 3 FOX
    4,   // 4 WOFT
    7,   // 5 EAGLE
    3,   // 6 TIGER
    5,   // 7 PANTHER
    4,   // 8 FREEDOM
    4,   // 9 JUSTICE
    5,   // 10 DRAGON
    9,   // 11 FRENZY
    8,   // 12 PHEONIX
    7,   // 13 ONION
    12,  // 14 SOUL
    12,  // 15 JUPITER
    10,  // 16 HADES
    8,   // 17 BLAZE
    5,   // 18 WAR HORSE
    10,  // 19 DESTROYER
    12,  // 20 SAVIOR
    4,   // 21 BASIC
    8,   // 22 FAST
    4,   // 23 ARMOR
    4,   // 24 POWER
});

// Maximum speed level.
inline constexpr auto TankMaxSpeed = tableOf<std::int32_t>({
    6,   // 0 T24
    8,   // 1 LITTLE
    5,   // 2 BIG GUY
    10,  // 3 FOX
    8,   // 4 WOFT
    12,  // 5 EAGLE
    5,   // 6 TIGER
    8,   // 7 PANTHER
    9,   // 8 FREEDOM
    8,   // 9 JUSTICE
    10,  // 10 DRAGON
    12,  // 11 FRENZY
    14,  // 12 PHEONIX
    7,   // 13 ONION
    20,  // 14 SOUL
    19,  // 15 JUPITER
    16,  // 16 HADES
    12,  // 17 BLAZE
    9,   // 18 WAR HORSE
    12,  // 19 DESTROYER
    12,  // 20 SAVIOR
    6,   // 21 BASIC
    10,  // 22 FAST
    8,   // 23 ARMOR
    6,   // 24 POWER
});

// Purchase price in coins; 0 for class C and the enemy kinds.
inline constexpr auto TankPrices = tableOf<std::int32_t>({
    0,      // 0 T24
    0,      // 1 LITTLE
    0,      // 2 BIG GUY
    50,     // 3 FOX
    50,     // 4 WOFT
    50,     // 5 EAGLE
    50,     // 6 TIGER
    200,    // 7 PANTHER
    200,    // 8 FREEDOM
    200,    // 9 JUSTICE
    200,    // 10 DRAGON
    1000,   // 11 FRENZY
    1000,   // 12 PHEONIX
    1000,   // 13 ONION
    1000,   // 14 SOUL
    5000,   // 15 JUPITER
    5000,   // 16 HADES
    5000,   // 17 BLAZE
    5000,   // 18 WAR HORSE
    10000,  // 19 DESTROYER
    10000,  // 20 SAVIOR
    0,      // 21 BASIC
    0,      // 22 FAST
    0,      // 23 ARMOR
    0,      // 24 POWER
});

// The bot's reward value ("RewardBot").
inline constexpr auto BotRewards = tableOf<std::int32_t>({
    100,    // 0 T24
    100,    // 1 LITTLE
    100,    // 2 BIG GUY
    200,    // 3 FOX
    200,    // 4 WOFT
    200,    // 5 EAGLE
    200,    // 6 TIGER
    500,    // 7 PANTHER
    500,    // 8 FREEDOM
    500,    // 9 JUSTICE
    500,    // 10 DRAGON
    1000,   // 11 FRENZY
    1000,   // 12 PHEONIX
    1000,   // 13 ONION
    1000,   // 14 SOUL
    5000,   // 15 JUPITER
    5000,   // 16 HADES
    5000,   // 17 BLAZE
    5000,   // 18 WAR HORSE
    10000,  // 19 DESTROYER
    10000,  // 20 SAVIOR
    100,    // 21 BASIC
    100,    // 22 FAST
    100,    // 23 ARMOR
    100,    // 24 POWER
});

// The bot's start strength ("TotalScoreBot"): the sum of the four start levels.
inline constexpr auto BotStartStrength = tableOf<std::int32_t>({
    8,   // 0 T24
    8,   // 1 LITTLE
    8,   // 2 BIG GUY
    12,  // 3 FOX
    12,  // 4 WOFT
    13,  // 5 EAGLE
    14,  // 6 TIGER
    13,  // 7 PANTHER
    14,  // 8 FREEDOM
    14,  // 9 JUSTICE
    19,  // 10 DRAGON
    24,  // 11 FRENZY
    22,  // 12 PHEONIX
    33,  // 13 ONION
    23,  // 14 SOUL
    34,  // 15 JUPITER
    33,  // 16 HADES
    30,  // 17 BLAZE
    37,  // 18 WAR HORSE
    57,  // 19 DESTROYER
    45,  // 20 SAVIOR
    7,   // 21 BASIC
    11,  // 22 FAST
    10,  // 23 ARMOR
    9,   // 24 POWER
});

// The bot's maximum strength: the sum of the four maximum levels, except SAVIOR (59 against 56).
inline constexpr auto BotMaxStrength = tableOf<std::int32_t>({
    16,  // 0 T24
    16,  // 1 LITTLE
    15,  // 2 BIG GUY
    21,  // 3 FOX
    23,  // 4 WOFT
    24,  // 5 EAGLE
    23,  // 6 TIGER
    25,  // 7 PANTHER
    26,  // 8 FREEDOM
    27,  // 9 JUSTICE
    32,  // 10 DRAGON
    30,  // 11 FRENZY
    36,  // 12 PHEONIX
    43,  // 13 ONION
    36,  // 14 SOUL
    53,  // 15 JUPITER
    53,  // 16 HADES
    45,  // 17 BLAZE
    51,  // 18 WAR HORSE
    74,  // 19 DESTROYER
    59,  // 20 SAVIOR
    12,  // 21 BASIC
    17,  // 22 FAST
    16,  // 23 ARMOR
    12,  // 24 POWER
});

static_assert(TankNames.size() == TankCount);
static_assert(TankIcons.size() == TankCount);
static_assert(TankFrameFormats.size() == TankCount);
static_assert(TankClasses.size() == TankCount);
static_assert(TankClassBadges.size() == TankCount);
static_assert(TankStartHitPoint.size() == TankCount);
static_assert(TankMaxHitPoint.size() == TankCount);
static_assert(TankStartPower.size() == TankCount);
static_assert(TankMaxPower.size() == TankCount);
static_assert(TankStartShootRate.size() == TankCount);
static_assert(TankMaxShootRate.size() == TankCount);
static_assert(TankStartSpeed.size() == TankCount);
static_assert(TankMaxSpeed.size() == TankCount);
static_assert(TankPrices.size() == TankCount);
static_assert(BotRewards.size() == TankCount);
static_assert(BotStartStrength.size() == TankCount);
static_assert(BotMaxStrength.size() == TankCount);

namespace detail {

// Users pick tanks of a class by index range rather than by reading TankClasses, so the two must agree:
// C 0-2, B 3-6, A 7-10, S 11-14, SS 15-18, SSS 19-20, D 21-24.
constexpr bool tankClassesFillTheirRanges() {
    struct ClassRange {
        std::string_view tankClass;
        std::size_t first;
        std::size_t last;
    };
    constexpr ClassRange ranges[] = {{"C", 0, 2},    {"B", 3, 6},     {"A", 7, 10}, {"S", 11, 14},
                                     {"SS", 15, 18}, {"SSS", 19, 20}, {"D", 21, 24}};
    std::size_t next = 0;
    for (const ClassRange& range : ranges) {
        if (range.first != next) {
            return false;
        }
        for (std::size_t i = range.first; i <= range.last; ++i) {
            if (TankClasses[i] != range.tankClass) {
                return false;
            }
        }
        next = range.last + 1;
    }
    return next == TankCount;
}

// The bot strengths are the sums of the levels; SAVIOR's maximum strength is 59 although its maxima add up
// to 56, and the table keeps 59.
constexpr bool botStrengthsAreLevelSums() {
    constexpr std::size_t savior = 20;
    for (std::size_t i = 0; i < TankCount; ++i) {
        const std::int32_t startSum =
            TankStartHitPoint[i] + TankStartPower[i] + TankStartShootRate[i] + TankStartSpeed[i];
        const std::int32_t maxSum =
            TankMaxHitPoint[i] + TankMaxPower[i] + TankMaxShootRate[i] + TankMaxSpeed[i];
        if (BotStartStrength[i] != startSum) {
            return false;
        }
        if (BotMaxStrength[i] != (i == savior ? maxSum + 3 : maxSum)) {
            return false;
        }
    }
    return true;
}

// Every stat starts at level 1 or more and none exceeds level 30, the top of the upgrade price ladder.
constexpr bool levelsStayOnTheLadder() {
    for (std::size_t i = 0; i < TankCount; ++i) {
        const std::int32_t starts[] = {TankStartHitPoint[i], TankStartPower[i], TankStartShootRate[i],
                                       TankStartSpeed[i]};
        const std::int32_t maxima[] = {TankMaxHitPoint[i], TankMaxPower[i], TankMaxShootRate[i],
                                       TankMaxSpeed[i]};
        for (std::size_t s = 0; s < 4; ++s) {
            if (starts[s] < 1 || maxima[s] < starts[s] || maxima[s] > 30) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace detail

static_assert(detail::tankClassesFillTheirRanges());
static_assert(detail::botStrengthsAreLevelSums());
static_assert(detail::levelsStayOnTheLadder());

}  // namespace fortara
