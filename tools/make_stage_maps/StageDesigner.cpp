/*
 * Designs a stage map from the stage number, which is also the seed of the random numbers. A theme
 * fixes how much steel, water, ice and cover the stage gets; then one of five patterns places
 * walls on the left half, ground and trees follow, and the half is mirrored. Entry squares, starts
 * and the fortress are cleared last, and a flood search checks that tanks can get through. A
 * failed draft is redrawn from the same random stream, so adding, removing or reordering a draw
 * changes the maps that follow from it.
 */
#include "StageDesigner.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace stagemaps {

namespace {

constexpr int kBlocks = StageLayout::kBlocks;
// The left half, mirrored onto the right: block column c goes to 25 - c.
constexpr int kHalfBlocks = kBlocks / 2;
// A tank is 2 x 2 blocks; its lower-left block runs over 0 to 24 each way.
constexpr int kTankPositions = kBlocks - 1;
// One entry square, 4 x 4 cells, is 2 x 2 blocks of 16 points.
constexpr int kBlockPoints = 2 * StageLayout::kCellPoints;
// Boss stages keep game rows 30 and up open: block rows 15 and up.
constexpr int kBossFirstBlockRow = 15;
// Redraws before a design gives up its steel and water for brick and open ground.
constexpr int kAttempts = 12;

struct BlockRect {
    int column, row, width, height;  // blocks, rows from the bottom

    // The right and top edges lie outside: the fortress rectangle holds columns 11 to 14 and rows
    // 0 to 2.
    bool contains(int c, int r) const {
        return c >= column && c < column + width && r >= row && r < row + height;
    }
};

// The fortress, base included: columns 22-29 over game rows 0-5.
constexpr BlockRect kFortress{11, 0, 4, 3};
// The player start squares, where the tanks' 4 x 4 cells first stand.
constexpr BlockRect kCampaignStarts[] = {{8, 0, 2, 2}, {16, 0, 2, 2}};
constexpr BlockRect kDuelStarts[] = {{12, 0, 2, 2}, {12, 24, 2, 2}};
// Duel maps leave the fortress cells empty at both ends (they are mirrored top to bottom).
constexpr BlockRect kDuelFortressEnds[] = {{11, 0, 4, 3}, {11, 23, 4, 3}};

// Tank positions (lower-left block) reachable from (column, row) over blocks without steel or
// water, stepping one block (16 points) at a time.
std::vector<bool> reachableFrom(const StageLayout& layout, int column, int row) {
    // All four blocks under the tank must be free. Brick and the second wall count as passable
    // here, so just steel and water can cut a map in two. Callers keep c and r within 0 to 24, so
    // c + 1 and r + 1 stay on the map.
    auto passable = [&](int c, int r) {
        for (int dc = 0; dc < 2; ++dc) {
            for (int dr = 0; dr < 2; ++dr) {
                const Block& b = layout.block(c + dc, r + dr);
                if (b.wall == Wall::Steel || b.ground == Ground::Water) {
                    return false;
                }
            }
        }
        return true;
    };
    std::vector<bool> seen(kTankPositions * kTankPositions, false);
    // A blocked start reaches nothing, not even itself.
    if (!passable(column, row)) {
        return seen;
    }
    std::deque<std::pair<int, int>> open{{column, row}};
    // Positions are marked when queued, not when taken out, so none enters the queue twice.
    seen[row * kTankPositions + column] = true;
    constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!open.empty()) {
        const auto [c, r] = open.front();
        open.pop_front();
        for (const auto& step : kSteps) {
            const int nc = c + step[0];
            const int nr = r + step[1];
            // The bounds are tested first: both the index into `seen` and passable() need a
            // position on the map.
            if (nc < 0 || nr < 0 || nc >= kTankPositions || nr >= kTankPositions ||
                seen[nr * kTankPositions + nc] || !passable(nc, nr)) {
                continue;
            }
            seen[nr * kTankPositions + nc] = true;
            open.emplace_back(nc, nr);
        }
    }
    return seen;
}

}  // namespace

