// The four stats of a player tank that the player raises with dollars, numbered as the upgrade
// buttons' tags (80 + the stat) and the owned-tank table's readers count them.
#pragma once

#include <cstdint>

namespace fortara {

enum class UpgradeType : std::int32_t {
    HitPoint = 0,
    Power = 1,
    ShootRate = 2,
    Speed = 3,
};

inline constexpr std::int32_t UpgradeTypeCount = 4;

}  // namespace fortara
