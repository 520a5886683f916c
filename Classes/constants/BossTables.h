// Boss tuning by kind and configuration index, boss rewards by stage, and the boss review pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "constants/BossType.h"
#include "constants/ConstantMap.h"
#include "constants/TableOf.h"

namespace fortara {

// Each boss kind comes in six strengths, one a cycle of 25 stages.
inline constexpr std::size_t BossConfigCount = 6;

// The stats of one boss kind, each vector indexed by the configuration index.
struct BossTableSet {
    // Move speed = factor x 45 points per second (bossMoveSpeed).
    std::array<float, BossConfigCount> moveFactors;
    // Seconds between volleys (the factory: between kamikaze tanks).
    std::array<std::int32_t, BossConfigCount> fireSpeeds;
    std::array<std::int32_t, BossConfigCount> bulletSpeeds;
    // 1 to 3.
    std::array<std::int32_t, BossConfigCount> bulletPowers;
    // Of each destructible part.
    std::array<std::int32_t, BossConfigCount> hitPoints;
    // Of each bullet.
    std::array<std::int32_t, BossConfigCount> damages;
    // Shots of each live part in one volley.
    std::array<std::int32_t, BossConfigCount> totalBulletsFired;
};

struct MarineBossTableSet : BossTableSet {
    // Seconds between rockets.
    std::array<std::int32_t, BossConfigCount> rocketSpeeds;
    // Dealt to each tank inside a rocket's blast.
    std::array<std::int32_t, BossConfigCount> rocketDamages;
};

// Boss rewards, by stage number; a stage not listed pays 0 (bossRewardOfStage).
// clang-format off
inline constexpr auto BossRewards = makeConstantMap<std::int32_t, std::int32_t>({
    {5, 3000},
    {10, 3300},
    {15, 3300},
    {20, 3600},
    {25, 3900},
    {30, 4200},
    {35, 4200},
    {40, 4500},
    {45, 4800},
    {50, 5100},
    {55, 5100},
    {60, 5400},
    {65, 5700},
    {70, 6000},
    {75, 6000},
    {80, 6300},
    {85, 6600},
    {90, 6900},
    {95, 6900},
    {100, 7200},
    {105, 7500},
    {110, 7800},
    {115, 7800},
    {120, 8100},
    {125, 8400},
    {130, 8400},
    {135, 8700},
    {140, 9000},
    {145, 9000},
    {150, 9300},
    {155, 9600},
    {160, 9900},
    {165, 9900},
    {170, 10200},
    {175, 10500},
    {180, 10800},
    {185, 10800},
    {190, 11100},
    {195, 11400},
    {200, 11700},
    {205, 11700},
    {210, 12000},
    {215, 12300},
    {220, 12600},
    {225, 12600},
    {230, 12900},
    {235, 13200},
    {240, 13500},
    {245, 13500},
    {250, 13800},
});
// clang-format on
static_assert(BossRewards.size() == 50);
static_assert(BossRewards.hasUniqueKeys() && BossRewards.isInKeyOrder());

// Rows are written as in the tuning sheet: one vector a line, configuration index 0 to 5 from left to right.
// tableOf makes a row of the wrong length fail to compile.

inline constexpr BossTableSet TankBossTables{
    /* moveFactors       */ tableOf<float>({0.9f, 1.0f, 1.2f, 1.2f, 1.2f, 1.2f}),
    /* fireSpeeds        */ tableOf<std::int32_t>({10, 8, 6, 4, 3, 2}),
    /* bulletSpeeds      */ tableOf<std::int32_t>({100, 100, 100, 300, 300, 300}),
    /* bulletPowers      */ tableOf<std::int32_t>({1, 1, 1, 2, 2, 3}),
    /* hitPoints         */ tableOf<std::int32_t>({30, 50, 100, 150, 200, 300}),
    /* damages           */ tableOf<std::int32_t>({1, 2, 3, 5, 5, 5}),
    /* totalBulletsFired */ tableOf<std::int32_t>({3, 3, 3, 1, 1, 1}),
};

inline constexpr BossTableSet FactoryBossTables{
    /* moveFactors       */ tableOf<float>({1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}),
    /* fireSpeeds        */ tableOf<std::int32_t>({8, 8, 6, 4, 3, 2}),
    /* bulletSpeeds      */ tableOf<std::int32_t>({100, 100, 100, 300, 300, 300}),
    /* bulletPowers      */ tableOf<std::int32_t>({1, 1, 1, 2, 2, 3}),
    /* hitPoints         */ tableOf<std::int32_t>({10, 15, 20, 25, 50, 100}),
    /* damages           */ tableOf<std::int32_t>({1, 2, 3, 4, 5, 5}),
    /* totalBulletsFired */ tableOf<std::int32_t>({1, 1, 1, 1, 1, 1}),
};

inline constexpr BossTableSet HelicopterBossTables{
    /* moveFactors       */ tableOf<float>({2.0f, 2.5f, 3.0f, 4.0f, 4.0f, 4.0f}),
    /* fireSpeeds        */ tableOf<std::int32_t>({10, 8, 6, 4, 3, 2}),
    /* bulletSpeeds      */ tableOf<std::int32_t>({100, 100, 100, 300, 300, 300}),
    /* bulletPowers      */ tableOf<std::int32_t>({1, 1, 1, 2, 2, 3}),
    /* hitPoints         */ tableOf<std::int32_t>({30, 50, 100, 150, 200, 300}),
    /* damages           */ tableOf<std::int32_t>({1, 2, 3, 5, 5, 5}),
    /* totalBulletsFired */ tableOf<std::int32_t>({3, 3, 3, 1, 1, 1}),
};

inline constexpr BossTableSet TrainBossTables{
    /* moveFactors       */ tableOf<float>({0.9f, 1.0f, 1.2f, 1.5f, 1.8f, 2.0f}),
    /* fireSpeeds        */ tableOf<std::int32_t>({3, 3, 3, 2, 2, 2}),
    /* bulletSpeeds      */ tableOf<std::int32_t>({50, 50, 50, 100, 100, 100}),
    /* bulletPowers      */ tableOf<std::int32_t>({1, 1, 1, 2, 2, 3}),
    /* hitPoints         */ tableOf<std::int32_t>({10, 15, 20, 25, 50, 100}),
    /* damages           */ tableOf<std::int32_t>({1, 2, 3, 5, 5, 5}),
    /* totalBulletsFired */ tableOf<std::int32_t>({3, 3, 3, 1, 1, 1}),
};

inline constexpr MarineBossTableSet MarineBossTables{
    {
        /* moveFactors       */ tableOf<float>({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}),
        /* fireSpeeds        */ tableOf<std::int32_t>({10, 8, 6, 5, 5, 5}),
        /* bulletSpeeds      */ tableOf<std::int32_t>({100, 100, 100, 300, 300, 300}),
        /* bulletPowers      */ tableOf<std::int32_t>({1, 1, 1, 2, 2, 2}),
        /* hitPoints         */ tableOf<std::int32_t>({10, 15, 20, 25, 50, 100}),
        /* damages           */ tableOf<std::int32_t>({1, 2, 3, 5, 5, 5}),
        /* totalBulletsFired */ tableOf<std::int32_t>({1, 1, 1, 1, 1, 1}),
    },
    /* rocketSpeeds  */ tableOf<std::int32_t>({5, 5, 5, 4, 4, 4}),
    /* rocketDamages */ tableOf<std::int32_t>({2, 3, 5, 8, 10, 12}),
};

// Review picture of each boss kind, indexed by BossType 0 to 4. Defined after the military ranks in the
// module's order; the order has no effect because every table is a constant expression.
inline constexpr auto BossReviewImages = tableOf<std::string_view>({
    "review-boss-tank.png",
    "review-boss-factory.png",
    "review-boss-helicopter.png",
    "review-boss-train.png",
    "review-boss-marine.png",
});
static_assert(BossReviewImages.size() == static_cast<std::size_t>(BossType::Marine) + 1);

// The boss of a stage: its kind and configuration index, or BossType::None.
struct StageBoss {
    BossType type = BossType::None;
    // Meaningful only when type is not None.
    std::int32_t configIndex = 0;

