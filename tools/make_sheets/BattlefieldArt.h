// The battlefield's pictures, drawn in code: the tanks of the catalogue and of the online
// players, bullets, pickups, the base, explosions, the shield, the bosses, the on-screen
// controls and the ground backgrounds. The one table of frame sizes lives here: the sizes are
// gameplay geometry (content sizes and bounding boxes drive every collision rule), so every
// drawing reads its size from the table and nothing else sets one.
#pragma once

#include <string>
#include <vector>

#include "Recipe.h"

namespace sheets {

class BattlefieldArt {
public:
    // One kind of picture: where it goes, its size in points, and what draws its frames.
    struct Family {
        const char* what;
        const char* sheet;  // empty for loose pictures (the backgrounds)
        int width;          // points
        int height;
        void (*draw)(const Family& family, int first, int last, std::vector<Frame>& out);
        int first = 0;      // a range the drawing takes (the catalogue tanks of a sheet)
        int last = 0;
    };

    // Every family, in the table's order.
    static const std::vector<Family>& families();

    // Adds the art's frames to a manifest that asks for them: every frame of its sheet, or the
    // named pictures. False with the reason when the art draws nothing for the sheet or does not
    // draw a named picture.
    static bool complete(Manifest& manifest, std::string& error);
};

}  // namespace sheets
