// The on-screen controller the player chose (saved item 19); the number is what is saved.
#pragma once

#include <cstdint>

namespace fortara {

enum class Controller : std::int32_t {
    // The pad jumps to where the thumb lands.
    Joystick = 0,
    // A fixed direction pad; every number but 0 counts as it when the controls are built.
    DPad = 1,
};

}  // namespace fortara