    constexpr bool operator==(const StageBoss& o) const {
        return type == o.type && configIndex == o.configIndex;
    }
};

// Stages that are multiples of 5 up to 150 have a boss; the kind cycles every 25 stages and the index counts
// the cycles. The five tests run in order and the first that holds decides, with truncating division.
constexpr StageBoss bossOfStage(std::int32_t stage) {
    if (stage > 150 || stage % 5 != 0) {
        return {};
    }
    constexpr BossType kinds[] = {BossType::Tank, BossType::Factory, BossType::Helicopter, BossType::Train,
                                  BossType::Marine};
    for (std::int32_t k = 0; k < 5; ++k) {
        const std::int32_t offset = 5 * (k + 1);
        if ((stage - offset) % 25 == 0) {
            return {kinds[k], (stage - offset) / 25};
        }
    }
    return {};
}

// The boss's move speed in points per second: the single-precision product of the factor and 45, truncated
// toward zero (0.9 gives 40, 1.8 gives 81).
constexpr std::int32_t bossMoveSpeed(float moveFactor) {
    const float speed = moveFactor * 45.0f;
    return static_cast<std::int32_t>(speed);
}

// The reward for killing the boss of a stage; 0 for a stage the table lacks.
constexpr std::int32_t bossRewardOfStage(std::int32_t stage) {
    const auto entry = BossRewards.find(stage);
    return entry != BossRewards.end() ? entry->second : 0;
}

}  // namespace fortara
