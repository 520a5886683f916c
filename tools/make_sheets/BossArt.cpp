/*
 * Draws the boss pictures as layered vector shapes. A method opens an ArtPen with a picture's file
 * name and the family's size in points, lays the shapes from back to front and appends the
 * finished frame to the caller's list. The calls share no state, and the range arguments go unused
 * here. Many coordinates are insets from the frame's edges or fractions of its size, but some are
 * fixed points, so a new size in the table can call for changes here. The guns go through one
 * helper, and the marine ship through another that serves both its body and its dive.
 */
#include "BossArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ArtPen.h"

namespace sheets {

namespace {

constexpr float kPi = 3.14159265358979f;

// The number is not padded with zeros: "boss-tank-back-ground-" and 1 give
// "boss-tank-back-ground-1.png".
std::string numbered(const std::string& stem, int n) {
    return stem + std::to_string(n) + ".png";
}

float widthOf(const BattlefieldArt::Family& f) {
    return static_cast<float>(f.width);
}
float heightOf(const BattlefieldArt::Family& f) {
    return static_cast<float>(f.height);
}

// A gun: a round mount at `pivotY` points from the top (where the boss anchors it) and a
// barrel down to the frame's bottom edge.
Frame gun(const std::string& name, const BattlefieldArt::Family& f, float pivotY, float mountRadius, float barrelWidth,
          const char* body, const char* dark) {
    const float w = widthOf(f), h = heightOf(f), c = w / 2.f;
    ArtPen pen(name, f.width, f.height);
    // The barrel goes down first because the mount, drawn later around the same pivot, has to
    // cover its square upper end. It stops half a point above the frame's bottom edge, level with
    // the muzzle band that follows.
    pen.rect(c - barrelWidth / 2.f, pivotY, barrelWidth, h - pivotY - 0.5f, dark, "ink", 0.8f);
    pen.rect(c - barrelWidth / 2.f - 0.8f, h - 4.f, barrelWidth + 1.6f, 3.5f, body, "ink", 0.8f);
    pen.ellipse(c, pivotY, mountRadius, mountRadius, body, "ink", 1.f);
    pen.ellipse(c, pivotY, mountRadius * 0.45f, mountRadius * 0.45f, dark);
    return pen.frame();
}

// The marine boss's ship seen from above, its bow to the right.
void ship(ArtPen& pen, float w, float h) {
    // The hull scales with the frame, apart from a few fixed insets at bow and stern. Marine body
    // and dive stages both come through here, so a change to the ship shows in both and the dive
    // still starts from the same hull.
    pen.polygon({{4.f, h * 0.3f}, {w * 0.72f, h * 0.18f}, {w - 3.f, h / 2.f}, {w * 0.72f, h * 0.82f}, {4.f, h * 0.7f}},
                "steel", "ink", 2.f);
    pen.polygon({{10.f, h * 0.38f}, {w * 0.7f, h * 0.3f}, {w - 14.f, h / 2.f}, {w * 0.7f, h * 0.7f}, {10.f, h * 0.62f}},
                "steel-light");
    pen.rect(w * 0.3f, h * 0.36f, w * 0.22f, h * 0.28f, "steel-dark", "ink", 1.f, 2.f);
    pen.rect(w * 0.35f, h * 0.42f, w * 0.1f, h * 0.16f, "#6FB8E8", "ink", 0.8f);
    // Deck lines every 6 points from x = 16. The limit of 0.28 of the width ends them before the
    // deckhouse, which starts at 0.3.
    for (float x = 16.f; x < w * 0.28f; x += 6.f) {
        pen.line({x, h * 0.42f}, {x, h * 0.58f}, "steel", 1.f);
    }
}

}  // namespace

// Appends three frames that differ only in where the tread links start. The hull is drawn after
// the treads because it overlaps them by 2 points: the upper tread spans y = 2 to 14 and the hull
// begins at 12.
void BossArt::tankBody(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f);
    for (int tread = 1; tread <= 3; ++tread) {
        // Drawn driving sideways (the boss turns its body 90 degrees for the map's sides): the
        // treads run along the top and bottom, their links a third of a link on each frame.
        ArtPen pen(numbered("boss-tank-back-ground-", tread), f.width, f.height);
        // The tops of the two treads. With a height of 12, the lower one ends at h - 2, matching
        // the 2 points left above the upper one.
        for (float y : {2.f, h - 14.f}) {
            pen.rect(1.f, y, w - 2.f, 12.f, "steel-dark", "ink", 1.5f, 3.f);
            constexpr float kLink = 6.f;
            // Links start at x = 3, 5 and 7 on treads 1, 2 and 3. One more step of 2 would give 9,
            // which is 3 plus a whole link, so the cycle runs from frame 3 back to frame 1 without
            // a jump. Another number of frames needs another divisor than 3.
            for (float x = 3.f + static_cast<float>(tread - 1) * kLink / 3.f; x < w - 3.f; x += kLink) {
                pen.line({x, y + 2.f}, {x, y + 10.f}, "steel-light", 1.4f);
            }
        }
        pen.rectPaint(5.f, 12.f, w - 10.f, h - 24.f, ArtPen::down("brick-light", "brick-dark"), "ink", 1.5f, 3.f);
        pen.rect(9.f, 16.f, w - 18.f, h - 32.f, "", "gold-dark", 1.f, 2.f);
        pen.ellipse(w / 2.f, h / 2.f, 11.f, 11.f, "brick-dark", "ink", 1.2f);
        for (float x : {9.f, w - 9.f}) {
            for (float y : {16.f, h - 16.f}) {
                pen.ellipse(x, y, 1.2f, 1.2f, "gold");
            }
        }
        out.push_back(pen.frame());
    }
}

