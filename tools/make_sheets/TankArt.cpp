#include "TankArt.h"

#include <cstdio>
#include <string>

#include "ArtPen.h"
#include "constants/PlayerColors.h"
#include "constants/TankCatalogue.h"

namespace sheets {

namespace {

// How one tank looks; measures in points on the 32-point frame, facing up.
struct Look {
    std::string body, dark, light;  // hull colours
    float hullHalfWidth = 6.f;      // the size cue: heavier classes are broader
    float turretRadius = 4.5f;
    int barrels = 1;
    float barrelWidth = 2.4f;
    float barrelTip = 2.f;          // y of the muzzle
    int variant = 0;                // 0 to 3: marks that tell the tanks of one class apart
    bool muzzleBrake = false;
};

// The class letter's colour, its hull half-width, turret radius and barrels: light C, heavier
// S, double-barrelled SSS.
struct ClassLook {
    const char* letter;
    const char* body;
    const char* dark;
    const char* light;
    float hullHalfWidth;
    float turretRadius;
    int barrels;
    float barrelWidth;
};
constexpr ClassLook kClassLooks[] = {
    {"C", "#7FA04A", "#4E6A26", "#B4CF7C", 5.5f, 4.2f, 1, 2.0f},
    {"B", "#4F86C6", "#2C5688", "#8DB6E6", 6.0f, 4.8f, 1, 2.4f},
    {"A", "#8A5BC4", "#593486", "#B894E4", 6.5f, 5.2f, 1, 2.6f},
    {"S", "#D9822B", "#9A5312", "#F2B46E", 7.5f, 5.8f, 1, 3.0f},
    {"SS", "#C8402E", "#862417", "#EC7E6C", 8.0f, 6.2f, 1, 3.6f},
    {"SSS", "#E3B53B", "#9E7617", "#F8DE7E", 8.5f, 6.6f, 2, 2.4f},
};

// The four enemy kinds, in catalogue order, in full colour: the engine greys them while they
// drive and a bonus carrier blinks back to this.
constexpr ClassLook kEnemyLooks[] = {
    {"basic", "#D24B3E", "#8C2A20", "#F08A7E", 6.0f, 4.8f, 1, 2.4f},
    {"fast", "#2FA7A0", "#1B6A66", "#79D6CF", 5.0f, 4.0f, 1, 2.0f},
    {"armor", "#4A63D0", "#2A3A8A", "#8A9CF0", 8.5f, 6.4f, 1, 3.2f},
    {"power", "#C94FC4", "#84287F", "#EE92EA", 7.0f, 5.4f, 1, 3.8f},
};

Look lookOf(const ClassLook& c, int variant) {
    Look l;
    l.body = c.body;
    l.dark = c.dark;
    l.light = c.light;
    l.hullHalfWidth = c.hullHalfWidth;
    l.turretRadius = c.turretRadius;
    l.barrels = c.barrels;
    l.barrelWidth = c.barrelWidth;
    l.barrelTip = 3.f - c.hullHalfWidth / 4.f;
    l.variant = variant;
    return l;
}

// One tread, `x` its left edge; the links shift by half a link between frames 1 and 2.
void tread(ArtPen& pen, float x, float width, float top, float bottom, int treadFrame) {
    pen.rect(x, top, width, bottom - top, "steel-dark", "ink", 1.f, 1.5f);
    constexpr float kLink = 3.f;  // points between two links
    for (float y = top + 1.5f + (treadFrame == 2 ? kLink / 2.f : 0.f); y < bottom - 1.f; y += kLink) {
        pen.line({x + 1.f, y}, {x + width - 1.f, y}, "steel-light", 0.8f);
    }
}

// The tank facing up, 32 x 32 points.
ArtPen drawTank(const std::string& name, int size, const Look& l, int treadFrame) {
    ArtPen pen(name, size, size);
    const float c = size / 2.f;
    const float hw = l.hullHalfWidth;
    constexpr float kTread = 5.f;
    const float top = 5.f, bottom = 29.f;
    tread(pen, c - hw - kTread + 0.5f, kTread, top, bottom, treadFrame);
    tread(pen, c + hw - 0.5f, kTread, top, bottom, treadFrame);
    // Hull: a bevelled plate, its front narrower.
    pen.polygon({{c - hw, top + 3.f}, {c - hw + 2.f, top + 1.f}, {c + hw - 2.f, top + 1.f}, {c + hw, top + 3.f},
                 {c + hw, bottom - 1.f}, {c - hw, bottom - 1.f}},
                l.body, "ink", 1.f);
    pen.rect(c - hw + 1.5f, bottom - 4.f, 2.f * hw - 3.f, 2.f, l.dark);
    switch (l.variant) {
        case 1:  // a light band across the hull
            pen.rect(c - hw + 1.f, top + 4.f, 2.f * hw - 2.f, 1.6f, l.light);
            break;
        case 2:  // side skirts
            pen.rect(c - hw + 0.8f, top + 6.f, 1.4f, bottom - top - 10.f, l.dark);
            pen.rect(c + hw - 2.2f, top + 6.f, 1.4f, bottom - top - 10.f, l.dark);
            break;
        case 3:  // rivets at the corners
            for (float x : {c - hw + 2.f, c + hw - 2.f}) {
                for (float y : {top + 4.f, bottom - 6.f}) {
                    pen.ellipse(x, y, 0.8f, 0.8f, l.light);
                }
            }
            break;
        default:
            break;
    }
    // Barrels, then the turret over their roots.
    const float turretY = c + 2.f;
    const float spread = l.barrels == 2 ? l.barrelWidth * 0.9f : 0.f;
    for (int b = 0; b < l.barrels; ++b) {
        const float x = c + (l.barrels == 2 ? (b == 0 ? -spread : spread) : 0.f);
        pen.rect(x - l.barrelWidth / 2.f, l.barrelTip, l.barrelWidth, turretY - l.barrelTip, l.dark, "ink", 0.8f);
        pen.rect(x - l.barrelWidth / 2.f - 0.4f, l.barrelTip, l.barrelWidth + 0.8f, 2.f, l.light, "ink", 0.6f);
        if (l.muzzleBrake) {
            pen.rect(x - l.barrelWidth / 2.f - 1.f, l.barrelTip + 2.f, l.barrelWidth + 2.f, 1.6f, l.dark, "ink", 0.6f);
        }
    }
    const float r = l.turretRadius;
    if (l.variant == 2) {
        pen.rect(c - r, turretY - r, 2.f * r, 2.f * r, l.body, "ink", 1.f, 1.5f);
    } else {
        pen.ellipse(c, turretY, r, r, l.body, "ink", 1.f);
    }
    pen.ellipse(c - r * 0.3f, turretY - r * 0.3f, r * 0.45f, r * 0.45f, l.light);
    pen.ellipse(c, turretY + r * 0.35f, r * 0.25f, r * 0.25f, l.dark);
    return pen;
}

// The frame name of a "%d%d" format: heading, then tread frame.
std::string nameOf(std::string_view format, int heading, int treadFrame) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, std::string(format).c_str(), heading, treadFrame);
    return buffer;
}