// The amounts one stage is drawn with. themeFor() fills them in, and the place methods read them
// without changing them. Pools, trees and ice are counted for the drawn part; mirroring repeats
// them on the rest of the map.
struct StageDesigner::Theme {
    bool boss = false;
    bool desert = false;
    // Chances, in percent, that a wall structure is steel or sandbags (else brick).
    int steelPercent = 0;
    // Stacked on top of steelPercent in pickWall(), so the two together must not pass 100.
    int secondWallPercent = 0;
    // How many structures the layout pattern places (its own scale).
    int density = 0;
    int waterPools = 0;
    bool river = false;
    int treeClusters = 0;
    int icePatches = 0;
    // An odd count puts three entries along the top and an even one four; 5 and 6 add one on each
    // side. Duels use 4 or 6 with places of their own.
    int entryCount = 3;
    // Percent of cells with a ground decoration, and of those that are sand.
    int decorationPercent = 0;
    int sandPercent = 0;
};

// A duel map is drawn in its bottom 13 rows alone, and mirror() fills in the top.
StageDesigner::StageDesigner(int stage)
    : stage_(stage),
      duel_(isDuel(stage)),
      designRows_(isDuel(stage) ? kBlocks / 2 : kBlocks),
      random_(static_cast<std::uint64_t>(stage)) {}

StageLayout StageDesigner::design(int stage) {
    StageDesigner designer(stage);
    return designer.attempt();
}

// Worked example, stage 63 when it is not a desert: tier 2, 18% steel, 15% second wall, density 6,
// two pools, a river (63 % 4 is 3), two tree clusters, two ice patches and three entries.
StageDesigner::Theme StageDesigner::themeFor() const {
    Theme theme;
    if (duel_) {
        // Four arenas, each with its own character, all with room to manoeuvre.
        const int arena = stage_ - kFirstDuelStage;
        theme.steelPercent = arena == 0 ? 0 : 25;
        theme.secondWallPercent = arena == 3 ? 40 : 0;
        theme.density = 5;
        theme.waterPools = arena == 1 || arena == 2 ? 2 : 0;
        theme.treeClusters = arena == 1 ? 1 : 2;
        theme.icePatches = arena == 2 ? 2 : 0;
        theme.entryCount = arena % 2 == 0 ? 4 : 6;
        theme.decorationPercent = 6;
        theme.sandPercent = arena == 3 ? 70 : 10;
        return theme;
    }
    // Twenty-five stages a tier, as the bosses cycle.
    const int tier = (stage_ - 1) / 25;
    theme.boss = isBossStage(stage_);
    theme.desert = isDesert(stage_);
    // The first three stages have no steel. After that it grows by 3 points a tier and meets the
    // cap of 40 at tier 10, which starts at stage 251.
    theme.steelPercent = stage_ < 4 ? 0 : std::min(12 + 3 * tier, 40);
    theme.secondWallPercent = theme.desert ? 40 : stage_ >= 41 ? 15 : 0;
    theme.density = 4 + std::min(tier, 4);
    if (stage_ >= 11) {
        // The tier counts up to 4 here, so pools outside the desert go from one to three. In a
        // desert, odd stages get one pool and even stages none.
        theme.waterPools = theme.desert ? static_cast<int>(stage_ % 2) : 1 + std::min(tier, 4) / 2;
        theme.river = !theme.desert && stage_ >= 31 && stage_ % 4 == 3;
    }
    if (stage_ >= 16) {
        theme.treeClusters = theme.desert ? 1 : 1 + std::min(tier, 4) / 2;
    }
    if (stage_ >= 26 && !theme.desert) {
        theme.icePatches = stage_ % 3 == 0 ? 2 : stage_ % 3 == 1 ? 1 : 0;
    }
    // The choice widens with the stage: 3, then 3 or 4, then 3 to 5, then 4 to 6.
    theme.entryCount = stage_ <= 20    ? 3
                       : stage_ <= 60  ? 3 + static_cast<int>(stage_ % 2)
                       : stage_ <= 120 ? 3 + static_cast<int>(stage_ % 3)
                                       : 4 + static_cast<int>(stage_ % 3);
    theme.decorationPercent = theme.desert ? 24 : 6;
    theme.sandPercent = theme.desert ? 90 : 5;
    return theme;
}