void BossArt::tankTurret(const Family& f, int, int, std::vector<Frame>& out) {
    // The anchor sits at 0.7 of the height from the bottom; the barrel runs 58 points below it.
    const float pivot = heightOf(f) * 0.3f;
    // A radius one point short of half the width keeps the round mount off the frame's left and
    // right edges.
    out.push_back(gun("boss-tank-hit-point.png", f, pivot, widthOf(f) / 2.f - 1.f, 6.f, "brick", "brick-dark"));
}

void BossArt::factoryCore(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f);
    ArtPen pen("boss-factory-hit-point-1.png", f.width, f.height);
    pen.rect(2.f, 10.f, w - 4.f, h - 12.f, "steel", "ink", 1.5f, 2.f);
    // Three saw teeth, each 12 points wide, at fixed places from x = 2 to 38. They do not stretch
    // with the frame, while the wall below and the chimney on the right follow its width.
    pen.polygon({{2.f, 12.f}, {14.f, 4.f}, {14.f, 12.f}, {26.f, 4.f}, {26.f, 12.f}, {38.f, 4.f}, {38.f, 12.f}}, "steel-dark",
                "ink", 1.f);
    pen.rect(w - 16.f, 1.f, 8.f, 12.f, "brick", "ink", 1.f);
    pen.ellipseColour(w - 12.f, 2.f, 5.f, 2.f, ArtPen::colour("#4B535B99"));
    // Three discs on one centre, largest first, since a later shape covers an earlier one. The
    // centre sits 6 points below the middle of the frame, away from the roof.
    pen.ellipse(w / 2.f, h / 2.f + 6.f, 12.f, 12.f, "steel-dark", "ink", 1.5f);
    pen.ellipse(w / 2.f, h / 2.f + 6.f, 8.f, 8.f, "#FF7A2A");
    pen.ellipse(w / 2.f, h / 2.f + 6.f, 4.f, 4.f, "#FFF0A0");
    // The windows are 6 wide, so a left edge at w - 14 ends the right one at w - 8, mirroring the
    // 8 points on the left.
    for (float x : {8.f, w - 14.f}) {
        pen.rect(x, 18.f, 6.f, 6.f, "#6FB8E8", "ink", 0.8f);
    }
    out.push_back(pen.frame());
}

