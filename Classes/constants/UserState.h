// An online player's presence, as the game server reports it.
#pragma once

#include <cstdint>

namespace fortara {

enum class UserState : std::int32_t {
    Offline = 0,
    // Idle in the lobby.
    Idle = 1,
    // Playing a match.
    Online = 2,
};

}  // namespace fortara
