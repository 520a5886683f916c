// The kind of tile in one map cell, as movement and bullets see it; stored by number in hit
// reports, so the values are fixed.
#pragma once

#include <cstdint>

namespace fortara {

enum class TileType : std::int32_t {
    Empty = 0,
    Brick = 1,
    Steel = 2,
    Water = 3,
    Cover = 4,
    // Ice ground, or cover standing over ice.
    Ice = 5,
    // The second destructible wall ("Terrain-1-a").
    SecondWall = 6,
};

}  // namespace fortara