void BossArt::factoryGun(const Family& f, int, int, std::vector<Frame>& out) {
    out.push_back(gun("boss-factory-hit-point-2.png", f, heightOf(f) * 0.3f, widthOf(f) / 2.f - 2.f, 5.f, "steel",
                      "steel-dark"));
}

void BossArt::factoryDoor(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f);
    ArtPen pen("boss-factory-hit-point-bg-1.png", f.width, f.height);
    pen.rect(0.5f, 0.5f, w - 1.f, h - 1.f, "steel-dark", "ink", 1.f);
    for (float y = 3.f; y < h - 1.f; y += 3.f) {
        pen.line({2.f, y}, {w - 2.f, y}, "steel", 1.f);
    }
    // Stripes 3 points wide on a pitch of 6, so gold and door alternate evenly. The upper corners
    // sit 3 points to the right and 3 points up, which gives a slant of 45 degrees.
    for (float x = 2.f; x < w - 2.f; x += 6.f) {
        pen.polygon({{x, h - 2.f}, {x + 3.f, h - 2.f}, {x + 6.f, h - 5.f}, {x + 3.f, h - 5.f}}, "gold");
    }
    out.push_back(pen.frame());
}

void BossArt::factorySocket(const Family& f, int, int, std::vector<Frame>& out) {
    // Height is not read: the plate and the disc take both directions from the width, so the
    // drawing expects a square frame.
    const float c = widthOf(f) / 2.f;
    ArtPen pen("boss-factory-hit-point-bg-2.png", f.width, f.height);
    pen.rect(1.f, 1.f, 2.f * c - 2.f, 2.f * c - 2.f, "steel", "ink", 1.f, 4.f);
    pen.ellipse(c, c, c - 5.f, c - 5.f, "steel-dark", "ink", 1.f);
    for (int k = 0; k < 4; ++k) {
        // Angles start at 45 degrees and step by 90, which puts the bolts towards the plate's
        // corners. At c - 3 from the centre with a radius of 1.2 they reach inwards to c - 4.2,
        // clear of the disc's edge at c - 5.
        const float a = static_cast<float>(k) * kPi / 2.f + kPi / 4.f;
        pen.ellipse(c + std::sin(a) * (c - 3.f), c - std::cos(a) * (c - 3.f), 1.2f, 1.2f, "steel-light");
    }
    out.push_back(pen.frame());
}

void BossArt::helicopterRotor(const Family& f, int, int, std::vector<Frame>& out) {
    // The centre is taken from the width for both directions. Canvas turns a shape about the
    // middle of its frame, so the frame has to be square or the blades would not meet at the hub.
    const float c = widthOf(f) / 2.f;
    ArtPen pen("boss-helicopter-fan.png", f.width, f.height);
    // Four blades turned about the centre; the boss spins the picture.
    for (int k = 0; k < 4; ++k) {
        // The blade is laid out pointing straight up from the centre and then turned, giving
        // blades at 20, 110, 200 and 290 degrees clockwise from up.
        pen.polygon({{c - 3.f, c}, {c - 4.5f, 4.f}, {c, 1.f}, {c + 4.5f, 4.f}, {c + 3.f, c}}, "#2A2E2ACC", "ink", 1.f)
            .turned(static_cast<float>(k) * 90.f + 20.f);
        // The tip band is a shape of its own, so it needs exactly the same turn as its blade to
        // stay on it.
        pen.rect(c - 4.f, 2.f, 8.f, 5.f, "gold", "ink", 0.6f, 2.f).turned(static_cast<float>(k) * 90.f + 20.f);
    }
    pen.ring(c, c, c - 6.f, "#FFFFFF22", 4.f);
    // Drawn after the blades to hide their roots, which all run into the centre.
    pen.ellipse(c, c, 7.f, 7.f, "steel", "ink", 1.5f);
    pen.ellipse(c, c, 3.f, 3.f, "steel-light");
    out.push_back(pen.frame());
}

