// The seven boosters a player can buy or win and take into a stage, by booster index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "constants/BonusType.h"
#include "constants/TableOf.h"

namespace fortara {

inline constexpr std::size_t BoosterCount = 7;

// Wallet item id of each booster.
inline constexpr auto BonusItemIds = tableOf<std::string_view>({
    "bonus_helmet_id_key",
    "bonus_shovel_id_key",
    "bonus_tank_id_key",
    "bonus_timer_id_key",
    "bonus_ship_id_key",
    "bonus_small_id_key",
    "bonus_grenade_id_key",
});

// Bonus kind each booster gives; it does not follow the booster index.
inline constexpr auto BonusItemTypes = tableOf<BonusType>({
    BonusType::Helmet,
    BonusType::Shovel,
    BonusType::Tank,
    BonusType::Timer,
    BonusType::Ship,
    BonusType::Small,
    BonusType::Grenade,
});

// Picture of each booster; the booster item shows "big-" and this name.
inline constexpr auto BonusItemImages = tableOf<std::string_view>({
    "bonus-helmet.png",
    "bonus-shovel.png",
    "bonus-tank.png",
    "bonus-timer.png",
    "bonus-ship.png",
    "bonus-small.png",
    "bonus-grenade.png",
});

// The booster indices in order; readers shuffle a copy to pick boosters at random.
inline constexpr auto BonusItemIndices = tableOf<std::int32_t>({
    0,
    1,
    2,
    3,
    4,
    5,
    6,
});

static_assert(BonusItemIds.size() == BoosterCount);
static_assert(BonusItemTypes.size() == BoosterCount);
static_assert(BonusItemImages.size() == BoosterCount);
static_assert(BonusItemIndices.size() == BoosterCount);

}  // namespace fortara