// Draws up to thirteen drafts and keeps the first that passes the reachability test. The last one
// has its steel and water removed, so it passes by construction and the loop never ends on a map
// that is cut in two.
StageLayout StageDesigner::attempt() {
    const Theme theme = themeFor();
    StageLayout layout;
    for (int round = 0; round <= kAttempts; ++round) {
        // Each round starts from an empty layout, but the random stream runs on, which is what
        // makes the next draft different.
        layout = StageLayout();
        layout.fortress = !duel_;
        switch (random_.below(5)) {
            case 0:
                placePillars(layout, theme);
                break;
            case 1:
                placeBlobs(layout, theme);
                break;
            case 2:
                placeRooms(layout, theme);
                break;
            case 3:
                placeBands(layout, theme);
                break;
            default:
                placeLattice(layout, theme);
                break;
        }
        // The order matters from here on. Water goes where no wall stands, ice takes plain ground
        // only, and trees avoid both walls and water. Mirroring must come before the clearing, or
        // it would copy blocks back over cleared squares, and the clearing needs the entries to be
        // known.
        placeWater(layout, theme);
        placeIce(layout, theme);
        placeTrees(layout, theme);
        mirror(layout);
        placeEntries(layout, theme);
        clearReserved(layout);
        if (round == kAttempts) {
            // Last resort: nothing a tank cannot get through or shoot away.
            for (int r = 0; r < kBlocks; ++r) {
                for (int c = 0; c < kBlocks; ++c) {
                    Block& b = layout.block(c, r);
                    if (b.wall == Wall::Steel) {
                        b.wall = Wall::Brick;
                    }
                    if (b.ground == Ground::Water) {
                        b.ground = Ground::Plain;
                    }
                }
            }
        }
        // Every entry reaches the fortress and both start squares.
        bool reachable = true;
        for (const EntryPoint& entry : layout.entries) {
            const std::vector<bool> seen =
                reachableFrom(layout, entry.x / kBlockPoints, entry.y / kBlockPoints);
            auto reaches = [&](int c, int r) { return seen[r * kTankPositions + c]; };
            // Duels have no fortress to reach, so this part counts as met from the start.
            bool fortress = duel_;
            for (int r = 0; r <= 2 && !fortress; ++r) {
                // A tank is two blocks wide, so it touches the fortress from column 10 (covering
                // 10 and 11) to column 14 (covering 14 and 15). One such position in reach is
                // enough.
                for (int c = kFortress.column - 1; c < kFortress.column + kFortress.width; ++c) {
                    fortress = fortress || reaches(c, r);
                }
            }
            const BlockRect* starts = duel_ ? kDuelStarts : kCampaignStarts;
            reachable = reachable && fortress && reaches(starts[0].column, starts[0].row) &&
                        reaches(starts[1].column, starts[1].row);
        }
        if (reachable) {
            break;
        }
    }
    // Decoration runs once, on the accepted draft, so it plays no part in the reachability test.
    decorate(layout, theme);
    return layout;
}

// The patterns may run over the edge and rely on this check to cut them off. It also keeps them
// out of the mirrored part, where anything drawn would be overwritten.
void StageDesigner::put(StageLayout& layout, int blockColumn, int blockRow, Wall wall) const {
    if (blockColumn >= 0 && blockColumn < kHalfBlocks && blockRow >= 0 && blockRow < designRows_) {
        layout.block(blockColumn, blockRow).wall = wall;
    }
}

// One roll decides a whole structure. With 18% steel and 15% second wall, rolls 0 to 17 give
// steel, 18 to 32 the second wall and the rest brick.
Wall StageDesigner::pickWall(const Theme& theme) {
    const int roll = static_cast<int>(random_.below(100));
    if (roll < theme.steelPercent) {
        return Wall::Steel;
    }
    if (roll < theme.steelPercent + theme.secondWallPercent) {
        return Wall::SecondWall;
    }
    return Wall::Brick;
}