void BossArt::helicopterPod(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f), c = w / 2.f;
    ArtPen pen("boss-helicopter-hit-point.png", f.width, f.height);
    pen.rect(c - 2.f, 0.5f, 4.f, 12.f, "olive-dark", "ink", 0.8f);  // tail boom, up the map
    pen.rect(c - 7.f, 1.f, 14.f, 3.f, "olive", "ink", 0.6f);
    pen.ellipse(c, h / 2.f + 3.f, 10.f, 13.f, "olive", "ink", 1.2f);
    pen.ellipse(c, h / 2.f + 9.f, 6.f, 5.f, "#6FB8E8", "ink", 0.8f);
    // Left edges of two strips 3 points wide: they cover c - 12 to c - 9 and c + 9 to c + 12,
    // evenly on both sides, and lap slightly over the body's 10-point half width.
    for (float x : {c - 12.f, c + 9.f}) {
        pen.rect(x, h / 2.f, 3.f, h / 2.f - 1.f, "steel-dark", "ink", 0.6f);
    }
    out.push_back(pen.frame());
}

void BossArt::trainBody(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f);
    ArtPen pen("boss-train-back-ground.png", f.width, f.height);
    // An engine at the right and three armoured cars, coupled.
    const float cars[][2] = {{2.f, 70.f}, {76.f, 70.f}, {150.f, 70.f}};
    // The coupling is one line along the whole train, laid first so that the cars and the engine
    // leave it showing just in the gaps.
    pen.line({4.f, h / 2.f}, {w - 4.f, h / 2.f}, "ink", 3.f);
    for (const auto& car : cars) {
        pen.rectPaint(car[0], 3.f, car[1], h - 6.f, ArtPen::down("olive-light", "olive-dark"), "ink", 1.5f, 3.f);
        pen.rect(car[0] + 5.f, 8.f, car[1] - 10.f, h - 16.f, "", "olive-dark", 1.f, 2.f);
    }
    // The engine takes whatever width the cars leave, up to 2 points from the right edge, so the
    // frame has to be well over 228 points wide.
    pen.rectPaint(226.f, 2.f, w - 228.f, h - 4.f, ArtPen::down("brick-light", "brick-dark"), "ink", 1.5f, 6.f);
    pen.rect(240.f, 10.f, 22.f, h - 20.f, "steel-dark", "ink", 1.f, 2.f);
    pen.ellipse(w - 18.f, h / 2.f, 6.f, 6.f, "ink");
    pen.ellipseColour(w - 18.f, h / 2.f, 4.f, 4.f, ArtPen::colour("#7D879188"));
    out.push_back(pen.frame());
}

void BossArt::trainRailway(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f);
    ArtPen pen("boss-train-railway.png", f.width, f.height);
    // Sleepers across, two rails along: the pieces lie edge to edge along x.
    for (float x : {2.5f, 9.5f, 16.5f}) {
        pen.rect(x - 1.5f, 0.f, 3.f, h, "khaki-dark");
    }
    // The rails run the full width with no outline, since an outline would draw a dark mark at
    // each joint.
    pen.rect(0.f, 1.f, w, 1.5f, "steel-light");
    pen.rect(0.f, h - 2.5f, w, 1.5f, "steel-light");
    out.push_back(pen.frame());
}

void BossArt::trainGun(const Family& f, int, int, std::vector<Frame>& out) {
    // The pivot lies at 0.35 of the height here, not the 0.3 of the other guns. It has to agree
    // with the place where the boss anchors this picture.
    out.push_back(gun("boss-train-hit-point.png", f, heightOf(f) * 0.35f, widthOf(f) / 2.f - 2.f, 4.5f, "olive",
                      "olive-dark"));
}