// The four headings of one tread frame, each the up frame turned.
void headings(const std::string& format, const BattlefieldArt::Family& family, const Look& look, int treadFrame,
              std::vector<Frame>& out) {
    for (int heading = 0; heading < 4; ++heading) {
        out.push_back(drawTank(nameOf(format, heading, treadFrame), family.width, look, treadFrame)
                          .quarterTurns(heading)
                          .frame());
    }
}

}  // namespace

void TankArt::catalogue(const BattlefieldArt::Family& family, int first, int last, std::vector<Frame>& out) {
    for (int tank = first; tank <= last; ++tank) {
        const std::size_t index = static_cast<std::size_t>(tank);
        const std::string_view letter = fortara::TankClasses[index];
        Look look;
        if (letter == "D") {
            look = lookOf(kEnemyLooks[index - 21], 0);
            if (index == 22) {
                look.barrelTip = 1.f;  // the fast kind carries a long gun on a slim hull
            }
        } else {
            // The tank's place within its class picks its marks.
            std::size_t classStart = index;
            while (classStart > 0 && fortara::TankClasses[classStart - 1] == letter) {
                --classStart;
            }
            for (const ClassLook& c : kClassLooks) {
                if (letter == c.letter) {
                    look = lookOf(c, static_cast<int>(index - classStart));
                }
            }
        }
        for (int treadFrame = 1; treadFrame <= 2; ++treadFrame) {
            headings(std::string(fortara::TankFrameFormats[index]), family, look, treadFrame, out);
        }
    }
}