// Upright walls every other block column, broken into runs of different materials with gaps.
void StageDesigner::placePillars(StageLayout& layout, const Theme& theme) {
    // Pillars two columns apart leave lanes one block wide, too narrow for a tank; three apart
    // leave room for one.
    const int spacing = random_.between(2, 3);
    for (int c = random_.between(0, 1) + 1; c < kHalfBlocks; c += spacing) {
        int r = random_.between(2, 5);
        const int top = designRows_ - random_.between(2, 5);
        while (r < top) {
            const int run = random_.between(2, 3 + theme.density / 2);
            const Wall wall = pickWall(theme);
            // The inner loop moves r on, and the gap is added after it: a run of 3 from row 2
            // fills rows 2 to 4, and a gap of 1 starts the next run at row 6.
            for (int i = 0; i < run && r < top; ++i, ++r) {
                put(layout, c, r, wall);
            }
            r += random_.between(1, 2);
        }
    }
}

// Scattered chunks of wall, one to three blocks a side.
void StageDesigner::placeBlobs(StageLayout& layout, const Theme& theme) {
    const int count = 4 + 2 * theme.density;
    for (int i = 0; i < count; ++i) {
        const int width = random_.between(1, 3);
        const int height = random_.between(1, 2);
        const int column = random_.between(0, kHalfBlocks - 1);
        // Like the other patterns, this one leaves the two bottom rows free of walls.
        const int row = random_.between(2, designRows_ - 3);
        const Wall wall = pickWall(theme);
        for (int dc = 0; dc < width; ++dc) {
            for (int dr = 0; dr < height; ++dr) {
                put(layout, column + dc, row + dr, wall);
            }
        }
    }
}

// Walled yards with a door in every side.
void StageDesigner::placeRooms(StageLayout& layout, const Theme& theme) {
    const int count = 2 + theme.density / 3;
    for (int i = 0; i < count; ++i) {
        const int width = random_.between(4, 6);
        const int height = random_.between(3, 5);
        // A yard near the middle is cut off at column 12 and joins its own mirror image there,
        // making one wider yard.
        const int column = random_.between(0, kHalfBlocks - 3);
        const int row = random_.between(3, std::max(3, designRows_ - height - 2));
        const Wall wall = pickWall(theme);
        for (int dc = 0; dc < width; ++dc) {
            // The door is a single block, while a tank needs two. A steel yard may therefore keep
            // tanks out, which the reachability test catches if it matters.
            if (dc != width / 2) {
                put(layout, column + dc, row, wall);
                put(layout, column + dc, row + height - 1, wall);
            }
        }
        // The corners belong to the rows above and below. At height 3 the one block between them
        // is the door, so the sides stay open.
        for (int dr = 1; dr < height - 1; ++dr) {
            if (dr != height / 2) {
                put(layout, column, row + dr, wall);
                put(layout, column + width - 1, row + dr, wall);
            }
        }
    }
}

// Crosswise walls with openings, like lines of trenches.
void StageDesigner::placeBands(StageLayout& layout, const Theme& theme) {
    const int spacing = random_.between(3, 5);
    for (int r = random_.between(3, 4); r < designRows_ - 2; r += spacing) {
        int c = random_.between(0, 2);
        while (c < kHalfBlocks) {
            const int run = random_.between(2, 3 + theme.density / 3);
            const Wall wall = pickWall(theme);
            // A run may carry c past column 12; put() drops the excess and the outer loop ends. A
            // run that does reach column 12 continues into its mirror image.
            for (int i = 0; i < run; ++i, ++c) {
                put(layout, c, r, wall);
            }
            c += random_.between(1, 3);
        }
    }
}

// A lattice of posts, some grown into short walls.
void StageDesigner::placeLattice(StageLayout& layout, const Theme& theme) {
    const int step = random_.between(2, 3);
    for (int r = 3; r < designRows_ - 2; r += step) {
        for (int c = 1; c < kHalfBlocks; c += step) {
            // Density 6 fills 84% of the posts; the top value of 8 fills 92%.
            if (!random_.chance(60 + 4 * theme.density)) {
                continue;
            }
            const Wall wall = pickWall(theme);
            put(layout, c, r, wall);
            // Half of the posts stay single, a quarter grow to the right and a quarter upwards.
            // With a step of 2, growth closes the gap to the next post.
            switch (random_.below(4)) {
                case 0:
                    put(layout, c + 1, r, wall);
                    break;
                case 1:
                    put(layout, c, r + 1, wall);
                    break;
                default:
                    break;
            }
        }
    }
}