void BossArt::marineBody(const Family& f, int, int, std::vector<Frame>& out) {
    ArtPen pen("boss-marine-back-ground.png", f.width, f.height);
    ship(pen, widthOf(f), heightOf(f));
    out.push_back(pen.frame());
}

void BossArt::marineGun(const Family& f, int, int, std::vector<Frame>& out) {
    out.push_back(gun("boss-marine-hit-point.png", f, heightOf(f) * 0.3f, widthOf(f) / 2.f - 1.f, 3.f, "steel",
                      "steel-dark"));
}

void BossArt::marineMarker(const Family& f, int, int, std::vector<Frame>& out) {
    // Both directions are measured from the width, so the rings and the cross are centred only in
    // a square frame.
    const float c = widthOf(f) / 2.f;
    ArtPen pen("boss-marine-area-rocket.png", f.width, f.height);
    pen.ellipseColour(c, c, c - 1.f, c - 1.f, ArtPen::colour("#C83A2A33"));
    pen.ring(c, c, c - 2.f, "#FF4A3ACC", 2.f);
    pen.ring(c, c, c / 2.f, "#FF4A3ACC", 1.5f);
    pen.line({c, 6.f}, {c, 2.f * c - 6.f}, "#FF4A3ACC", 1.5f);
    pen.line({6.f, c}, {2.f * c - 6.f, c}, "#FF4A3ACC", 1.5f);
    out.push_back(pen.frame());
}

void BossArt::marineDive(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f);
    for (int stage = 1; stage <= 5; ++stage) {
        // Each stage more of the ship under water, and rings spreading where it goes down.
        const float depth = static_cast<float>(stage) / 5.f;
        ArtPen pen(numbered("boss-marine-anim-", stage), f.width, f.height);
        ship(pen, w, h);
        // The ship is drawn whole at every stage and sinks by being tinted over: the water's
        // opacity is 0.39 at stage 1 and 0.95 at stage 5, so a trace of the hull remains at the
        // end.
        pen.ellipseColour(w / 2.f, h / 2.f, w / 2.f - 1.f, h / 2.f - 1.f, ArtPen::faded("#2A6FA8", 0.25f + 0.7f * depth));
        // A stage has as many rings as its number, each 6 points wider than the last: stage 1 has
        // a radius of 8, and stage 5 has 8, 14, 20, 26 and 32.
        for (int k = 0; k < stage; ++k) {
            pen.ring(w / 2.f, h / 2.f, 8.f + static_cast<float>(k) * 6.f, "#CFEFFF88", 1.f);
        }
        out.push_back(pen.frame());
    }
}

