// Reads a sheet manifest (JSON). A manifest is
//
//   {"sheet": "ui-sheet", "frames": [FRAME, ...]}     a sprite sheet, or
//   {"pictures": [FRAME, ...]}                        loose pictures, one file each
//
// with "art": "battlefield" optional: the tool's battlefield art (BattlefieldArt.h) then adds
// every frame it draws for the sheet, or draws the pictures, which are listed by name only
// ({"name": "auto/background.jpg"}). A picture's name is a ".png" or ".jpg" file, in at most
// one plain folder.
//
// FRAME: {"name": "coin-2.png", "size": [w, h], "draw": [SHAPE, ...]} with optional "mirror":
// true; a numbered set {"name": "loading-{i}.png", "count": 12, "turn": 30, ...} makes copies
// 0 to count - 1, the shapes marked "spin": true turned by i * turn degrees.
//
// SHAPE is one recipe with its options (all measures in points):
//   {"rect": [x, y, w, h], "radius": r}         {"ellipse": [cx, cy, rx, ry]}
//   {"polygon": [[x, y], ...]}                   {"line": [[x1, y1], [x2, y2]]}
//   {"text": "GO", "at": [cx, cy], "size": s, "font": "Press Start"}
// and any of "fill" (a colour, or {"down": [c1, c2]} / {"right": [c1, c2]}), "outline" (a
// colour), "width" (outline or line width), "turn" (degrees clockwise about the frame's centre),
// "spin". A colour is a palette name or "#rrggbb" / "#rrggbbaa".
//
// Anything else (an unknown recipe or option, a bad colour, a frame with no size, a shape
// outside its frame) is refused with the reason.
#pragma once

#include <string>

#include "Recipe.h"

namespace sheets {

class ManifestReader {
public:
    // False with the reason (naming the frame) when the text is not a valid manifest.
    static bool read(const std::string& text, Manifest& out, std::string& error);
    // The colour of a palette name or hex text; false when it is neither.
    static bool colourOf(const std::string& text, Colour& out);
};

}  // namespace sheets
