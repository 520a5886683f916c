// The shop's fixed goods: booster packs and dollar packs bought with coins, and the coin tab's pictures.
// The coin prices belong to the wallet's catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "constants/TableOf.h"

namespace fortara {

inline constexpr std::size_t BonusPackCount = 4;
inline constexpr std::size_t DollarPackCount = 4;

// Wallet item id of each booster pack. Packs 0 to 2 grant 20 timers, grenades or helmets; pack 3 grants
// 20 of each.
inline constexpr auto BonusPackIds = tableOf<std::string_view>({
    "bonus_pack_1_id",
    "bonus_pack_2_id",
    "bonus_pack_3_id",
    "bonus_pack_4_id",
});

// Picture shown when a booster pack is bought.
inline constexpr auto BonusPackIcons = tableOf<std::string_view>({
    "shop-icon-bonus-0.png",
    "shop-icon-bonus-1.png",
    "shop-icon-bonus-2.png",
    "shop-icon-bonus-3.png",
});

// Wallet item id of each dollar pack.
inline constexpr auto DollarPackIds = tableOf<std::string_view>({
    "dollar_pack_1_id",
    "dollar_pack_2_id",
    "dollar_pack_3_id",
    "dollar_pack_4_id",
});

// Dollars each dollar pack grants.
inline constexpr auto DollarPackAmounts = tableOf<std::int32_t>({
    50000,
    100000,
    500000,
    2000000,
});

// Picture shown when a dollar pack is bought; entry 0 also heads the doubled-reward message.
inline constexpr auto DollarPackIcons = tableOf<std::string_view>({
    "shop-icon-dollar-1.png",
    "shop-icon-dollar-2.png",
    "shop-icon-dollar-3.png",
    "shop-icon-dollar-4.png",
});

// Entry 0 is the coin picture of the coin tab's success message; 1 to 5 the coin tab's item pictures.
inline constexpr auto CoinPackIcons = tableOf<std::string_view>({
    "coin-2.png",
    "shop-icon-coin-1.png",
    "shop-icon-coin-2.png",
    "shop-icon-coin-3.png",
    "shop-icon-coin-4.png",
    "shop-icon-coin-5.png",
});

static_assert(BonusPackIds.size() == BonusPackCount);
static_assert(BonusPackIcons.size() == BonusPackCount);
static_assert(DollarPackIds.size() == DollarPackCount);
static_assert(DollarPackAmounts.size() == DollarPackCount);
static_assert(DollarPackIcons.size() == DollarPackCount);
static_assert(CoinPackIcons.size() == 6);

}  // namespace fortara
