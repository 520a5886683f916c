/*
 * Turns a frame's shapes into pixels. Shapes are painted in list order: for most kinds the signed
 * distance from a pixel's centre to the shape's edge becomes a coverage, while text takes its
 * coverage from the font's glyphs, and both end in the same blend. Mirroring and then quarter
 * turns are applied afterwards to the finished pixels. Colours are stored multiplied by their
 * alpha and leave that way as 8-bit RGBA, rows from the top. Drawing does not clear the canvas
 * first, so a second frame would be painted over the first and mirrored or turned together with
 * it.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/FontFace.h"

namespace sheets {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

float length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Signed distance in points (negative inside) from a point to the shape, before any turn.
float distanceTo(const Shape& s, float px, float py) {
    switch (s.kind) {
        case Shape::Kind::Rect: {
            const float hx = s.box[2] / 2.f, hy = s.box[3] / 2.f;
            // The radius is capped at half the shorter side: a radius of 3 on a box 4 points high
            // becomes 2.
            const float r = std::min({s.radius, hx, hy});
            // How far the point lies beyond a core box shrunk by the radius. Outside a corner both
            // parts are positive and give a rounded distance; inside, the larger negative one
            // counts. At the centre of a 10 by 6 box without rounding they are -5 and -3, so the
            // result is -3.
            const float qx = std::fabs(px - (s.box[0] + hx)) - hx + r;
            const float qy = std::fabs(py - (s.box[1] + hy)) - hy + r;
            return length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
        }
        case Shape::Kind::Ellipse: {
            // The usual first-order estimate: exact on circles, close enough on art ellipses.
            const float x = (px - s.box[0]) / s.box[2], y = (py - s.box[1]) / s.box[3];
            const float k0 = length(x, y);
            const float k1 = length(x / s.box[2], y / s.box[3]);
            // On a circle of radius r this reduces to distance minus r. At the very centre both
            // lengths are 0, so the smaller radius is returned instead of dividing by zero.
            // Neither radius may be 0.
            return k1 == 0.f ? -std::min(s.box[2], s.box[3]) : k0 * (k0 - 1.f) / k1;
        }
        case Shape::Kind::Polygon: {
            const std::vector<Point>& v = s.points;
            float best = 1e30f;
            bool inside = false;
            // j trails i and starts at the last point, which closes the outline. With no points
            // the loop does not run and the distance stays at 1e30, so nothing is painted.
            for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
                const float wx = px - v[i].x, wy = py - v[i].y;
                // The nearest place along the edge, kept between its ends. The tiny addend avoids
                // 0 / 0 when two neighbouring points coincide.
                const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey + 1e-12f));
                best = std::min(best, length(wx - ex * t, wy - ey * t));
                // Each edge crossed to the right of the point flips inside, so overlapping parts
                // of a polygon can cancel out. Comparing both ends with the same strict sign
                // counts a shared corner once and skips level edges, so ey is not 0 in the
                // division.
                if ((v[i].y > py) != (v[j].y > py) && px < v[i].x + ex * (py - v[i].y) / ey) {
                    inside = !inside;
                }
            }
            return inside ? -best : best;
        }
        case Shape::Kind::Line: {
            const Point& a = s.points[0];
            const Point& b = s.points[1];
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float wx = px - a.x, wy = py - a.y;
            const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey + 1e-12f));
            // Distance to the segment less half the width, which gives round ends reaching half a
            // width past both points.
            return length(wx - ex * t, wy - ey * t) - s.lineWidth / 2.f;
        }
        case Shape::Kind::Text:
            break;
    }
    return 1e30f;
}

void boundsOf(const Shape& s, float& left, float& top, float& right, float& bottom) {
    // For a rectangle, box holds left, top, width and height; for an ellipse, centre and radii.
    // Outlines need no extra room as they lie inside the edge, but a line's thickness does.
    if (s.kind == Shape::Kind::Rect) {
        left = s.box[0], top = s.box[1], right = s.box[0] + s.box[2], bottom = s.box[1] + s.box[3];
    } else if (s.kind == Shape::Kind::Ellipse) {
        left = s.box[0] - s.box[2], top = s.box[1] - s.box[3], right = s.box[0] + s.box[2],
        bottom = s.box[1] + s.box[3];
    } else {
        const float half = s.kind == Shape::Kind::Line ? s.lineWidth / 2.f : 0.f;
        left = top = 1e30f;
        right = bottom = -1e30f;
        for (const Point& p : s.points) {
            left = std::min(left, p.x - half), right = std::max(right, p.x + half);
            top = std::min(top, p.y - half), bottom = std::max(bottom, p.y + half);
        }
    }
}

Colour mix(const Colour& a, const Colour& b, float t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Width and height come in points, the members hold pixels. Members are initialised in the order
// the class declares them, so width_ and height_ must be declared before pixels_.
Canvas::Canvas(int width, int height, int scale)
    : width_(width * scale), height_(height * scale), scale_(scale),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

void Canvas::blend(int x, int y, const Colour& colour, float coverage) {
    const float a = colour.a * coverage;
    // Shapes and glyphs may reach past the picture; whatever falls outside is dropped here.
    if (a <= 0.f || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    Pixel& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
    // Source over destination, with the stored colour already multiplied by alpha. Red at alpha
    // 0.5 on an empty pixel stores r = 0.5 and a = 0.5; the same again gives 0.75 for both.
    p.r = colour.r * a + p.r * (1.f - a);
    p.g = colour.g * a + p.g * (1.f - a);
    p.b = colour.b * a + p.b * (1.f - a);
    p.a = a + p.a * (1.f - a);
}

void Canvas::drawShape(const Shape& s, int frameWidth, int frameHeight) {
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
    boundsOf(s, left, top, right, bottom);
    const float cx = frameWidth / 2.f, cy = frameHeight / 2.f;
    const float angle = s.turn * kPi / 180.f;
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    // A turned shape may reach anywhere its bounds' circle about the centre reaches.
    int x0 = 0, y0 = 0, x1 = width_, y1 = height_;
    // Without a turn only the shape's bounds are visited, plus one pixel for the soft edge. A
    // turned shape scans the whole canvas.
    if (s.turn == 0.f) {
        x0 = std::max(0, static_cast<int>(std::floor(left * scale_)) - 1);
        y0 = std::max(0, static_cast<int>(std::floor(top * scale_)) - 1);
        x1 = std::min(width_, static_cast<int>(std::ceil(right * scale_)) + 1);
        y1 = std::min(height_, static_cast<int>(std::ceil(bottom * scale_)) + 1);
    }
    const float scale = static_cast<float>(scale_);
    // A line uses lineWidth as its own thickness and is painted by its fill, so it gets no
    // outline.
    const bool outlined = s.kind != Shape::Kind::Line && s.outline.a > 0.f && s.lineWidth > 0.f;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float px = (static_cast<float>(x) + 0.5f) / scale;
            float py = (static_cast<float>(y) + 0.5f) / scale;
            if (s.turn != 0.f) {
                // Back into the shape's own unturned place (turn is clockwise on screen, y down).
                const float dx = px - cx, dy = py - cy;
                // The inverse turn. At 90 degrees a pixel 5 to the right of the centre looks up
                // the place 5 above it, so what was on top appears on the right.
                px = cx + dx * cosA + dy * sinA;
                py = cy - dx * sinA + dy * cosA;
            }
            // Scaled to pixels so that the soft edge is one pixel wide at any scale.
            const float d = distanceTo(s, px, py) * scale;
            if (s.fill.kind != Paint::Kind::None) {
                // Half coverage on the edge itself, full from half a pixel inside and none from
                // half a pixel outside.
                const float coverage = clamp01(0.5f - d);
                if (coverage > 0.f) {
                    Colour c = s.fill.from;
                    if (s.fill.kind == Paint::Kind::Down) {
                        // Measured in the unturned shape, so the gradient turns with it. The floor
                        // on the height covers a shape with no extent.
                        c = mix(s.fill.from, s.fill.to, clamp01((py - top) / std::max(bottom - top, 1e-6f)));
                    } else if (s.fill.kind == Paint::Kind::Right) {
                        c = mix(s.fill.from, s.fill.to, clamp01((px - left) / std::max(right - left, 1e-6f)));
                    }
                    blend(x, y, c, coverage);
                }
            }
            if (outlined) {
                // The outline lies inside the edge, so the shape keeps its size.
                const float half = s.lineWidth * scale / 2.f;
                // Distance to a band running from the edge inwards. For a width of 2 pixels, d =
                // -1 gives -1, the middle of the band, while d = 0 and d = -2 give 0, its two
                // sides.
                const float band = std::fabs(d + half) - half;
                blend(x, y, s.outline, clamp01(0.5f - band));
            }
        }
    }
}

bool Canvas::drawText(const Shape& s, const std::string& fontFolder, std::string& error) {
    const std::string path = fontFolder + "/" + s.font + ".ttf";
    const std::shared_ptr<engine::FontFace> face = engine::FontFace::fromFile(path);
    if (!face) {
        error = "cannot read the font " + path;
        return false;
    }
    const int size = static_cast<int>(std::lround(s.textSize * scale_));
    // An outline that was asked for is at least one pixel wide, however small the scale.
    const int outline = s.outline.a > 0.f && s.lineWidth > 0.f ? std::max(1, static_cast<int>(std::lround(s.lineWidth * scale_))) : 0;
    // Code points of the UTF-8 text.
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < s.text.size();) {
        const unsigned char c = static_cast<unsigned char>(s.text[i]);
        // The lead byte tells how many bytes follow, and the mask below keeps its payload bits.
        // For C3 A9, one byte follows: 3 shifted by 6 and joined with 29 hex gives E9 hex. The
        // bound on the inner loop keeps a sequence cut off at the end from being read past the
        // text.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        std::uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(s.text[i + k]) & 0x3F);
        }
        codes.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    // The ink box of the line at the pen's origin, to centre it on "at".
    std::vector<float> pens;
    float pen = 0.f;
    int inkTop = 1 << 20, inkBottom = -(1 << 20);
    float inkLeft = 1e30f, inkRight = -1e30f;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) {
            pen += face->kerning(codes[i - 1], codes[i], size);
        }
        pens.push_back(pen);
        // Measured with the outline included, so the centring takes it into account. Both passes
        // reuse these pen positions, which keeps fill and outline together.
        const engine::FontFace::Glyph& g = face->glyph(codes[i], size, outline);
        // A space has no ink: it moves the pen but must not widen the box.
        if (g.width > 0 && g.height > 0) {
            inkTop = std::min(inkTop, -g.top);
            inkBottom = std::max(inkBottom, -g.top + g.height);
            inkLeft = std::min(inkLeft, pen + g.left);
            inkRight = std::max(inkRight, pen + g.left + g.width);
        }
        pen += g.advance;
    }
    if (inkRight < inkLeft) {
        return true;  // spaces only
    }
    // Moves the middle of the ink, not of the advances, onto the wanted point. With ink from 2 to
    // 42 and a target of 50 the origin is 28, so the ink covers 30 to 70.
    const float originX = s.box[0] * scale_ - (inkLeft + inkRight) / 2.f;
    const float originY = s.box[1] * scale_ - static_cast<float>(inkTop + inkBottom) / 2.f;
    // All outlines go down before any fill, otherwise a letter's outline would cut into the fill
    // of its neighbour.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        Colour colour = pass == 0 ? s.outline : s.fill.from;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const engine::FontFace::Glyph g = face->glyph(codes[i], size, pass == 0 ? outline : 0);
            const int gx = static_cast<int>(std::lround(originX + pens[i])) + g.left;
            const int gy = static_cast<int>(std::lround(originY)) - g.top;
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    const float coverage = g.coverage[static_cast<std::size_t>(y) * g.width + x] / 255.f;
                    // A gradient on text runs down each glyph's own bitmap, whichever direction
                    // the paint names. The floor of 1 avoids dividing by zero for a glyph one row
                    // high.
                    if (pass == 1 && s.fill.kind != Paint::Kind::Flat) {
                        const float t = static_cast<float>(y) / std::max(g.height - 1, 1);
                        colour = mix(s.fill.from, s.fill.to, t);
                    }
                    blend(gx + x, gy + y, colour, coverage);
                }
            }
        }
    }
    return true;
}

// Stops at the first failure with the reason in error; shapes painted before it stay on the
// canvas.
bool Canvas::draw(const Frame& frame, const std::string& fontFolder, std::string& error) {
    for (const Shape& s : frame.shapes) {
        if (s.kind == Shape::Kind::Text) {
            if (s.fill.kind == Paint::Kind::None) {
                error = "text needs a fill";
                return false;
            }
            if (!drawText(s, fontFolder, error)) {
                return false;
            }
        } else {
            drawShape(s, frame.width, frame.height);
        }
    }
    // Mirroring comes before the turns, and swapping the two would change the result for odd
    // quarter turns. It flips the finished picture, lettering included.
    if (frame.mirror) {
        for (int y = 0; y < height_; ++y) {
            std::reverse(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_,
                         pixels_.begin() + static_cast<std::ptrdiff_t>(y + 1) * width_);
        }
    }
    // Whole pixels moved, not shapes redrawn turned: a heading is then exactly the up frame turned.
    const int turns = ((frame.quarterTurns % 4) + 4) % 4;
    if (turns != 0) {
        if (width_ != height_) {
            error = "only a square frame is turned by quarters";
            return false;
        }
        const int n = width_;
        std::vector<Pixel> turned(pixels_.size());
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Clockwise on screen (rows top down): the pixel at (x, y) goes to (n-1-y, x).
                int tx = x, ty = y;
                for (int k = 0; k < turns; ++k) {
                    const int nx = n - 1 - ty;
                    ty = tx;
                    tx = nx;
                }
                // Written to a second buffer because source and target places overlap. With n = 4,
                // the pixel at (1, 0) lands on (3, 1) after one turn and on (2, 3) after two.
                turned[static_cast<std::size_t>(ty) * n + tx] = pixels_[static_cast<std::size_t>(y) * n + x];
            }
        }
        pixels_ = std::move(turned);
    }
    return true;
}

std::vector<std::uint8_t> Canvas::pixels() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (const Pixel& p : pixels_) {
        for (float v : {p.r, p.g, p.b, p.a}) {
            // Clamped before rounding so that a value slightly over 1 cannot wrap round in 8 bits.
            // The colours are not divided by alpha, so the reader must treat them as
            // premultiplied.
            out.push_back(static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)));
        }
    }
    return out;
}

}  // namespace sheets
