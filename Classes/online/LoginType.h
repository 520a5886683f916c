// How the player logs in to the game zone.
#pragma once

#include <cstdint>

namespace fortara {

enum class LoginType : std::int32_t {
    Guest = 0,
    // With the social network's session token; every caller in the game logs in this way.
    Facebook = 1,
};

}  // namespace fortara
