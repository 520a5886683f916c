// Builds a frame's recipe in code, as a manifest would give it: shapes in points, origin at the
// frame's top-left corner, y down, each call adding one shape on top of the previous ones.
// Colours are palette names or "#rrggbb[aa]" as in the manifests.
#pragma once

#include <string>
#include <vector>

#include "Recipe.h"

namespace sheets {

class ArtPen {
public:
    ArtPen(std::string name, int width, int height);

    // The colour of a palette name or hex text; a misspelt colour is a fault of the art, so it
    // ends the tool with the name.
    static Colour colour(const std::string& text);
    // The colour with its alpha scaled by `opacity` (0 to 1).
    static Colour faded(const std::string& text, float opacity);

    // shapes (an empty outline colour draws none)

    ArtPen& rect(float x, float y, float w, float h, const std::string& fill, const std::string& outline = "",
                 float width = 0.f, float radius = 0.f);
    ArtPen& rectPaint(float x, float y, float w, float h, const Paint& fill, const std::string& outline = "",
                      float width = 0.f, float radius = 0.f);
    ArtPen& ellipse(float cx, float cy, float rx, float ry, const std::string& fill, const std::string& outline = "",
                    float width = 0.f);
    ArtPen& ellipseColour(float cx, float cy, float rx, float ry, const Colour& fill);
    ArtPen& ring(float cx, float cy, float r, const std::string& colour, float width);
    ArtPen& polygon(const std::vector<Point>& corners, const std::string& fill, const std::string& outline = "",
                    float width = 0.f);
    ArtPen& polygonColour(const std::vector<Point>& corners, const Colour& fill);
    ArtPen& line(Point a, Point b, const std::string& colour, float width);
    ArtPen& lineColour(Point a, Point b, const Colour& colour, float width);
    ArtPen& text(const std::string& text, float cx, float cy, float size, const std::string& fill,
                 const std::string& outline, float width, const std::string& font = "Press Start");
    // Digits, "$" and "+" of a small block font, `cell` points a block, centred on (cx, cy): the
    // icons stay sharp at every resolution, which a font's hinting at 16 points does not promise.
    ArtPen& blockText(const std::string& text, float cx, float cy, float cellWidth, float cellHeight,
                      const std::string& fill);
    // The last shape turned by degrees clockwise about the frame's centre.
    ArtPen& turned(float degrees);

    ArtPen& quarterTurns(int turns);
    Frame frame() const { return frame_; }

    // A paint from two colours, top to bottom or left to right.
    static Paint down(const std::string& from, const std::string& to);
    static Paint right(const std::string& from, const std::string& to);

private:
    Frame frame_;
};

}  // namespace sheets
