// The daily tank offers: a percentage off one tank of each class above C.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "constants/TableOf.h"

namespace fortara {

inline constexpr std::size_t DailyTankOfferCount = 5;

// Lowest and highest tank index of each offer, both included; the class ranges B, A, S, SS and SSS.
inline constexpr auto DailyTankPackRanges = tableOf<std::pair<std::int32_t, std::int32_t>>({
    {3, 6},
    {7, 10},
    {11, 14},
    {15, 18},
    {19, 20},
});

// Percentage off of each offer.
inline constexpr auto DailyTankPackDiscounts = tableOf<std::int32_t>({
    20,
    30,
    50,
    70,
    80,
});

static_assert(DailyTankPackRanges.size() == DailyTankOfferCount);
static_assert(DailyTankPackDiscounts.size() == DailyTankOfferCount);

// An offer's price in coins: the price less price x percentage / 100, the fraction dropped.
constexpr std::int32_t discountedTankPrice(std::int32_t price, std::int32_t percentOff) {
    return price - price * percentOff / 100;
}

}  // namespace fortara
