// Kinds of boss; the numbers are stored in saved stage states and name the boss tables' rows.
#pragma once

#include <cstdint>

namespace fortara {

enum class BossType : std::int32_t {
    Tank = 0,
    Factory = 1,
    Helicopter = 2,
    Train = 3,
    Marine = 4,
    // Not a boss: the kind of a boss part that neither swings nor aims.
    FixedTurret = 5,
    // The stage has no boss.
    None = 6,
};

}  // namespace fortara
