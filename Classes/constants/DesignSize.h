// The size in points the screens are laid out for; the configuration reports it as the design resolution.
#pragma once

#include "engine/base/Geometry.h"

namespace fortara {

// Fixed-height policy: 320 points high, 480 wide on a 3:2 screen.
inline constexpr engine::Size DesignSize{480.0f, 320.0f};

}  // namespace fortara
