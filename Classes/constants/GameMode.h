// What kind of game a battle is; the numbers travel in the online game settings.
#pragma once

#include <cstdint>

namespace fortara {

enum class GameMode : std::int32_t {
    // A stage preview, nothing is played.
    None = 0,
    Campaign = 1,
    InstantApp = 2,
    // Online co-op with a friend.
    Companion = 3,
    // Online duel.
    PvP = 4,
};

// Companion and PvP are played through the game server.
constexpr bool isOnlineMode(GameMode mode) {
    return mode == GameMode::Companion || mode == GameMode::PvP;
}

}  // namespace fortara
