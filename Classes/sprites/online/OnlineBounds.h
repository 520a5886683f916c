// The largest figures of the tank and boss tables that a partner's message may carry, and the
// limits of the runs it may describe. Engine thread only.
#pragma once

#include <algorithm>
#include <cstdint>

#include "constants/BossTables.h"
#include "constants/TankCatalogue.h"
#include "sprites/tanks/Tank.h"

namespace fortara {
namespace online_bounds {

// Over every boss kind and configuration.
template <typename Pick>
std::int32_t largestOfBosses(Pick pick) {
    std::int32_t most = 0;
    for (const BossTableSet* set : {&TankBossTables, &FactoryBossTables, &HelicopterBossTables, &TrainBossTables,
                                    static_cast<const BossTableSet*>(&MarineBossTables)}) {
        most = std::max(most, pick(*set));
    }
    return most;
}

inline std::int32_t largestBossDamage() {
    return largestOfBosses([](const BossTableSet& set) { return *std::max_element(set.damages.begin(), set.damages.end()); });
}
inline std::int32_t largestBossBulletSpeed() {
    return largestOfBosses(
        [](const BossTableSet& set) { return *std::max_element(set.bulletSpeeds.begin(), set.bulletSpeeds.end()); });
}
inline std::int32_t largestBossMoveSpeed() {
    return largestOfBosses([](const BossTableSet& set) {
        std::int32_t most = 0;
        for (float factor : set.moveFactors) {
            most = std::max(most, bossMoveSpeed(factor));
        }
        return most;
    });
}
// The largest damage a tank's bullet carries: a player's fire power.
inline float largestTankDamage() {
    return static_cast<float>(*std::max_element(TankMaxPower.begin(), TankMaxPower.end()));
}

// A leg of a boss's back and forth, or of a kamikaze tank's run, lasts at most this long (s).
constexpr float kLongestLegSeconds = 60.f;
// A boss's point may lie off the field by this much, half the field: the helicopter comes in
// from beyond an edge by half its size and a margin more.
constexpr float kBossReach = 208.f;
// A kamikaze tank moves at most a tank's edge per step.
constexpr float kLongestKamikazeStep = Tank::kTankSize;

}  // namespace online_bounds
}  // namespace fortara
