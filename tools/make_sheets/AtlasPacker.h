// Places frames on one atlas: shelves filled tallest first, the atlas the smallest square or
// double-wide power of two that holds them all, up to a largest side.
#pragma once

#include <string>
#include <vector>

namespace sheets {

class AtlasPacker {
public:
    // Every mobile GPU the game runs on takes textures of this side; larger ones fail on some.
    static constexpr int kMaxSide = 4096;
    // Transparent pixels between frames, so smoothed sampling never bleeds a neighbour in.
    static constexpr int kPadding = 2;

    struct Placed {
        int x = 0, y = 0;  // pixels, from the atlas's top-left corner
    };

    // Places frames of the given pixel sizes; false with the reason (naming the frame that does
    // not fit) when they cannot all go on one atlas of at most kMaxSide a side.
    static bool pack(const std::vector<std::string>& names, const std::vector<std::pair<int, int>>& sizes,
                     std::vector<Placed>& placed, int& atlasWidth, int& atlasHeight, std::string& error);
};

}  // namespace sheets
