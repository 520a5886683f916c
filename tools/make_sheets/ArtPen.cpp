/*
 * Turns chained calls into the list of shapes of one frame. Each drawing call fills in a Shape,
 * appends it to the shared frame_ and returns the pen; the simpler calls, such as ring and line,
 * pass through a more general one. Colour texts are resolved during the call, so a bad name ends
 * the tool before the frame is finished. Because turned changes only the newest shape, it has to
 * follow directly after the call that drew it.
 */
#include "ArtPen.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ManifestReader.h"

namespace sheets {

namespace {

// Blocks of the small font, three wide and five high, one text row a glyph row.
struct Glyph {
    char c;
    // Every row needs three characters, since blockText reads columns 0 to 2 without checking the
    // length; '#' is a filled block.
    const char* rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'$', {".##", "##.", ".#.", ".##", "##."}}, {'+', {"...", ".#.", "###", ".#.", "..."}},
};

// Returns null for a character without a glyph, which the caller must test for.
const Glyph* glyphOf(char c) {
    for (const Glyph& g : kGlyphs) {
        if (g.c == c) {
            return &g;
        }
    }
    return nullptr;
}

// Both ends get the same colour, so either one can be read.
Paint flat(const Colour& c) {
    Paint p;
    p.kind = Paint::Kind::Flat;
    p.from = p.to = c;
    return p;
}

}  // namespace

ArtPen::ArtPen(std::string name, int width, int height) {
    frame_.name = std::move(name);
    frame_.width = width;
    frame_.height = height;
}

// Does not return on an unknown colour, so callers have no failure to check. Those for which an
// empty text means "none" must test for it before calling.
Colour ArtPen::colour(const std::string& text) {
    Colour out;
    if (!ManifestReader::colourOf(text, out)) {
        std::fprintf(stderr, "make_sheets: the battlefield art names an unknown colour \"%s\"\n", text.c_str());
        std::exit(1);
    }
    return out;
}

// Multiplies the alpha the colour already has: 0.5 in the text and an opacity of 0.5 give 0.25.
Colour ArtPen::faded(const std::string& text, float opacity) {
    Colour c = colour(text);
    c.a *= opacity;
    return c;
}

Paint ArtPen::down(const std::string& from, const std::string& to) {
    Paint p;
    p.kind = Paint::Kind::Down;
    p.from = colour(from);
    p.to = colour(to);
    return p;
}

// Takes both resolved colours from down and changes only the direction, so from is the left end.
Paint ArtPen::right(const std::string& from, const std::string& to) {
    Paint p = down(from, to);
    p.kind = Paint::Kind::Right;
    return p;
}

// With an empty outline the width is ignored and the shape keeps its default line settings.
ArtPen& ArtPen::rectPaint(float x, float y, float w, float h, const Paint& fill, const std::string& outline,
                          float width, float radius) {
    Shape s;
    s.kind = Shape::Kind::Rect;
    s.box = {x, y, w, h};
    s.radius = radius;
    s.fill = fill;
    if (!outline.empty()) {
        s.outline = colour(outline);
        s.lineWidth = width;
    }
    frame_.shapes.push_back(s);
    return *this;
}

// An empty fill hands on a Paint as constructed, without looking up any colour.
ArtPen& ArtPen::rect(float x, float y, float w, float h, const std::string& fill, const std::string& outline,
                     float width, float radius) {
    Paint p;
    if (!fill.empty()) {
        p = flat(colour(fill));
    }
    return rectPaint(x, y, w, h, p, outline, width, radius);
}

// Here box holds the centre and the two radii, not a corner and a size as for a rectangle.
ArtPen& ArtPen::ellipse(float cx, float cy, float rx, float ry, const std::string& fill, const std::string& outline,
                        float width) {
    Shape s;
    s.kind = Shape::Kind::Ellipse;
    s.box = {cx, cy, rx, ry};
    if (!fill.empty()) {
        s.fill = flat(colour(fill));
    }
    if (!outline.empty()) {
        s.outline = colour(outline);
        s.lineWidth = width;
    }
    frame_.shapes.push_back(s);
    return *this;
}

