// The two player colours: tank picture, online frame letter, label colour and name key, by colour index.
#pragma once

#include <cstddef>
#include <string_view>

#include "constants/TableOf.h"
#include "engine/base/Color.h"

namespace fortara {

// Colour index 0 or 1: the saved player colour offline, the player slot online.
inline constexpr std::size_t PlayerColorCount = 2;

// Tank picture of each player colour.
inline constexpr auto PlayerTankSprites = tableOf<std::string_view>({
    "tank-gp01_1.png",
    "tank-yp01_1.png",
});

// Letter of each player colour in the online tank frame names ("tank-%sp%d%d.png").
inline constexpr auto PlayerColorLetters = tableOf<std::string_view>({
    "g",
    "y",
});

// Colour of each player colour's label.
inline constexpr auto PlayerColors = tableOf<engine::Color3B>({
    engine::Color3B(255, 0, 0),
    engine::Color3B(255, 255, 0),
});

// Translation key of each player colour's name.
inline constexpr auto PlayerColorKeys = tableOf<std::string_view>({
    "setting_red_key",
    "setting_yellow_key",
});

static_assert(PlayerTankSprites.size() == PlayerColorCount);
static_assert(PlayerColorLetters.size() == PlayerColorCount);
static_assert(PlayerColors.size() == PlayerColorCount);
static_assert(PlayerColorKeys.size() == PlayerColorCount);

}  // namespace fortara
