/*
 * Draws the battlefield's small pictures and its ground tiles as lists of shapes. Each method
 * turns one family, meaning a size, into one or more named frames: an ArtPen collects shapes from
 * back to front, and its frame is appended to the caller's list. Animated sets derive radius,
 * angle or opacity from the frame's number. The large pickups are not drawn separately: they reuse
 * the small ones' shapes, scaled up. Many coordinates are fixed points, not fractions of the
 * family's size, so changing a family's size needs a look at its method.
 */
#include "FieldArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "ArtPen.h"
#include "constants/Boosters.h"

namespace sheets {

namespace {

constexpr float kPi = 3.14159265358979f;

std::string numbered(const std::string& stem, int n) {
    return stem + std::to_string(n) + ".png";
}

// A fixed sequence of numbers in [0, 1): the same tiles on every build.
class Scatter {
public:
    // The seed alone decides the sequence, so each ground gets its own layout by having its own
    // seed.
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    float next() {
        // A linear congruential step: the unsigned arithmetic wraps modulo 2 to the 32nd, which
        // stands in for an explicit modulus.
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest, so eight are dropped. The 24 left fit a
        // float exactly, and the largest, 16777215 / 16777216, still stays below 1.
        return static_cast<float>(state_ >> 8) / 16777216.f;
    }

private:
    std::uint32_t state_;
};

}  // namespace

// A faint ring stays still while eight short dashes travel round it, one step a frame.
void FieldArt::shield(const Family& family, int, int, std::vector<Frame>& out) {
    const float w = static_cast<float>(family.width);
    const float c = w / 2.f;
    constexpr int kFrames = 6;
    constexpr int kDashes = 8;
    // Eight dashes repeat every 45 degrees, so six steps of 7.5 degrees loop without a jump.
    constexpr float kStep = 360.f / kDashes / kFrames;
    for (int n = 1; n <= kFrames; ++n) {
        ArtPen pen(numbered("shield-", n), family.width, family.height);
        pen.ring(c, c, c - 2.f, "#9FE8FF80", 1.2f);
        for (int d = 0; d < kDashes; ++d) {
            // Degrees turned into radians. Dash 1 of frame 3 sits at 45 + 2 * 7.5 = 60 degrees.
            const float a = (static_cast<float>(d) * 360.f / kDashes + static_cast<float>(n - 1) * kStep) * kPi / 180.f;
            const float r = c - 2.6f;
            // y grows downwards, so subtracting the cosine puts angle 0 at the top and makes
            // growing angles run clockwise.
            const float x = c + std::sin(a) * r, y = c - std::cos(a) * r;
            // The tangent at that angle, perpendicular to the radius. It is laid off to both sides
            // of the point, so a dash is 6.4 points long.
            const float tx = std::cos(a) * 3.2f, ty = std::sin(a) * 3.2f;
            pen.line({x - tx, y - ty}, {x + tx, y + ty}, "#E8FBFF", 2.2f);
        }
        out.push_back(pen.frame());
    }
}

// The power is the index into the table and the number in the file name. The shell is 4 points
// wide at any family size, while its length and the glow follow the family.
void FieldArt::tankBullets(const Family& family, int, int, std::vector<Frame>& out) {
    // Body, tip and the glow around it, from the plainest shell to the white-hot one.
    const struct {
        const char* body;
        const char* tip;
        const char* glow;
    } looks[] = {{"khaki-dark", "khaki-light", "#00000000"},
                 {"gold-dark", "gold-light", "#F8DE7E50"},
                 {"#E06A20", "#FFD080", "#FF9A4070"},
                 {"#FFB060", "#FFFFFF", "#FFF2B0A0"}};
    const float w = static_cast<float>(family.width), h = static_cast<float>(family.height);
    for (int power = 0; power < 4; ++power) {
        ArtPen pen(numbered("bullet-tank-", power), family.width, family.height);
        // The plainest shell's glow is fully transparent, so its ellipse is left out.
        if (power > 0) {
            pen.ellipse(w / 2.f, h / 2.f, w / 2.f, h / 2.f, looks[power].glow);
        }
        // The nose at the top centre, then the right side down and the left side back up. The
        // tip's ellipse is drawn later so that it lies over the outline.
        pen.polygon({{w / 2.f, 0.8f}, {w / 2.f + 2.f, 3.f}, {w / 2.f + 2.f, h - 1.f}, {w / 2.f - 2.f, h - 1.f},
                     {w / 2.f - 2.f, 3.f}},
                    looks[power].body, "ink", 0.6f);
        pen.ellipse(w / 2.f, 2.8f, 1.2f, 1.6f, looks[power].tip);
        out.push_back(pen.frame());
    }
}

// Three layers make a shell: a faint halo, the outlined body and a bright spot set up and to the
// left. The table also holds the frame count of each power, so adding a frame there adds a
// picture.
void FieldArt::bossBullets(const Family& family, int, int, std::vector<Frame>& out) {
    const float c = static_cast<float>(family.width) / 2.f;
    const struct {
        int frames;
        const char* outer;
        const char* inner;
    } powers[] = {{2, "#FF5A3C", "#FFD0A0"}, {3, "#B04CFF", "#F0D0FF"}, {2, "#FFB020", "#FFFFFF"}};
    for (int power = 1; power <= 3; ++power) {
        // Powers count from 1 as in the file names, the table from 0.
        const auto& look = powers[power - 1];
        for (int n = 1; n <= look.frames; ++n) {
            // Each frame a little larger: the shell pulses as it flies.
            const float pulse = static_cast<float>(n - 1) / static_cast<float>(look.frames);
            // Power 3 in its second frame has the largest body: 3.2 + 1.8 + 0.4 = 5.4 points.
            const float r = 3.2f + static_cast<float>(power) * 0.6f + pulse * 0.8f;
            ArtPen pen("bullet-boss-" + std::to_string(power) + "-" + std::to_string(n) + ".png", family.width,
                       family.height);
            // The halo reaches 1.5 points past the body but is held to half the width, so it
            // cannot leave a square frame.
            pen.ellipseColour(c, c, std::min(c, r + 1.5f), std::min(c, r + 1.5f), ArtPen::faded(look.outer, 0.35f));
            pen.ellipse(c, c, r, r, look.outer, "ink", 0.6f);
            pen.ellipse(c - r * 0.25f, c - r * 0.25f, r * 0.5f, r * 0.5f, look.inner);
            out.push_back(pen.frame());
        }
    }
}

namespace {

// The pickups' common plate: a gold-rimmed dark tile, so every icon reads on any ground.
ArtPen bonusPlate(const std::string& name, int size) {
    // The pen comes back with the plate already in it, so the icon's shapes added by the caller
    // land on top.
    ArtPen pen(name, size, size);
    const float s = static_cast<float>(size);
    pen.rectPaint(0.5f, 0.5f, s - 1.f, s - 1.f, ArtPen::down("#3A4A2A", "#1E2814"), "gold", 1.f, 2.5f);
    return pen;
}

}  // namespace

// The icons' coordinates are written for a tile of 16 points, while the plate follows the family's
// width. bigBonuses relies on this: it asks for 16 and scales the result. The pickups' file names
// are also what it searches by, so renaming one here can drop its large picture.
void FieldArt::bonuses(const Family& family, int, int, std::vector<Frame>& out) {
    const int size = family.width;
    {
        ArtPen pen = bonusPlate("bonus-grenade.png", size);
        pen.ellipse(8.f, 9.5f, 4.f, 4.5f, "olive", "ink", 0.8f);
        pen.line({5.f, 8.5f}, {11.f, 8.5f}, "olive-dark", 0.7f);
        pen.line({5.f, 11.f}, {11.f, 11.f}, "olive-dark", 0.7f);
        pen.rect(6.5f, 3.5f, 3.f, 2.f, "steel", "ink", 0.5f);
        pen.line({9.5f, 4.f}, {12.5f, 6.5f}, "steel-light", 1.f);
        pen.ring(11.8f, 3.2f, 1.2f, "gold", 0.6f);
        out.push_back(pen.frame());
    }
    {
        ArtPen pen = bonusPlate("bonus-helmet.png", size);
        pen.polygon({{3.f, 10.f}, {3.6f, 6.5f}, {5.5f, 4.f}, {8.f, 3.2f}, {10.5f, 4.f}, {12.4f, 6.5f}, {13.f, 10.f}},
                    "olive-light", "ink", 0.8f);
        pen.rect(2.f, 10.f, 12.f, 2.f, "olive-dark", "ink", 0.6f, 1.f);
        pen.ellipse(6.5f, 6.f, 1.3f, 1.f, "cream");
        out.push_back(pen.frame());
    }
    {
        ArtPen pen = bonusPlate("bonus-shovel.png", size);
        pen.line({11.5f, 3.f}, {7.f, 9.f}, "khaki-dark", 1.4f);
        pen.line({10.f, 2.5f}, {13.f, 4.5f}, "khaki-dark", 1.4f);
        pen.polygon({{6.f, 7.5f}, {9.f, 10.f}, {6.5f, 13.5f}, {3.f, 13.f}, {2.5f, 10.f}}, "steel-light", "ink", 0.7f);
        out.push_back(pen.frame());
    }
    {
        ArtPen pen = bonusPlate("bonus-tank.png", size);
        pen.rect(3.f, 4.f, 2.5f, 9.f, "steel-dark", "ink", 0.5f);
        pen.rect(10.5f, 4.f, 2.5f, 9.f, "steel-dark", "ink", 0.5f);
        pen.rect(5.f, 5.f, 6.f, 7.5f, "signal-green", "ink", 0.6f);
        pen.rect(7.2f, 2.f, 1.6f, 6.f, "olive-dark", "ink", 0.4f);
        pen.ellipse(8.f, 9.f, 2.2f, 2.2f, "olive-light", "ink", 0.5f);
        out.push_back(pen.frame());
    }
    {
        ArtPen pen = bonusPlate("bonus-timer.png", size);
        pen.rect(6.8f, 1.8f, 2.4f, 1.6f, "steel-light", "ink", 0.4f);
        pen.ellipse(8.f, 9.f, 5.2f, 5.2f, "cream", "ink", 0.9f);
        pen.line({8.f, 9.f}, {8.f, 5.6f}, "ink", 0.9f);
        pen.line({8.f, 9.f}, {10.5f, 10.2f}, "brick", 0.9f);
        out.push_back(pen.frame());
    }
    {
        ArtPen pen = bonusPlate("bonus-ship.png", size);
        pen.polygon({{2.f, 9.5f}, {14.f, 9.5f}, {12.f, 13.f}, {4.f, 13.f}}, "brick", "ink", 0.7f);
        pen.line({8.f, 2.5f}, {8.f, 9.5f}, "khaki-light", 0.8f);
        pen.polygon({{8.5f, 3.f}, {12.5f, 8.5f}, {8.5f, 8.5f}}, "cream", "ink", 0.5f);
        pen.line({2.f, 14.f}, {14.f, 14.f}, "#6FB8E8", 0.8f);
        out.push_back(pen.frame());
    }
    for (const char* amount : {"500", "1000", "2000", "3000"}) {
        ArtPen pen = bonusPlate(std::string("bonus-") + amount + ".png", size);
        const std::string text = std::string("$") + amount;
        // The widest amount fills the plate's inside; shorter ones get the same blocks.
        const float cell = 13.f / (5.f * 4.f - 1.f);
        pen.blockText(text, 8.f, 8.f, cell, 1.5f, "gold-light");
        out.push_back(pen.frame());
    }
    {
        // Four arrows pointing in at a small square: the tank shrinks.
        ArtPen pen = bonusPlate("bonus-small.png", size);
        pen.rect(6.5f, 6.5f, 3.f, 3.f, "signal-green", "ink", 0.4f);
        for (int q = 0; q < 4; ++q) {
            // Bit 0 of q picks left or right and bit 1 picks top or bottom, which visits the four
            // corners. For q = 2 the arrow comes from the lower left.
            const float sx = (q & 1) ? 1.f : -1.f, sy = (q & 2) ? 1.f : -1.f;
            const Point tip{8.f + sx * 2.2f, 8.f + sy * 2.2f};
            const Point tail{8.f + sx * 6.f, 8.f + sy * 6.f};
            pen.line(tail, tip, "cream", 1.1f);
            // The head is a right-angled triangle with its corner at the tip and its legs running
            // outwards. The tip stops 2.2 points from the centre on each axis, 0.7 clear of the
            // square's edge.
            pen.polygon({tip, {tip.x + sx * 2.2f, tip.y}, {tip.x, tip.y + sy * 2.2f}}, "cream");
        }
        out.push_back(pen.frame());
    }
}

// Heights are mostly measured up from the bottom edge, while many of the rubble's x positions are
// fixed and reach 29 points. A narrower family would cut the stones off.
void FieldArt::castle(const Family& family, int, int, std::vector<Frame>& out) {
    const float w = static_cast<float>(family.width), h = static_cast<float>(family.height);
    {
        // A shield with a star on a stone plinth.
        ArtPen pen("castle-standing.png", family.width, family.height);
        pen.rect(2.f, h - 6.f, w - 4.f, 5.f, "steel", "ink", 1.f, 1.f);
        pen.polygon({{5.f, 3.f}, {w - 5.f, 3.f}, {w - 5.f, 14.f}, {w / 2.f, h - 6.5f}, {5.f, 14.f}},
                    "brick", "ink", 1.2f);
        pen.polygon({{7.f, 5.f}, {w - 7.f, 5.f}, {w - 7.f, 13.5f}, {w / 2.f, h - 9.f}, {7.f, 13.5f}}, "",
                    "gold", 0.8f);
        std::vector<Point> star;
        // Ten corners 36 degrees apart, even ones at radius 6 and odd ones at 2.5, give five
        // points. Corner 0 is straight up, at 13 - 6 = 7 points from the top.
        for (int k = 0; k < 10; ++k) {
            const float a = static_cast<float>(k) * kPi / 5.f;
            const float r = (k % 2 == 0) ? 6.f : 2.5f;
            star.push_back({w / 2.f + std::sin(a) * r, 13.f - std::cos(a) * r});
        }
        pen.polygon(star, "gold", "ink", 0.6f);
        out.push_back(pen.frame());
    }
    {
        // Its rubble: broken stones, a torn shield edge and soot.
        ArtPen pen("castle-destroyed.png", family.width, family.height);
        // Soot goes down first so the stones cover its middle. The two smoke puffs come last and
        // hang over everything.
        pen.ellipseColour(w / 2.f, h - 8.f, 13.f, 6.f, ArtPen::colour("#1C1E1699"));
        pen.rect(2.f, h - 6.f, w - 4.f, 5.f, "steel-dark", "ink", 1.f, 1.f);
        pen.polygon({{6.f, h - 6.f}, {9.f, 14.f}, {13.f, 17.f}, {11.f, h - 6.f}}, "brick-dark", "ink", 0.8f);
        pen.polygon({{18.f, h - 6.f}, {21.f, 16.f}, {26.f, 13.f}, {26.f, h - 6.f}}, "brick-dark", "ink", 0.8f);
        pen.polygon({{10.f, h - 4.f}, {14.f, h - 10.f}, {19.f, h - 9.f}, {21.f, h - 4.f}}, "steel", "ink", 0.8f);
        pen.polygon({{3.f, h - 3.f}, {5.f, h - 8.f}, {9.f, h - 5.f}}, "steel-light", "ink", 0.6f);
        pen.polygon({{23.f, h - 2.f}, {26.f, h - 7.f}, {29.f, h - 3.f}}, "steel-light", "ink", 0.6f);
        pen.ellipseColour(15.f, 9.f, 5.f, 4.f, ArtPen::colour("#4B535B88"));
        pen.ellipseColour(19.f, 5.f, 4.f, 3.f, ArtPen::colour("#7D879166"));
        out.push_back(pen.frame());
    }
}

// One value, t, drives size, turn, colour and opacity, so the frames keep in step when kFrames
// changes. The layers go dark halo, six lobes, orange ball, pale core.
void FieldArt::explosions(const Family& family, int, int, std::vector<Frame>& out) {
    const float c = static_cast<float>(family.width) / 2.f;
    constexpr int kFrames = 9;
    for (int n = 1; n <= kFrames; ++n) {
        const float t = static_cast<float>(n - 1) / static_cast<float>(kFrames - 1);  // 0 to 1
        // Grows fast, then fades out as smoke over the last frames.
        const float r = 3.f + (c - 4.f) * std::sqrt(t);
        // Full strength through frame 4, where t is 0.375. Dividing by 0.6 and not 0.55 leaves
        // about 0.08 at t = 1, so the last frame is still faintly there.
        const float fade = t < 0.45f ? 1.f : std::max(0.f, 1.f - (t - 0.45f) / 0.6f);
        ArtPen pen(numbered("explosion-", n), family.width, family.height);
        pen.ellipseColour(c, c, r + 2.f, r + 2.f, ArtPen::faded("#4B4038", 0.6f * fade));
        for (int k = 0; k < 6; ++k) {
            // Six lobes 60 degrees apart. Adding t as radians turns the ring by about 57 degrees
            // over the whole run.
            const float a = static_cast<float>(k) * kPi / 3.f + t;
            const float d = r * 0.55f;
            // The lobes are flame orange through frame 5, where t is 0.5, and smoke grey from
            // frame 6, where it is 0.625.
            pen.ellipseColour(c + std::sin(a) * d, c - std::cos(a) * d, r * 0.5f, r * 0.5f,
                              ArtPen::faded(t < 0.6f ? "#E8561E" : "#7D6A5A", fade));
        }
        pen.ellipseColour(c, c, r * 0.75f, r * 0.75f, ArtPen::faded("#FF9A2A", fade * (1.f - t * 0.5f)));
        // The core shrinks and fades sooner than the rest. Its opacity reaches 0 near t = 0.77, so
        // it is gone in frames 8 and 9, and the clamp keeps it from turning negative.
        pen.ellipseColour(c, c, r * 0.45f * (1.f - t * 0.6f), r * 0.45f * (1.f - t * 0.6f),
                          ArtPen::faded("#FFF4B0", std::max(0.f, 1.f - t * 1.3f)));
        out.push_back(pen.frame());
    }
}

void FieldArt::wreckFire(const Family& family, int, int, std::vector<Frame>& out) {
    const float c = static_cast<float>(family.width) / 2.f;
    for (int n = 1; n <= 3; ++n) {
        // -1.2, 0 and 1.2 points for the three frames. It is added to the flames' tips but not to
        // their feet or the dips between, so the fire sways on a fixed base.
        const float lean = static_cast<float>(n - 2) * 1.2f;
        ArtPen pen(numbered("hit-point-explode-", n), family.width, family.height);
        pen.ellipseColour(c, c + 2.f, 6.f, 4.f, ArtPen::colour("#1C1E16AA"));
        pen.polygon({{c - 5.f, c + 4.f}, {c - 3.f + lean, c - 3.f}, {c - 1.f, c + 0.f}, {c + 0.5f + lean, c - 6.f},
                     {c + 2.5f, c - 1.f}, {c + 4.f + lean, c - 3.5f}, {c + 5.f, c + 4.f}},
                    "#E8561E");
        pen.polygon({{c - 3.f, c + 4.f}, {c - 1.f + lean, c - 1.f}, {c + 0.5f + lean, c - 3.f}, {c + 2.f, c + 0.f},
                     {c + 3.f, c + 4.f}},
                    "#FFD060");
        // The puff drifts against the lean and rises one point a frame.
        pen.ellipseColour(c - lean, c - 5.f - static_cast<float>(n), 2.f, 1.5f, ArtPen::colour("#7D879188"));
        out.push_back(pen.frame());
    }
}

void FieldArt::gameOver(const Family& family, int, int, std::vector<Frame>& out) {
    const float w = static_cast<float>(family.width), h = static_cast<float>(family.height);
    ArtPen pen("game-over.png", family.width, family.height);
    // The plate and its gold rim follow the family's size, but the words keep their 14-point size
    // and their offsets from the middle, so a smaller banner needs new numbers there.
    pen.rectPaint(2.f, 6.f, w - 4.f, h - 12.f, ArtPen::down("brick-light", "brick-dark"), "ink", 2.f, 6.f);
    pen.rect(5.f, 9.f, w - 10.f, h - 18.f, "", "gold", 1.f, 4.f);
    pen.text("GAME", w / 2.f, h / 2.f - 8.f, 14.f, "cream", "ink", 1.f);
    pen.text("OVER", w / 2.f, h / 2.f + 9.f, 14.f, "cream", "ink", 1.f);
    out.push_back(pen.frame());
}

void FieldArt::checkBoxes(const Family& family, int, int, std::vector<Frame>& out) {
    const float s = static_cast<float>(family.width);
    for (bool checked : {true, false}) {
        ArtPen pen(checked ? "check.png" : "uncheck.png", family.width, family.height);
        pen.rect(1.f, 1.f, s - 2.f, s - 2.f, "cream", "ink", 1.5f, 2.5f);
        if (checked) {
            // Two strokes meeting at (7, 11.5) form the tick. Its points are fixed, while the box
            // around it follows the family's width.
            pen.line({4.f, 8.5f}, {7.f, 11.5f}, "signal-green", 2.2f);
            pen.line({7.f, 11.5f}, {12.5f, 4.5f}, "signal-green", 2.2f);
        }
        out.push_back(pen.frame());
    }
}

void FieldArt::backgrounds(const Family& family, int, int, std::vector<Frame>& out) {
    const float s = static_cast<float>(family.width);
    const struct {
        const char* name;
        const char* ground;
        const char* patch;
        const char* fleck;
        std::uint32_t seed;
    } grounds[] = {{"auto/background.jpg", "#4E6A2C", "#5C7A34", "#3E5622", 47u},
                   {"auto/background-desert.jpg", "#C9AE74", "#D6BE86", "#AE935C", 48u}};
    for (const auto& g : grounds) {
        ArtPen pen(g.name, family.width, family.height);
        // The ground colour covers the whole tile before anything else, which makes the picture
        // opaque. JpegWriter depends on that, since it drops the alpha. The width is used for both
        // axes, so the tile must be square.
        pen.rect(0.f, 0.f, s, s, g.ground);
        Scatter scatter(g.seed);
        // Each blob is drawn again one tile away on each axis, so what leaves one edge comes
        // back at the other and the repeated texture shows no seam.
        const auto wrapped = [&](float x, float y, float rx, float ry, const char* colour) {
            // One tile of offset to each side is enough as long as no radius exceeds the tile's
            // width. The largest patch here has a radius below 16 points.
            for (float dx : {-s, 0.f, s}) {
                for (float dy : {-s, 0.f, s}) {
                    // Copies whose bounds miss the tile are skipped. A blob at x = 2 with radius 6
                    // is drawn at 2 and again at s + 2, whose left part shows at the right edge;
                    // the copy at 2 - s ends left of the tile.
                    if (x + dx + rx > 0.f && x + dx - rx < s && y + dy + ry > 0.f && y + dy - ry < s) {
                        pen.ellipse(x + dx, y + dy, rx, ry, colour);
                    }
                }
            }
        };
        // Patches go first and the small flecks after them, so that the flecks stay visible on
        // both.
        for (int k = 0; k < 14; ++k) {
            wrapped(scatter.next() * s, scatter.next() * s, 6.f + scatter.next() * 10.f, 4.f + scatter.next() * 7.f,
                    g.patch);
        }
        for (int k = 0; k < 40; ++k) {
            wrapped(scatter.next() * s, scatter.next() * s, 0.8f + scatter.next() * 1.2f, 0.6f + scatter.next(),
                    g.fleck);
        }
        out.push_back(pen.frame());
    }
}


// Draws all pickups at 16 points into a scratch list, then copies out those that boosters use, in
// the order of BonusItemImages. The shapes are enlarged and not the pixels, so the edges stay
// sharp.
void FieldArt::bigBonuses(const Family& family, int, int, std::vector<Frame>& out) {
    constexpr int kPickupSize = 16;
    const Family pickups{family.what, family.sheet, kPickupSize, kPickupSize, FieldArt::bonuses};
    std::vector<Frame> small;
    bonuses(pickups, 0, 0, small);
    // One factor from the width serves both axes. A family 64 points wide gives 4, and an outline
    // of 0.8 points becomes 3.2.
    const float k = static_cast<float>(family.width) / static_cast<float>(kPickupSize);
    for (const auto& image : fortara::BonusItemImages) {
        const auto found = std::find_if(small.begin(), small.end(),
                                        [&image](const Frame& frame) { return frame.name == image; });
        // A booster image without a pickup of that name gets no large picture, and nothing reports
        // it.
        if (found == small.end()) {
            continue;
        }
        Frame big = *found;
        big.name = "big-" + big.name;
        big.width = family.width;
        big.height = family.height;
        for (Shape& shape : big.shapes) {
            // All four numbers of the box are lengths or positions, whatever the kind of shape, so
            // they scale alike. Turns are angles and stay as they are. A new length in Shape has
            // to be scaled in this loop too, or it keeps its small size.
            for (float& value : shape.box) {
                value *= k;
            }
            for (Point& point : shape.points) {
                point.x *= k;
                point.y *= k;
            }
            shape.radius *= k;
            shape.textSize *= k;
            shape.lineWidth *= k;
        }
        out.push_back(big);
    }
}

}  // namespace sheets