void StageDesigner::placeWater(StageLayout& layout, const Theme& theme) {
    // Water never replaces a wall and stays out of the two bottom rows. Blocks outside the drawn
    // part are skipped, so pools may hang over the edge.
    auto flood = [&](int c, int r) {
        if (c >= 0 && c < kHalfBlocks && r >= 2 && r < designRows_) {
            Block& b = layout.block(c, r);
            if (b.wall == Wall::None) {
                b.ground = Ground::Water;
            }
        }
    };
    for (int i = 0; i < theme.waterPools; ++i) {
        const int width = random_.between(1, 3);
        const int height = random_.between(1, 2);
        const int column = random_.between(0, kHalfBlocks - 2);
        const int row = random_.between(4, designRows_ - 4);
        for (int dc = 0; dc < width; ++dc) {
            for (int dr = 0; dr < height; ++dr) {
                flood(column + dc, row + dr);
            }
        }
    }
    if (theme.river) {
        // Bridges keep the far bank in reach; the mirror gives the same ones on the right.
        const int row = random_.between(8, 13);
        const int bridge = random_.between(1, 5);
        // The first bridge covers at most columns 5 and 6 and the second starts at 8 or later, so
        // they never merge. Each is two blocks wide, just enough for a tank. Bridges at 3 and 9
        // reappear on the right at columns 21-22 and 15-16.
        const int second = random_.between(8, kHalfBlocks - 2);
        for (int c = 0; c < kHalfBlocks; ++c) {
            if (c != bridge && c != bridge + 1 && c != second && c != second + 1) {
                // The wall has to go first, because flood() leaves walled blocks dry. Bridge
                // columns are not touched, so a wall or pool already there remains.
                layout.block(c, row).wall = Wall::None;
                flood(c, row);
            }
        }
    }
}

void StageDesigner::placeIce(StageLayout& layout, const Theme& theme) {
    for (int i = 0; i < theme.icePatches; ++i) {
        const int width = random_.between(3, 6);
        const int height = random_.between(3, 5);
        const int column = random_.between(0, kHalfBlocks - 3);
        const int row = random_.between(2, designRows_ - height);
        // These blocks are written directly, not through put(), so the loop has to stop at the
        // middle and the top itself.
        for (int dc = 0; dc < width && column + dc < kHalfBlocks; ++dc) {
            for (int dr = 0; dr < height && row + dr < designRows_; ++dr) {
                Block& b = layout.block(column + dc, row + dr);
                // Water stays water, but walls are not checked: ice can lie under a wall.
                if (b.ground == Ground::Plain) {
                    b.ground = Ground::Ice;
                }
            }
        }
    }
}

void StageDesigner::placeTrees(StageLayout& layout, const Theme& theme) {
    for (int i = 0; i < theme.treeClusters; ++i) {
        const int width = random_.between(2, 4);
        const int height = random_.between(1, 3);
        const int column = random_.between(0, kHalfBlocks - 2);
        const int row = random_.between(3, designRows_ - 2);
        for (int dc = 0; dc < width && column + dc < kHalfBlocks; ++dc) {
            for (int dr = 0; dr < height && row + dr < designRows_; ++dr) {
                // Ice is allowed under the trees.
                Block& b = layout.block(column + dc, row + dr);
                // Cover over a wall or water would read as open ground to the kind test.
                if (b.wall == Wall::None && b.ground != Ground::Water) {
                    b.cover = true;
                }
            }
        }
    }
}

