// A stage's difficulty; the numbers are saved and travel in the online game settings.
#pragma once

#include <cstdint>

namespace fortara {

enum class Difficulty : std::int32_t {
    Easy = 0,
    Medium = 1,
    Hard = 2,
};

}  // namespace fortara
