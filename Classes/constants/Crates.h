// Crate kinds: pictures, what opening yields, prices, unlock times and name keys, by CrateType.
// Only the three picture tables hold the empty slot (None); the others end at Free, and looking None up in
// them raises std::out_of_range.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "constants/ConstantMap.h"
#include "constants/CrateType.h"

namespace fortara {

// (minimum, maximum), both included.
using CrateAmountRange = std::pair<std::int32_t, std::int32_t>;

// The closed crate. An empty slot shows the free crate's picture, tinted.
inline constexpr auto CrateImages = makeConstantMap<CrateType, std::string_view>({
    {CrateType::Bronze, "crate-bronze.png"},
    {CrateType::Silver, "crate-silver.png"},
    {CrateType::Gold, "crate-gold.png"},
    {CrateType::Diamond, "crate-diamond.png"},
    {CrateType::Platinum, "crate-platinum.png"},
    {CrateType::Free, "crate-free.png"},
    {CrateType::None, "crate-free.png"},
});

// The opened crate.
inline constexpr auto CrateOpenImages = makeConstantMap<CrateType, std::string_view>({
    {CrateType::Bronze, "crate-bronze-open.png"},
    {CrateType::Silver, "crate-silver-open.png"},
    {CrateType::Gold, "crate-gold-open.png"},
    {CrateType::Diamond, "crate-diamond-open.png"},
    {CrateType::Platinum, "crate-platinum-open.png"},
    {CrateType::Free, "crate-free-open.png"},
    {CrateType::None, "crate-free-open.png"},
});

// The key of each kind. The free crate yields no key; it and the empty slot show the bronze key, tinted.
inline constexpr auto CrateKeyImages = makeConstantMap<CrateType, std::string_view>({
    {CrateType::Bronze, "key-bronze.png"},
    {CrateType::Silver, "key-silver.png"},
    {CrateType::Gold, "key-gold.png"},
    {CrateType::Diamond, "key-diamond.png"},
    {CrateType::Platinum, "key-platinum.png"},
    {CrateType::Free, "key-bronze.png"},
    {CrateType::None, "key-bronze.png"},
});

// Dollars an opening yields, drawn from (minimum, maximum) inclusive, for kinds whose coin maximum is 0. The
// free crate's maximum is ten times higher after a draw below 10 in 0..100.
inline constexpr auto CrateDollarContent = makeConstantMap<CrateType, CrateAmountRange>({
    {CrateType::Bronze, {0, 0}},
    {CrateType::Silver, {0, 0}},
    {CrateType::Gold, {0, 0}},
    {CrateType::Diamond, {140000, 174000}},
    {CrateType::Platinum, {300000, 374000}},
    {CrateType::Free, {3200, 4000}},
});

// Coins an opening yields, drawn from (minimum, maximum) inclusive; a kind yields coins when its maximum is
// at least 1.
inline constexpr auto CrateCoinContent = makeConstantMap<CrateType, CrateAmountRange>({
    {CrateType::Bronze, {4, 5}},
    {CrateType::Silver, {13, 16}},
    {CrateType::Gold, {38, 47}},
    {CrateType::Diamond, {0, 0}},
    {CrateType::Platinum, {0, 0}},
    {CrateType::Free, {0, 0}},
});

// Boosters an opening grants, all of one kind, drawn from (minimum, maximum) inclusive.
inline constexpr auto CrateBoosterContent = makeConstantMap<CrateType, CrateAmountRange>({
    {CrateType::Bronze, {0, 1}},
    {CrateType::Silver, {1, 2}},
    {CrateType::Gold, {3, 4}},
    {CrateType::Diamond, {6, 8}},
    {CrateType::Platinum, {13, 17}},
    {CrateType::Free, {0, 0}},
});

// (chance, tank class): the chance of winning a tank as a fraction (tankDropGranted), and the class the tank
// is drawn from.
inline constexpr auto CrateTankDrop = makeConstantMap<CrateType, std::pair<float, std::string_view>>({
    {CrateType::Bronze, {0.005f, "B"}},
    {CrateType::Silver, {0.004f, "A"}},
    {CrateType::Gold, {0.002f, "S"}},
    {CrateType::Diamond, {0.001f, "SS"}},
    {CrateType::Platinum, {0.001f, "SSS"}},
    {CrateType::Free, {0.0f, "B"}},
});

// Price in dollars of a crate for sale; a kind whose dollar cost is 0 is sold for coins.
inline constexpr auto CrateDollarCost = makeConstantMap<CrateType, std::uint32_t>({
    {CrateType::Bronze, 26000u},
    {CrateType::Silver, 80000u},
    {CrateType::Gold, 216000u},
    {CrateType::Diamond, 0u},
    {CrateType::Platinum, 0u},
    {CrateType::Free, 0u},
});

// Price in coins of a crate for sale.
inline constexpr auto CrateCoinCost = makeConstantMap<CrateType, std::uint32_t>({
    {CrateType::Bronze, 0u},
    {CrateType::Silver, 0u},
    {CrateType::Gold, 0u},
    {CrateType::Diamond, 200u},
    {CrateType::Platinum, 420u},
    {CrateType::Free, 0u},
});

// Coins to open a crate whose timer still runs (or one key of its kind).
inline constexpr auto CrateGetNowCost = makeConstantMap<CrateType, std::uint32_t>({
    {CrateType::Bronze, 5u},
    {CrateType::Silver, 15u},
    {CrateType::Gold, 25u},
    {CrateType::Diamond, 50u},
    {CrateType::Platinum, 100u},
    {CrateType::Free, 0u},
});

// Length of a crate's unlock timer in wall-clock seconds.
inline constexpr auto CrateUnlockSeconds = makeConstantMap<CrateType, std::uint32_t>({
    {CrateType::Bronze, 3600u},
    {CrateType::Silver, 10800u},
    {CrateType::Gold, 21600u},
    {CrateType::Diamond, 43200u},
    {CrateType::Platinum, 86400u},
    {CrateType::Free, 10800u},
});

// Text key of each kind's name.
inline constexpr auto CrateSceneKeys = makeConstantMap<CrateType, std::string_view>({
    {CrateType::Bronze, "crate_scene_bronze_crate_key"},
    {CrateType::Silver, "crate_scene_silver_crate_key"},
    {CrateType::Gold, "crate_scene_gold_crate_key"},
    {CrateType::Diamond, "crate_scene_diamond_crate_key"},
    {CrateType::Platinum, "crate_scene_platinum_crate_key"},
    {CrateType::Free, "crate_scene_free_crate_key"},
});

static_assert(CrateImages.size() == 7 && CrateImages.isInKeyOrder());
static_assert(CrateOpenImages.size() == 7 && CrateOpenImages.isInKeyOrder());
static_assert(CrateKeyImages.size() == 7 && CrateKeyImages.isInKeyOrder());
static_assert(CrateDollarContent.size() == 6 && CrateDollarContent.isInKeyOrder());
static_assert(CrateCoinContent.size() == 6 && CrateCoinContent.isInKeyOrder());
static_assert(CrateBoosterContent.size() == 6 && CrateBoosterContent.isInKeyOrder());
static_assert(CrateTankDrop.size() == 6 && CrateTankDrop.isInKeyOrder());
static_assert(CrateDollarCost.size() == 6 && CrateDollarCost.isInKeyOrder());
static_assert(CrateCoinCost.size() == 6 && CrateCoinCost.isInKeyOrder());
static_assert(CrateGetNowCost.size() == 6 && CrateGetNowCost.isInKeyOrder());
static_assert(CrateUnlockSeconds.size() == 6 && CrateUnlockSeconds.isInKeyOrder());
static_assert(CrateSceneKeys.size() == 6 && CrateSceneKeys.isInKeyOrder());

// The tank-drop test of an opening, for a draw uniform in 0..1000: granted when chance x 1000 >= draw,
// compared in single precision. In float 0.005 x 1000 rounds to exactly 5, so draws 0 to 5 win (in double
// the product falls just short of 5).
constexpr bool tankDropGranted(float chance, std::int32_t draw) {
    // Stored as a float, the product is rounded to single precision whatever precision it was computed in.
    const float scaled = chance * 1000.0f;
    return scaled >= static_cast<float>(draw);
}

}  // namespace fortara
