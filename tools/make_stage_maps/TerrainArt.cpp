/*
 * Paints the terrain tile set procedurally and writes it out as a picture at a chosen tile size.
 * The constructor fills a master picture of 16 x 16 tiles through Canvas, which calls one paint
 * function per pixel of a region; writePicture then averages the master down without changing it,
 * so one object can serve several sizes. The paint functions depend only on pixel position,
 * variant or frame, and a fixed integer hash, so the art comes out the same on each run. A
 * region's position decides its gid, so moving one breaks the gids used by the stage layouts.
 */
#include "TerrainArt.h"

#include <algorithm>
#include <cmath>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

namespace stagemaps {

namespace {

constexpr int kTiles = 16;
constexpr int kTile = TerrainArt::kMasterTilePixels;
constexpr int kSide = kTiles * kTile;
// Master pixels a map point (a tile is 8 points).
constexpr int kPoint = kTile / 8;
// A 2 x 2 block, in master pixels.
constexpr int kBlock = 2 * kTile;

struct Rgba {
    int r, g, b, a;
};

// Unsigned arithmetic wraps by definition, so large products are harmless and the result repeats
// exactly. Different salts give unrelated patterns at the same position.
std::uint32_t hash(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A small brightness wobble in [-amount, amount].
int jitter(int x, int y, int salt, int amount) {
    // With an amount of 4 the remainder is 0 to 8, and subtracting 4 gives -4 to 4.
    return static_cast<int>(hash(x, y, salt) % static_cast<std::uint32_t>(2 * amount + 1)) - amount;
}

// Clamping matters because Canvas narrows the channels to bytes, where 260 would turn into 4.
// Alpha is left as it is.
Rgba shade(Rgba c, int delta) {
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return {clamp(c.r + delta), clamp(c.g + delta), clamp(c.b + delta), c.a};
}

// Keeps a reference to the caller's pixels, which must outlive it and already have the full master
// size; positions are not checked against the edges. Painting replaces all four channels and does
// not blend.
class Canvas {
public:
    explicit Canvas(std::vector<std::uint8_t>& pixels) : pixels_(pixels) {}

    // Paints a region of whole tiles, `columns` x `rows` from tile (column, row), with a
    // function of the pixel inside the region.
    template <typename Paint>
    void region(int column, int row, int columns, int rows, Paint paint) {
        for (int y = 0; y < rows * kTile; ++y) {
            for (int x = 0; x < columns * kTile; ++x) {
                const Rgba c = paint(x, y);
                const std::size_t i = (static_cast<std::size_t>(row * kTile + y) * kSide +
                                       static_cast<std::size_t>(column * kTile + x)) *
                                      4;
                pixels_[i] = static_cast<std::uint8_t>(c.r);
                pixels_[i + 1] = static_cast<std::uint8_t>(c.g);
                pixels_[i + 2] = static_cast<std::uint8_t>(c.b);
                pixels_[i + 3] = static_cast<std::uint8_t>(c.a);
            }
        }
    }

private:
    std::vector<std::uint8_t>& pixels_;
};

constexpr Rgba kClear{0, 0, 0, 0};

// Courses of bricks four points high, eight long, every other course shifted by half a brick.
Rgba brick(int x, int y) {
    const int course = y / (4 * kPoint);
    const int inCourse = y % (4 * kPoint);
    // The pattern repeats every 8 points and a block is 16 wide, so the courses run on from one
    // block to the next.
    const int shifted = x + (course % 2) * 4 * kPoint;
    const int inBrick = shifted % (8 * kPoint);
    // Mortar takes the last point of each course and of each brick, leaving a face of 7 x 3
    // points.
    if (inCourse >= 3 * kPoint || inBrick >= 7 * kPoint) {
        return shade({190, 180, 158, 255}, jitter(x, y, 1, 10));
    }
    // The hash takes the brick's course and number instead of the pixel, so a whole brick shares
    // one tone; the per-pixel grain is added at the end.
    Rgba face = shade({168, 66, 38, 255}, jitter(course, shifted / (8 * kPoint), 2, 14));
    if (inCourse < kPoint) {
        face = shade(face, 28);
    } else if (inCourse >= 2 * kPoint + kPoint / 2) {
        face = shade(face, -22);
    }
    return shade(face, jitter(x, y, 3, 9));
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    // Projects the point onto the line and clamps to the ends, so beyond an end the distance is to
    // that end point. The two ends must differ, or this divides by zero.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Jagged cracks from the block's middle, in block points; drawn over brick or sandbags.
Rgba crack(int x, int y) {
    static constexpr double kLines[][4] = {
        {8, 8, 5, 6},   {5, 6, 3, 2},   {3, 2, 1, 0},     {5, 6, 2, 7},     {8, 8, 11, 5},
        {11, 5, 12, 2}, {12, 2, 14, 1}, {8, 8, 10, 11},   {10, 11, 14, 13}, {14, 13, 16, 14},
        {8, 8, 6, 11},  {6, 11, 5, 15}, {10, 11, 10, 14}, {11, 5, 14, 7},
    };
    // The half moves the sample to the pixel's centre before converting to block points, the unit
    // of the line table.
    const double px = (x + 0.5) / kPoint, py = (y + 0.5) / kPoint;
    double nearest = 1e9;
    for (const auto& line : kLines) {
        nearest = std::min(nearest, segmentDistance(px, py, line[0], line[1], line[2], line[3]));
    }
    // A dark core 0.9 points wide, then a half-transparent rim out to 0.9 points on either side
    // that lets the wall below show through.
    if (nearest < 0.45) {
        return {38, 22, 16, 255};
    }
    if (nearest < 0.9) {
        return {70, 36, 22, 150};
    }
    return kClear;
}

// One riveted plate a tile: light bevel up and left, dark down and right.
Rgba steel(int x, int y) {
    const int tx = x % kTile, ty = y % kTile;
    const int px = tx / kPoint, py = ty / kPoint;
    // The light edges are tested first, so they win the two corners where a light and a dark edge
    // meet.
    if (px == 0 || py == 0) {
        return shade({214, 219, 228, 255}, jitter(x, y, 4, 4));
    }
    if (px == 7 || py == 7) {
        return shade({72, 77, 88, 255}, jitter(x, y, 5, 4));
    }
    const bool rivetColumn = px == 1 || px == 6;
    const bool rivetRow = py == 1 || py == 6;
    if (rivetColumn && rivetRow) {
        // Splits the rivet's single point along its diagonal: lit at the upper left, dark at the
        // lower right.
        const int sx = tx % kPoint, sy = ty % kPoint;
        return sx + sy >= kPoint + 1 ? Rgba{90, 94, 104, 255} : Rgba{236, 238, 244, 255};
    }
    // Brushed face, a little lighter toward the top left.
    return shade({146, 152, 163, 255}, (14 - px - py) * 2 + jitter(0, ty, 6, 5) + jitter(x, y, 7, 3));
}

// Rows of wave crests; each frame shifts them two points to the right.
Rgba water(int x, int y, int frame) {
    // Adding four blocks keeps the left side of % from going negative when the frame shift exceeds
    // x. It is a multiple of the 8-point period, so the phase does not change.
    const int t = (x - frame * 2 * kPoint + 4 * kBlock) % (8 * kPoint);
    // A triangle wave: it climbs from 0 to 2 points over half a period and comes back down,
    // bending the crest lines.
    const int lift = (t < 4 * kPoint ? t : 8 * kPoint - t) / 2;
    const int band = (y + lift) % (8 * kPoint);
    Rgba c{28, 78, 186, 255};
    if (band < kPoint) {
        c = {130, 186, 250, 255};
    } else if (band < 2 * kPoint) {
        c = {58, 116, 220, 255};
    } else if (band >= 6 * kPoint) {
        c = {22, 62, 160, 255};
    }
    // The frame is part of the salt, so the sparkles change place from frame to frame, while the
    // grain below stays still.
    if (hash(x / kPoint, y / kPoint, 10 + frame) % 61 == 0) {
        c = {220, 238, 255, 255};
    }
    return shade(c, jitter(x, y, 11, 4));
}

// Pale ice with diagonal glints; the variant moves the glints.
Rgba ice(int x, int y, int variant) {
    Rgba c{204, 228, 243, 255};
    // Each variant moves the glint by 2.5 points within an 8-point period, so the shift first
    // repeats after sixteen variants.
    if ((x + y + variant * 5 * kPoint / 2) % (8 * kPoint) < kPoint) {
        // In the test that follows, the added 64 points keep x - y from going negative.
        c = {246, 251, 255, 255};
    } else if ((x - y + 64 * kPoint + variant * 3 * kPoint) % (8 * kPoint) < kPoint / 2) {
        c = {226, 241, 251, 255};
    }
    return shade(c, jitter(x, y, 12 + variant, 4));
}

// Five clumps of leaves over the block, shaded from the top left, with gaps between them.
Rgba trees(int x, int y) {
    static constexpr int kClumps[][3] = {
        {16, 16, 14}, {48, 15, 14}, {15, 48, 14}, {48, 48, 14}, {32, 32, 12},
    };
    // The first clump that covers the pixel wins, so counting down draws the middle clump over the
    // four corner ones. Centres and radii are plain master pixels and do not follow kPoint.
    for (int i = 4; i >= 0; --i) {
        const int dx = x - kClumps[i][0], dy = y - kClumps[i][1], r = kClumps[i][2];
        const int d2 = dx * dx + dy * dy;
        if (d2 >= r * r) {
            continue;
        }
        Rgba c{36, 104, 42, 255};
        if (d2 > (r - 3) * (r - 3)) {
            c = {20, 68, 28, 255};
        } else if (dx + dy < -r / 2) {
            c = {72, 150, 60, 255};
        }
        // Halving the coordinates makes specks of 2 x 2 pixels. About one in nine is bright, even
        // on the dark rim, and one in nine is darker.
        const std::uint32_t leaf = hash(x / 2, y / 2, 20 + i) % 9;
        if (leaf == 0) {
            c = {104, 180, 76, 255};
        } else if (leaf == 1) {
            c = shade(c, -26);
        }
        return c;
    }
    return kClear;
}

// Courses of bags, two points of seam between them; the bags bulge and darken to the bottom.
Rgba sandbags(int x, int y) {
    const int course = y / (4 * kPoint);
    const int v = y % (4 * kPoint);
    const int u = (x + (course % 2) * 4 * kPoint) % (8 * kPoint);
    const int bagW = 8 * kPoint, bagH = 4 * kPoint, round = 5;
    // Distances to the nearest side and to the nearest top or bottom edge, so one test handles all
    // four corners.
    const int cx = std::min(u, bagW - 1 - u), cy = std::min(v, bagH - 1 - v);
    // The outermost pixel is always seam, and corners are rounded with radius 5. At cx 1, cy 1 the
    // sum is 16 + 16 = 32, above 25, so it is seam; at cx 1, cy 2 it is 16 + 9 = 25, so it is bag.
    const bool inside = cx >= 1 && cy >= 1 &&
                        (cx >= round || cy >= round ||
                         (round - cx) * (round - cx) + (round - cy) * (round - cy) <= round * round);
    if (!inside) {
        return {86, 66, 42, 255};
    }
    Rgba c{198, 172, 118, 255};
    if (v < kPoint) {
        c = {222, 200, 150, 255};
    } else if (v >= 3 * kPoint) {
        c = {160, 134, 88, 255};
    }
    if (u >= bagW / 2 - 1 && u <= bagW / 2) {
        c = shade(c, -30);
    }
    return shade(c, jitter(x, y, 30, 8));
}

// Tufts of grass on clear ground (variants 0 to 7).
Rgba grass(int x, int y, int variant) {
    const int px = x / kPoint, py = y / kPoint;
    for (int tuft = 0; tuft < 2 + variant % 2; ++tuft) {
        // A base of 0 to 5 plus three blades ends at column 7 at most, and the lowest tip is row
        // 1, so tufts are not cut off at the tile's edge.
        const int baseX = static_cast<int>(hash(variant, tuft, 40) % 6);
        const int baseY = 3 + static_cast<int>(hash(variant, tuft, 41) % 5);
        for (int blade = 0; blade < 3; ++blade) {
            const int height = 1 + static_cast<int>(hash(variant * 7 + tuft, blade, 42) % 3);
            // A blade grows upward from its base: base row 5 and height 3 fill rows 3, 4 and 5.
            if (px == baseX + blade && py <= baseY && py > baseY - height) {
                return blade == 1 ? Rgba{96, 172, 62, 255} : Rgba{58, 132, 48, 255};
            }
        }
    }
    return kClear;
}

// Specks, pebbles and ripples of sand (variants 0 to 7).
Rgba sand(int x, int y, int variant) {
    const int px = x / kPoint, py = y / kPoint;
    // Variants 0, 3 and 6 have ripples: dashes two points long with a one-point gap, each dash one
    // row higher than the one to its left.
    if (variant % 3 == 0 && (py + (px / 3)) % 4 == 0 && px % 3 != 2) {
        return {214, 188, 136, 170};
    }
    const int pebbleX = static_cast<int>(hash(variant, 0, 50) % 6),
              pebbleY = static_cast<int>(hash(variant, 1, 50) % 7);
    if (variant % 2 == 1 && py == pebbleY && (px == pebbleX || px == pebbleX + 1)) {
        return px == pebbleX ? Rgba{150, 138, 124, 255} : Rgba{118, 106, 94, 255};
    }
    const std::uint32_t speck = hash(px, py, 51 + variant) % 11;
    if (speck == 0) {
        return {186, 154, 104, 220};
    }
    if (speck == 1) {
        return {148, 116, 76, 200};
    }
    return kClear;
}

}  // namespace

// A region at (column, row) starts at gid row * 16 + column + 1, so sandbags at (0, 14) get 225.
// Tiles that are not painted stay fully transparent.
TerrainArt::TerrainArt() : master_(static_cast<std::size_t>(kSide) * kSide * 4, 0) {
    Canvas canvas(master_);
    // Gids 1 to 16: ground decoration, grass then sand.
    for (int variant = 0; variant < 8; ++variant) {
        canvas.region(variant, 0, 1, 1, [variant](int x, int y) { return grass(x, y, variant); });
        canvas.region(8 + variant, 0, 1, 1, [variant](int x, int y) { return sand(x, y, variant); });
    }
    canvas.region(0, 2, 2, 2, brick);                 // 33 34 / 49 50
    canvas.region(2, 2, 2, 2, crack);                 // 35 36 / 51 52
    canvas.region(0, 4, 2, 2, trees);                 // 65 66 / 81 82
    for (int variant = 0; variant < 16; ++variant) {  // 97 to 112
        canvas.region(variant, 6, 1, 1, [variant](int x, int y) { return ice(x, y, variant); });
    }
    canvas.region(0, 8, 2, 2, steel);          // 129 130 / 145 146
    for (int frame = 0; frame < 3; ++frame) {  // 193 194 / 209 210, then + 2, then + 4
        canvas.region(2 * frame, 12, 2, 2, [frame](int x, int y) { return water(x, y, frame); });
    }
    canvas.region(0, 14, 2, 2, sandbags);  // 225 226 / 241 242
}

bool TerrainArt::writePicture(const std::string& path, int tilePixels) const {
    // The tile size must divide the master tile evenly, so that each output pixel averages a whole
    // square of master pixels; otherwise nothing is written.
    if (tilePixels <= 0 || kTile % tilePixels != 0) {
        return false;
    }
    // Box filter over premultiplied colour, so see-through pixels do not darken the edges.
    const int step = kTile / tilePixels;
    const int side = kSide / step;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < step; ++dy) {
                for (int dx = 0; dx < step; ++dx) {
                    const std::size_t i = (static_cast<std::size_t>(y * step + dy) * kSide +
                                           static_cast<std::size_t>(x * step + dx)) *
                                          4;
                    const int alpha = master_[i + 3];
                    for (int k = 0; k < 3; ++k) {
                        sum[k] += master_[i + k] * alpha;
                    }
                    sum[3] += alpha;
                }
            }
            const std::size_t o = (static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4;
            const int count = step * step;
            for (int k = 0; k < 3; ++k) {
                // Dividing by the summed alpha undoes the weighting. One opaque pixel of value 200
                // among three clear ones keeps 200, and its alpha becomes (255 + 2) / 4 = 64. A
                // fully clear square would divide by zero, so it becomes 0.
                pixels[o + k] = static_cast<std::uint8_t>(sum[3] == 0 ? 0 : (sum[k] + sum[3] / 2) / sum[3]);
            }
            pixels[o + 3] = static_cast<std::uint8_t>((sum[3] + count / 2) / count);
        }
    }
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    if (!image->initWithPixels(std::move(pixels), side, side, engine::PixelFormat::RGBA8888, false)) {
        return false;
    }
    return image->saveToFile(path, false);
}

}  // namespace stagemaps