void TankArt::online(const BattlefieldArt::Family& family, int, int, std::vector<Frame>& out) {
    // Green and yellow, as the two slots' labels read; heavier guns with fire power.
    const ClassLook colours[] = {{"g", "#4CB04A", "#2A7029", "#93DE8E", 6.5f, 5.2f, 1, 2.4f},
                                 {"y", "#E8C73A", "#A3851A", "#FBE88A", 6.5f, 5.2f, 1, 2.4f}};
    static_assert(sizeof colours / sizeof colours[0] == fortara::PlayerColorCount);
    for (std::size_t slot = 0; slot < fortara::PlayerColorCount; ++slot) {
        const std::string letter(fortara::PlayerColorLetters[slot]);
        for (int power = 0; power <= 3; ++power) {
            Look look = lookOf(colours[slot], power == 0 ? 0 : 1);
            look.barrelTip = 2.f - static_cast<float>(power) * 0.5f;
            look.barrelWidth = 2.4f + static_cast<float>(power) * 0.4f;
            look.muzzleBrake = power >= 2;
            look.barrels = power == 3 ? 2 : 1;
            if (power == 3) {
                look.barrelWidth = 2.4f;
            }
            const std::string format =
                "tank-" + letter + "p%d%d" + (power == 0 ? std::string() : "_" + std::to_string(power)) + ".png";
            for (int treadFrame = 1; treadFrame <= 2; ++treadFrame) {
                headings(format, family, look, treadFrame, out);
            }
        }
    }
}

void TankArt::kamikaze(const BattlefieldArt::Family& family, int, int, std::vector<Frame>& out) {
    for (int n = 1; n <= 2; ++n) {
        const float w = static_cast<float>(family.width), h = static_cast<float>(family.height);
        ArtPen pen("tank-boom-boss-factory-" + std::to_string(n) + ".png", family.width, family.height);
        // Two small treads, a round charge with warning stripes and a fuse light that blinks.
        for (float x : {1.f, w - 4.f}) {
            pen.rect(x, 2.f, 3.f, h - 3.f, "steel-dark", "ink", 0.6f, 1.f);
            for (float y = 3.f + (n == 2 ? 1.f : 0.f); y < h - 1.5f; y += 2.f) {
                pen.line({x + 0.6f, y}, {x + 2.4f, y}, "steel-light", 0.5f);
            }
        }
        pen.ellipse(w / 2.f, h / 2.f + 1.f, 5.f, 5.5f, "#3A3A3A", "ink", 0.8f);
        pen.line({w / 2.f - 4.f, h / 2.f + 3.f}, {w / 2.f + 1.f, h / 2.f - 3.f}, "gold", 1.2f);
        pen.line({w / 2.f - 1.f, h / 2.f + 5.f}, {w / 2.f + 4.f, h / 2.f - 1.f}, "gold", 1.2f);
        pen.rect(w / 2.f - 1.f, 1.f, 2.f, 4.f, "steel", "ink", 0.5f);
        pen.ellipse(w / 2.f, 1.5f, 1.4f, 1.4f, n == 1 ? "#FF4020" : "#FFE070");
        out.push_back(pen.frame());
    }
}

}  // namespace sheets
