// Headings on the play-field; the numbers are sent online and kept in saved stage states, and
// turning arithmetic (the opposite is (d + 2) mod 4) relies on them.
#pragma once

#include <cstdint>

namespace fortara {

enum class Direction : std::int32_t {
    Up = 0,     // +y
    Right = 1,  // +x
    Down = 2,
    Left = 3,
    None = 255,
};

// Up, right, down and left; None and anything else is no heading.
constexpr bool isHeading(Direction direction) {
    return static_cast<std::int32_t>(direction) >= 0 && static_cast<std::int32_t>(direction) <= 3;
}

}  // namespace fortara
