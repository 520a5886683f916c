// A bullet's kind and life; both kept by number in saved stage states.
#pragma once

#include <cstdint>

namespace fortara {

enum class BulletType : std::int32_t {
    Tank = 0,
    Boss = 1,
};

enum class BulletState : std::int32_t {
    Dead = 0,  // the level drops it at its next step
    Flying = 1,
    Exploding = 2,
};

}  // namespace fortara
