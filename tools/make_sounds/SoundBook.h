// The game's sound effects and music tracks: each file name with the recipe that makes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace sounds {

struct SoundRecipe {
    std::string file;  // under "sounds/"; the extension picks the format
    bool music;        // music tracks loop: they start and end at rest, on a bar line
    std::function<std::vector<float>()> make;
};

class SoundBook {
public:
    // Effects first, then music, each in the order of the game's tables.
    static const std::vector<SoundRecipe>& recipes();
};

}  // namespace sounds
