// The drawing recipe of one frame, as a manifest gives it: shapes in points, origin at the
// frame's top-left corner, y down.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sheets {

// Straight (not premultiplied) RGBA, 0 to 1.
struct Colour {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
};

// A flat colour, or a linear gradient across the shape's bounding box.
struct Paint {
    enum class Kind { None, Flat, Down, Right };
    Kind kind = Kind::None;
    Colour from;
    Colour to;
};

struct Point {
    float x = 0.f, y = 0.f;
};

struct Shape {
    enum class Kind { Rect, Ellipse, Polygon, Line, Text };
    Kind kind = Kind::Rect;
    // Rect: x, y, width, height. Ellipse: centre x, centre y, radius x, radius y.
    std::array<float, 4> box{};
    float radius = 0.f;          // rounded corners of a rect
    std::vector<Point> points;   // polygon corners; a line's two ends
    std::string text;            // UTF-8
    std::string font;            // a font of the fonts folder, without ".ttf"
    float textSize = 0.f;        // points, the font's pixel size at one pixel a point
    Paint fill;
    Colour outline;
    float lineWidth = 0.f;       // outline (inside the edge) or line width, points
    float turn = 0.f;            // degrees clockwise about the frame's centre
    bool spin = false;           // turned by the copy's step in a numbered set
};

struct Frame {
    std::string name;
    int width = 0;   // points
    int height = 0;
    bool mirror = false;  // drawn flipped left to right
    int quarterTurns = 0; // the drawn pixels turned clockwise by 90 degrees this many times (square frames)
    std::vector<Shape> shapes;
};

// One manifest: a sprite sheet, or loose pictures written one file each.
struct Manifest {
    std::string sheet;  // empty for pictures
    std::vector<Frame> frames;
    // The frames the tool's battlefield art draws for this sheet (or for the named pictures)
    // come after the manifest's own.
    bool battlefieldArt = false;
};

}  // namespace sheets
