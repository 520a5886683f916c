// What the tank collection is opened for. The numbers are the openers' own: the profile views,
// the stage map and the result scene pick the tank to play, the upgrade dialog a tank to upgrade.
#pragma once

#include <cstdint>

namespace fortara {

enum class ModeCollection : std::int32_t {
    // Browse only: locked tanks are disabled, taps do nothing, no select part.
    View = 0,
    // Pick the tank to play: only owned tanks can be framed.
    PickToPlay = 1,
    // Pick a tank to upgrade: locked tanks are darkened but can be framed too.
    PickToUpgrade = 2,
};

}  // namespace fortara