// Entries are in points and lie on multiples of 16, so dividing by the block size gives an exact
// tank position: 384 is 24, the last one. Left and right entries pair up, which keeps the mirrored
// map fair to both sides.
void StageDesigner::placeEntries(StageLayout& layout, const Theme& theme) {
    constexpr int kTop = 384;    // the top row of entry squares
    constexpr int kRight = 384;  // the right column
    layout.entries.clear();
    if (duel_) {
        // Corners and sides only: the top centre is a player's start.
        layout.entries = {{0, kTop}, {kRight, kTop}, {0, 192}, {kRight, 192}};
        if (theme.entryCount == 6) {
            layout.entries.push_back({0, 96});
            layout.entries.push_back({kRight, 96});
        }
        return;
    }
    if (theme.entryCount % 2 == 1) {
        layout.entries = {{0, kTop}, {192, kTop}, {kRight, kTop}};
    } else {
        layout.entries = {{0, kTop}, {128, kTop}, {256, kTop}, {kRight, kTop}};
    }
    if (theme.entryCount >= 5) {
        // Heights from 160 to 288 points, block rows 10 to 18, are clear of both the top entries
        // and the fortress.
        const int y = 32 * random_.between(5, 9);
        layout.entries.push_back({0, y});
        layout.entries.push_back({kRight, y});
    }
}

// Copies whole blocks, ground and cover included. Left to right comes first, so the rows are
// complete when a duel copies its bottom half to the top: row 0 goes to row 25 and row 12 to row
// 13.
void StageDesigner::mirror(StageLayout& layout) const {
    for (int r = 0; r < designRows_; ++r) {
        for (int c = 0; c < kHalfBlocks; ++c) {
            layout.block(kBlocks - 1 - c, r) = layout.block(c, r);
        }
    }
    if (duel_) {
        for (int r = 0; r < designRows_; ++r) {
            for (int c = 0; c < kBlocks; ++c) {
                layout.block(c, kBlocks - 1 - r) = layout.block(c, r);
            }
        }
    }
}

// Empties the squares where tanks appear, whatever the patterns put there. It has to follow
// mirror() and placeEntries().
void StageDesigner::clearReserved(StageLayout& layout) const {
    auto clear = [&](const BlockRect& rect) {
        for (int r = rect.row; r < rect.row + rect.height; ++r) {
            for (int c = rect.column; c < rect.column + rect.width; ++c) {
                layout.block(c, r) = Block{};
            }
        }
    };
    if (duel_) {
        for (const BlockRect& rect : kDuelStarts) {
            clear(rect);
        }
        for (const BlockRect& rect : kDuelFortressEnds) {
            clear(rect);
        }
    } else {
        clear(kFortress);
        for (const BlockRect& rect : kCampaignStarts) {
            clear(rect);
        }
    }
    for (const EntryPoint& entry : layout.entries) {
        const BlockRect square{entry.x / kBlockPoints, entry.y / kBlockPoints, 2, 2};
        clear(square);
        if (duel_) {
            // The arena stays the same seen from either end.
            clear({square.column, kBlocks - square.row - square.height, 2, 2});
        }
    }
    // The upper part of a boss stage loses walls, cover and water but keeps its ice.
    if (!duel_ && isBossStage(stage_)) {
        for (int r = kBossFirstBlockRow; r < kBlocks; ++r) {
            for (int c = 0; c < kBlocks; ++c) {
                Block& b = layout.block(c, r);
                b.wall = Wall::None;
                b.cover = false;
                if (b.ground == Ground::Water) {
                    b.ground = Ground::Plain;
                }
            }
        }
    }
}

// Works on cells, finer than blocks, and over the whole map, so decorations are not mirrored.
void StageDesigner::decorate(StageLayout& layout, const Theme& theme) {
    for (int r = 0; r < StageLayout::kCells; ++r) {
        for (int c = 0; c < StageLayout::kCells; ++c) {
            // Drawn for every cell, with or without ice, so the number of draws does not depend on
            // where the ice lies.
            layout.iceVariant(c, r) = static_cast<std::uint8_t>(random_.below(16));
            if (!random_.chance(theme.decorationPercent)) {
                continue;
            }
            const bool sand = random_.chance(theme.sandPercent);
            // Picks one of eight consecutive tiles. In a desert 24% of cells are decorated and 90%
            // of those are sand, so about 22% of all cells show sand.
            layout.decoration(c, r) = (sand ? kSandFirstGid : kGrassFirstGid) + random_.below(8);
        }
    }
}

}  // namespace stagemaps
