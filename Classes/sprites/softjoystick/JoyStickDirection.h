// The four arrows of a stick's skin, by the slot they are set in.
#pragma once

#include <cstdint>

namespace softjoystick {

enum class JoyStickDirection : std::int32_t {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
};

// How many arrow slots a skin has.
constexpr int kDirectionCount = 4;

}  // namespace softjoystick
