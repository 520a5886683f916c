// Whose a tank or bullet is; copied from a tank to its bullets, sent online with every hit.
#pragma once

#include <cstdint>

namespace fortara {

enum class Side : std::int32_t {
    Player = 0,
    Enemy = 1,
    Boss = 2,
    Kamikaze = 3,
};

}  // namespace fortara
