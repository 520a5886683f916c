// The life of a boss and of one of its turrets; both kept by number in saved stage states.
#pragma once

#include <cstdint>

namespace fortara {

enum class BossState : std::int32_t {
    Alive = 0,
    Dead = 1,
};

enum class HitPointState : std::int32_t {
    Alive = 0,
    Dead = 1,
};

}  // namespace fortara