// For a colour that is already worked out, such as one from faded, which has no text form to pass
// to ellipse.
ArtPen& ArtPen::ellipseColour(float cx, float cy, float rx, float ry, const Colour& fill) {
    Shape s;
    s.kind = Shape::Kind::Ellipse;
    s.box = {cx, cy, rx, ry};
    s.fill = flat(fill);
    frame_.shapes.push_back(s);
    return *this;
}

ArtPen& ArtPen::ring(float cx, float cy, float r, const std::string& c, float width) {
    return ellipse(cx, cy, r, r, "", c, width);
}

ArtPen& ArtPen::polygon(const std::vector<Point>& corners, const std::string& fill, const std::string& outline,
                        float width) {
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.points = corners;
    if (!fill.empty()) {
        s.fill = flat(colour(fill));
    }
    if (!outline.empty()) {
        s.outline = colour(outline);
        s.lineWidth = width;
    }
    frame_.shapes.push_back(s);
    return *this;
}

ArtPen& ArtPen::polygonColour(const std::vector<Point>& corners, const Colour& fill) {
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.points = corners;
    s.fill = flat(fill);
    frame_.shapes.push_back(s);
    return *this;
}

ArtPen& ArtPen::line(Point a, Point b, const std::string& c, float width) {
    return lineColour(a, b, colour(c), width);
}

// A line's colour goes into fill, not outline, while its thickness is in lineWidth.
ArtPen& ArtPen::lineColour(Point a, Point b, const Colour& c, float width) {
    Shape s;
    s.kind = Shape::Kind::Line;
    s.points = {a, b};
    s.fill = flat(c);
    s.lineWidth = width;
    frame_.shapes.push_back(s);
    return *this;
}

// Unlike the other shapes, text needs a fill: an empty one is not skipped but looked up as a
// colour. Only the centre is stored in box, with a zero size.
ArtPen& ArtPen::text(const std::string& text, float cx, float cy, float size, const std::string& fill,
                     const std::string& outline, float width, const std::string& font) {
    Shape s;
    s.kind = Shape::Kind::Text;
    s.text = text;
    s.box = {cx, cy, 0.f, 0.f};
    s.textSize = size;
    s.font = font;
    s.fill = flat(colour(fill));
    if (!outline.empty()) {
        s.outline = colour(outline);
        s.lineWidth = width;
    }
    frame_.shapes.push_back(s);
    return *this;
}

ArtPen& ArtPen::blockText(const std::string& text, float cx, float cy, float cellWidth, float cellHeight,
                          const std::string& fill) {
    // Three blocks a glyph and one block between glyphs.
    const float total = (static_cast<float>(text.size()) * 4.f - 1.f) * cellWidth;
    // Three characters take 3 * 4 - 1 = 11 cells, so with cells 2 wide the text is 22 wide and
    // starts 11 left of cx. An empty text draws nothing, as the loop never runs.
    float left = cx - total / 2.f;
    const float top = cy - 2.5f * cellHeight;
    for (char c : text) {
        if (const Glyph* g = glyphOf(c)) {
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    // Each filled block becomes a rectangle of its own, so turned after blockText
                    // would turn just the last block.
                    if (g->rows[row][col] == '#') {
                        rect(left + static_cast<float>(col) * cellWidth, top + static_cast<float>(row) * cellHeight,
                             cellWidth, cellHeight, fill);
                    }
                }
            }
        }
        // Also runs for a character without a glyph, which therefore leaves a gap as wide as a
        // glyph.
        left += 4.f * cellWidth;
    }
    return *this;
}

// Sets the angle rather than adding to it, so a second call replaces the first; with no shapes yet
// it does nothing.
ArtPen& ArtPen::turned(float degrees) {
    if (!frame_.shapes.empty()) {
        frame_.shapes.back().turn = degrees;
    }
    return *this;
}

// Belongs to the whole frame, so it may be called at any point in the chain.
ArtPen& ArtPen::quarterTurns(int turns) {
    frame_.quarterTurns = turns;
    return *this;
}

}  // namespace sheets
