// Kinds of bonus pickup on the battlefield; the numbers are stored in saved stage states and sent online.
#pragma once

#include <cstdint>

namespace fortara {

enum class BonusType : std::int32_t {
    Grenade = 0,
    Helmet = 1,
    Shovel = 2,
    Tank = 3,
    Timer = 4,
    Ship = 5,
    Money500 = 6,
    Money1000 = 7,
    Money2000 = 8,
    Money3000 = 9,
    Small = 10,
};

}  // namespace fortara