void BossArt::marineLaunch(const Family& f, int, int, std::vector<Frame>& out) {
    const float c = widthOf(f) / 2.f;
    constexpr int kFrames = 12;
    for (int n = 1; n <= kFrames; ++n) {
        ArtPen pen(numbered("boss-marine-rocket-go-", n), f.width, f.height);
        pen.rect(2.f, 2.f, 2.f * c - 4.f, 2.f * c - 4.f, "steel-dark", "ink", 1.f, 3.f);
        // Frames 1-4 open the hatch, 5-8 raise the rocket, 9-12 it leaves in smoke.
        const float open = std::min(1.f, static_cast<float>(n - 1) / 3.f);
        // Two leaves shrink towards the sides. The extra half point makes them overlap at the
        // middle when shut: with c = 20 they span 4 to 20.5 and 19.5 to 36. Fully open, a sliver
        // of half a point stays on each side.
        pen.rect(4.f, 4.f, (c - 4.f) * (1.f - open) + 0.5f, 2.f * c - 8.f, "steel", "ink", 0.6f);
        pen.rect(2.f * c - 4.f - (c - 4.f) * (1.f - open) - 0.5f, 4.f, (c - 4.f) * (1.f - open) + 0.5f, 2.f * c - 8.f,
                 "steel", "ink", 0.6f);
        if (n >= 5 && n <= 10) {
            // Seen from above, rising means growing: the radius goes from 3.125 on frame 5 to 5 on
            // frame 8 and then holds through frame 10, after which the rocket is gone.
            const float rise = static_cast<float>(std::min(n, 8) - 4) / 4.f;
            const float r = 2.5f + rise * 2.5f;
            pen.ellipse(c, c, r, r, "brick", "ink", 0.8f);
            pen.ellipse(c, c, r * 0.4f, r * 0.4f, "cream");
        }
        if (n >= 8) {
            // Smoke begins on frame 8, over the rocket, and by frame 12 has spread from radius 4
            // to 10 while its opacity drops from 0.8 to 0.2.
            const float t = static_cast<float>(n - 8) / 4.f;
            pen.ellipseColour(c, c, 4.f + t * 6.f, 4.f + t * 6.f, ArtPen::faded("#C8C8C0", 0.8f - t * 0.6f));
        }
        out.push_back(pen.frame());
    }
}

void BossArt::marineBlast(const Family& f, int, int, std::vector<Frame>& out) {
    const float w = widthOf(f), h = heightOf(f), c = w / 2.f;
    constexpr int kFrames = 13;
    for (int n = 1; n <= kFrames; ++n) {
        ArtPen pen(numbered("boss-marine-rocket-end-", n), f.width, f.height);
        if (n <= 4) {
            // The rocket falling onto the marker, its bottom edge the ground.
            const float y = 6.f + static_cast<float>(n - 1) * (h - 30.f) / 3.f;
            // On the first frame the trail would start at 6 - 18 = -12, so its upper end is held
            // at 1, inside the picture.
            pen.lineColour({c, std::max(1.f, y - 18.f)}, {c, y}, ArtPen::faded("#FFF4B0", 0.5f), 3.f);
            pen.polygon({{c, y + 8.f}, {c + 3.f, y + 2.f}, {c + 3.f, y - 6.f}, {c - 3.f, y - 6.f}, {c - 3.f, y + 2.f}},
                        "brick", "ink", 0.8f);
        } else {
            // The blast rises as a column from the ground and fades.
            const float t = static_cast<float>(n - 5) / 8.f;
            // The top climbs from h - 12 to 8. The square root makes it shoot up and then slow: on
            // frame 7, t is 0.25 and half the climb is already done.
            const float top = h - 12.f - (h - 20.f) * std::sqrt(t);
            // Full strength through frame 9, where t is 0.5, then a straight fall to 0.1 on frame
            // 13. The last frame is therefore faint but not empty.
            const float fade = t < 0.5f ? 1.f : 1.f - (t - 0.5f) * 1.8f;
            pen.ellipseColour(c, h - 6.f, c - 2.f, 5.f, ArtPen::faded("#4B4038", 0.7f * fade));
            pen.polygonColour({{c - 10.f, h - 4.f}, {c - 6.f, top + 8.f}, {c, top}, {c + 6.f, top + 8.f}, {c + 10.f, h - 4.f}},
                              ArtPen::faded("#E8561E", fade));
            pen.ellipseColour(c, top + 8.f, 10.f + t * 10.f, 8.f + t * 6.f, ArtPen::faded("#FF9A2A", fade));
            // The bright core shrinks to nothing at t = 1. The floor of 0.3 matters because Canvas
            // divides by an ellipse's radii.
            pen.ellipseColour(c, top + 8.f, std::max(0.3f, 5.f * (1.f - t)), std::max(0.3f, 4.f * (1.f - t)), ArtPen::faded("#FFF4B0", fade));
        }
        out.push_back(pen.frame());
    }
}

}  // namespace sheets
