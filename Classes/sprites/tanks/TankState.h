// The life of a tank on the play-field: created, spawning, alive, exploding, then dead (the
// level drops it). Kept by number in saved stage states.
#pragma once

#include <cstdint>

namespace fortara {

enum class TankState : std::int32_t {
    NotSpawned = 0,
    Spawning = 1,
    Dead = 2,
    Alive = 3,
    Exploding = 4,
};

}  // namespace fortara
