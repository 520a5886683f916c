// The rules, by number:
//  1. Orthogonal, 52 x 52 cells, the six terrain layers present and 52 x 52 each, "Terrain-1-z"
//     empty, the object group "EntryPoints".
//  2. Each layer holds only its own gids; walls, steel, water, trees and second walls only as
//     whole 2 x 2 blocks (even column and even layer row take the upper-left gid).
//  3. No cover over a wall, a second wall or water (the kind test would let tanks through).
//  4. Campaign: the fortress cells hold the brick fortress and nothing on "Terrain-1-a",
//     "Terrain-2" or water; the base cells hold nothing but ground decoration.
//  5. Start boxes clear of walls, second walls and water; duel maps leave the fortress cells
//     empty and are mirror-symmetric top to bottom.
//  6. Three to six entry points of 32 x 32 points on the top row or the side columns (never the
//     bottom row), their 4 x 4 cells clear, none over a start box.
//  7. From every entry a tank (4 x 4 cells, on the 2-cell grid) reaches the fortress (campaign)
//     and every start box without crossing steel or water.
//  8. Boss stages: game rows 30 to 51 hold no walls, second walls, water or cover.
//  9. Layer data: CSV for stage mod 3 = 0, base64 + zlib for 1, base64 + gzip for 2.
#include "fortara/sprites/stagemaps/StageMapRules.h"

#include <array>
#include <cmath>
#include <deque>
#include <pugixml.hpp>
#include <sstream>

#include "sprites/map/FortressTiles.h"

namespace fortara::testing {

namespace {

// Side of the square board in cells of 8 points, 416 points in all. Game rows count up from the
// bottom and layer rows count down from the top, so one turns into the other as 51 minus the row.
constexpr int kCells = 52;
constexpr int kEntryPoints = 32;  // an entry square's side, and the grid entry points sit on
// An entry square is 32 points high, so its lower edge on the top row is 416 - 32 = 384. The right
// column follows the same sum.
constexpr int kTopRow = 384;      // entry squares along the top edge
constexpr int kRightColumn = 384;
constexpr int kBossFirstRow = 30;

const char* const kLayers[] = {"Terrain-0",   "Terrain-0-a", "Terrain-1",
                               "Terrain-1-a", "Terrain-1-z", "Terrain-2"};

// A half-open box of cells with its lower-left corner at column, row; the cell at column + width
// is already outside.
struct CellBox {
    int column, row, width, height;  // game cells
    bool contains(int c, int r) const {
        return c >= column && c < column + width && r >= row && r < row + height;
    }
    // Boxes that merely touch do not overlap: columns 16 to 19 against a box starting at column 20
    // fail on 20 < 20.
    bool overlaps(const CellBox& o) const {
        return column < o.column + o.width && o.column < column + width && row < o.row + o.height &&
               o.row < row + height;
    }
};

// Columns 24 to 27, rows 0 to 3, in the middle of the bottom edge.
constexpr CellBox kBase{24, 0, 4, 4};
const std::vector<CellBox> kCampaignStarts = {{16, 0, 4, 4}, {32, 0, 4, 4}};
// The two boxes mirror each other under row to 51 - row, which the symmetry check of duel maps
// relies on: rows 0 to 3 land on rows 48 to 51.
const std::vector<CellBox> kDuelStarts = {{24, 0, 4, 4}, {24, 48, 4, 4}};

// A block kind: its upper-left gid and the layer it lives on.
struct BlockKind {
    const char* name;
    const char* layer;
    std::uint32_t upperLeft;
};
const BlockKind kBlockKinds[] = {
    {"brick", "Terrain-1", 33}, {"steel", "Terrain-1", 129},         {"water", "Terrain-0", 193},
    {"trees", "Terrain-2", 65}, {"second wall", "Terrain-1-a", 225},
};

// The four quarters are two neighbours in one tileset row and the two below them, 16 gids on. For
// brick at 33 they are 33, 34, 49 and 50. An empty cell, gid 0, is a quarter of nothing.
bool isQuarterOf(std::uint32_t gid, std::uint32_t upperLeft) {
    return gid == upperLeft || gid == upperLeft + 1 || gid == upperLeft + 16 || gid == upperLeft + 17;
}
bool isIce(std::uint32_t gid) {
    return gid >= 97 && gid <= 112;
}

// Runs the numbered rules over one map and gathers every break in the order found. Structure comes
// first because the cell loops need full-size layers; after it, tile rules read gids through
// gid(), while symmetry and reachability ask the map for the tile kind. entries() must run before
// reachability(), which searches from the entry boxes it leaves behind.
class Checker {
public:
    // The map and the text are held by reference, so both must outlive the checker. A stage number
    // above 1000 makes it a duel map.
    Checker(const ClassicTMXMap& map, int stage, float scale, const std::string& text)
        : map_(map), stage_(stage), scale_(scale), text_(text), duel_(stage > 1000) {}

    std::vector<RuleBreak> run() {
        if (!structure()) {
            return breaks_;
        }
        gids();
        cover();
        if (duel_) {
            duelArena();
        } else {
            fortress();
        }
        startBoxes();
        entries();
        reachability();
        // Boss stages are the multiples of 5 up to 150. Stage 155 and the duel stages fail the
        // first test.
        if (stage_ <= 150 && stage_ % 5 == 0) {
            bossGround();
        }
        encoding();
        return breaks_;
    }

private:
    void report(int rule, int column, int row, const std::string& what) {
        breaks_.push_back({stage_, rule, column, row, what});
    }

    // The gid at a game cell; 0 without the layer.
    std::uint32_t gid(const char* layer, int column, int row) const {
        // A missing layer reads as empty everywhere, so the later rules can still run after rule 1
        // has reported it.
        const engine::TileMapLayer* l = map_.getLayer(layer);
        // The layer wants its row from the top: game row 0 is layer row 51.
        return l ? l->getTileGIDAt(
                       engine::Vec2(static_cast<float>(column), static_cast<float>(kCells - 1 - row)))
                 : 0u;
    }
    // Any gid on the two wall layers counts, foreign ones included, so a wrong tile still blocks a
    // start box or an entry.
    bool wallAt(int c, int r) const { return gid("Terrain-1", c, r) != 0 || gid("Terrain-1-a", c, r) != 0; }
    // Terrain-0 also carries ice, which tanks may stand on, so a non-zero gid is not enough to
    // mean water.
    bool waterAt(int c, int r) const { return isQuarterOf(gid("Terrain-0", c, r), 193); }
    // Asks the map for its own verdict on the cell, so rules built on it follow the game's reading
    // of the layers instead of raw gids.
    TileType kind(int c, int r) const {
        return map_.whatTileIs(GameCell{static_cast<float>(c), static_cast<float>(r)});
    }

    // Rule 1; false when the map is too far off for the other rules to be read.
    bool structure() {
        // Only wrong sizes make the map unreadable, because the loops below would then ask for
        // cells outside a layer. A missing layer or group is reported but does not stop the check:
        // gid() reads it as 0 and entries() returns early.
        bool readable = true;
        if (map_.getMapOrientation() != engine::TileMapOrientation::ORTHOGONAL) {
            report(1, -1, -1, "not orthogonal");
        }
        if (map_.getMapSize() != engine::Size(kCells, kCells)) {
            report(1, -1, -1, "map is not 52 x 52 cells");
            readable = false;
        }
        for (const char* name : kLayers) {
            const engine::TileMapLayer* layer = map_.getLayer(name);
            if (!layer) {
                report(1, -1, -1, std::string("no layer ") + name);
            } else if (layer->getLayerSize() != engine::Size(kCells, kCells)) {
                report(1, -1, -1, std::string("layer ") + name + " is not 52 x 52 cells");
                readable = false;
            }
        }
        if (!map_.getObjectGroup("EntryPoints")) {
            report(1, -1, -1, "no object group EntryPoints");
        }
        if (!readable) {
            return false;
        }
        for (int r = 0; r < kCells; ++r) {
            for (int c = 0; c < kCells; ++c) {
                if (gid("Terrain-1-z", c, r) != 0) {
                    report(1, c, r, "a crack overlay in the file");
                }
            }
        }
        return true;
    }

    // Rule 2.
    void gids() {
        for (int r = 0; r < kCells; ++r) {
            for (int c = 0; c < kCells; ++c) {
                const std::uint32_t ground = gid("Terrain-0", c, r);
                // Allowed here are an empty cell, ice from 97 to 112, and the water quarters 193,
                // 194, 209 and 210.
                if (ground != 0 && !isIce(ground) && !isQuarterOf(ground, 193)) {
                    report(2, c, r, "Terrain-0 gid " + std::to_string(ground));
                }
                const std::uint32_t decor = gid("Terrain-0-a", c, r);
                // Gids 0 to 16 pass; 0 is an empty cell.
                if (decor > 16) {
                    report(2, c, r, "Terrain-0-a gid " + std::to_string(decor));
                }
                const std::uint32_t wall = gid("Terrain-1", c, r);
                if (wall != 0 && !isQuarterOf(wall, 33) && !isQuarterOf(wall, 129)) {
                    report(2, c, r, "Terrain-1 gid " + std::to_string(wall));
                }
                const std::uint32_t second = gid("Terrain-1-a", c, r);
                if (second != 0 && !isQuarterOf(second, 225)) {
                    report(2, c, r, "Terrain-1-a gid " + std::to_string(second));
                }
                const std::uint32_t trees = gid("Terrain-2", c, r);
                if (trees != 0 && !isQuarterOf(trees, 65)) {
                    report(2, c, r, "Terrain-2 gid " + std::to_string(trees));
                }
                for (const char* layer : kLayers) {
                    const engine::TileMapLayer* l = map_.getLayer(layer);
                    if (!l) {
                        continue;
                    }
                    const engine::Vec2 cell(static_cast<float>(c), static_cast<float>(kCells - 1 - r));
                    // The tests above look at the gid without its flip flags, so a flipped tile
                    // would pass them. Comparing both readings brings the flags to light.
                    if (l->getTileGIDWithFlagsAt(cell) != l->getTileGIDAt(cell)) {
                        report(2, c, r, std::string("flipped tile on ") + layer);
                    }
                }
            }
        }
        // Whole, aligned blocks: each quarter where its block puts it, all four present.
        for (const BlockKind& kind : kBlockKinds) {
            // Runs over layer rows because blocks are aligned from the top. Layer row 30 is game
            // row 21, so a block's upper-left quarter sits on an odd game row and its lower half
            // on the even row beneath.
            for (int layerRow = 0; layerRow < kCells; ++layerRow) {
                for (int c = 0; c < kCells; ++c) {
                    const int r = kCells - 1 - layerRow;
                    const std::uint32_t g = gid(kind.layer, c, r);
                    // Brick and steel share Terrain-1, so each pass skips the other kind as well
                    // as empty cells. Foreign gids were reported by the first pass.
                    if (!isQuarterOf(g, kind.upperLeft)) {
                        continue;
                    }
                    // The cell's parity alone decides which quarter belongs there. Column 11 on
                    // layer row 31 must hold brick 33 + 1 + 16 = 50, while a steel 129 at column
                    // 11, layer row 30, is misplaced because 130 is due.
                    const std::uint32_t expected =
                        kind.upperLeft + (c % 2 == 1 ? 1u : 0u) + (layerRow % 2 == 1 ? 16u : 0u);
                    if (g != expected) {
                        report(2, c, r,
                               std::string("misplaced ") + kind.name + " quarter " + std::to_string(g));
                        // A misplaced quarter gets this one report and is not also judged as part
                        // of a block.
                        continue;
                    }
                    // Check each block once, from its upper-left quarter.
                    if (c % 2 == 1 || layerRow % 2 == 1) {
                        // The other three quarters only ask whether their upper-left quarter is
                        // there. If it is, the test made from that quarter finds any gap and
                        // reports it once; if it is not, each remaining quarter reports itself, as
                        // nothing else would.
                        const int originColumn = c - c % 2;
                        const int originRow = kCells - 1 - (layerRow - layerRow % 2);
                        if (gid(kind.layer, originColumn, originRow) != kind.upperLeft) {
                            report(2, c, r, std::string("partial ") + kind.name + " block");
                        }
                        continue;
                    }
                    // Both c and layerRow are even here, so at most 50, and the cells at c + 1 and
                    // r - 1 stay on the board. The lower half is at r - 1 because game rows fall
                    // as layer rows rise.
                    const bool whole = gid(kind.layer, c + 1, r) == kind.upperLeft + 1 &&
                                       gid(kind.layer, c, r - 1) == kind.upperLeft + 16 &&
                                       gid(kind.layer, c + 1, r - 1) == kind.upperLeft + 17;
                    if (!whole) {
                        report(2, c, r, std::string("partial ") + kind.name + " block");
                    }
                }
            }
        }
    }

    // Rule 3.
    void cover() {
        for (int r = 0; r < kCells; ++r) {
            for (int c = 0; c < kCells; ++c) {
                // Cover over ice is allowed; waterAt() tells the two grounds apart.
                if (gid("Terrain-2", c, r) != 0 && (wallAt(c, r) || waterAt(c, r))) {
                    report(3, c, r, "cover over a wall or water");
                }
            }
        }
    }

    // Rule 4.
    void fortress() {
        for (const FortressTile& tile : kBrickFortress) {
            const int r = kCells - 1 - tile.layerRow;
            // The exact gid is compared, so a steel quarter in a fortress cell is a break just
            // like an empty one.
            if (gid("Terrain-1", tile.column, r) != static_cast<std::uint32_t>(tile.gid)) {
                report(4, tile.column, r, "fortress cell without its brick");
            }
            if (gid("Terrain-1-a", tile.column, r) != 0 || gid("Terrain-2", tile.column, r) != 0 ||
                waterAt(tile.column, r)) {
                report(4, tile.column, r, "fortress cell with a second wall, cover or water");
            }
        }
        for (int r = kBase.row; r < kBase.row + kBase.height; ++r) {
            for (int c = kBase.column; c < kBase.column + kBase.width; ++c) {
                for (const char* layer : kLayers) {
                    // Wrapping the name in std::string compares the text; two char pointers would
                    // compare addresses.
                    if (std::string(layer) != "Terrain-0-a" && gid(layer, c, r) != 0) {
                        report(4, c, r, std::string("base cell holds a tile on ") + layer);
                    }
                }
            }
        }
    }

    // Rule 5, the duel half.
    void duelArena() {
        for (const FortressTile& tile : kBrickFortress) {
            if (gid("Terrain-1", tile.column, kCells - 1 - tile.layerRow) != 0) {
                report(5, tile.column, kCells - 1 - tile.layerRow, "duel map with a fortress wall");
            }
        }
        // Half the rows are enough, since row r is paired with 51 - r. A difference is reported at
        // the lower cell of the pair, so a brick at row 10 or one at row 41 both show up at row
        // 10.
        for (int r = 0; r < kCells / 2; ++r) {
            for (int c = 0; c < kCells; ++c) {
                // Kinds are compared because gids differ even on a true mirror: a brick's left
                // column shows 49 on row 10 and 33 on row 41.
                if (kind(c, r) != kind(c, kCells - 1 - r)) {
                    report(5, c, r, "not mirrored top to bottom");
                }
            }
        }
    }

    const std::vector<CellBox>& starts() const { return duel_ ? kDuelStarts : kCampaignStarts; }

    // Rule 5.
    void startBoxes() {
        for (const CellBox& box : starts()) {
            for (int r = box.row; r < box.row + box.height; ++r) {
                for (int c = box.column; c < box.column + box.width; ++c) {
                    // Cover is not refused in a start box by this test, only walls and water.
                    if (wallAt(c, r) || waterAt(c, r)) {
                        report(5, c, r, "start box not clear");
                    }
                }
            }
        }
    }

    // Rule 6; keeps the entries that lie on the grid for rule 7.
    void entries() {
        const engine::TileObjectGroup* group = map_.getObjectGroup("EntryPoints");
        // structure() has already reported the missing group.
        if (!group) {
            return;
        }
        const auto& objects = group->getObjects();
        // A wrong count does not end the rule; the entries that exist are still examined one by
        // one.
        if (objects.size() < 3 || objects.size() > 6) {
            report(6, -1, -1, std::to_string(objects.size()) + " entry points");
        }
        for (const engine::Value& value : objects) {
            const engine::ValueMap& object = value.asValueMap();
            // A missing key reads as 0, so an object without a size fails the size test.
            // Multiplying by the scale returns to points: 16 loaded at scale 2 is 32 again.
            auto read = [&](const char* key) {
                auto it = object.find(key);
                return it == object.end() ? 0.f : it->second.asFloat() * scale_;
            };
            const float x = read("x"), y = read("y");
            const std::string where = "entry (" + std::to_string(static_cast<int>(x)) + ", " +
                                      std::to_string(static_cast<int>(y)) + ")";
            if (read("width") != kEntryPoints || read("height") != kEntryPoints) {
                report(6, -1, -1, where + " is not 32 x 32");
            }
            // Leaves 0, 32, 64 and so on up to 384 on each axis. The range tests are needed as
            // well, since -32 also has a remainder of zero.
            const bool onGrid = std::fmod(x, kEntryPoints) == 0.f && std::fmod(y, kEntryPoints) == 0.f &&
                                x >= 0.f && y >= 0.f && x <= kRightColumn && y <= kTopRow;
            if (!onGrid) {
                report(6, -1, -1, where + " is off the 32-point grid");
                // An entry off the grid has no cell to name, and it is kept out of the search of
                // rule 7.
                continue;
            }
            // Eight points make one cell, so (192, 384) becomes column 24, row 48.
            const int column = static_cast<int>(x) / 8, row = static_cast<int>(y) / 8;
            // Must come before the edge test, where an entry at (0, 0) would pass as lying on the
            // left column.
            if (y == 0.f) {
                report(6, column, row, where + " on the bottom row");
                continue;
            }
            if (y != kTopRow && x != 0.f && x != kRightColumn) {
                report(6, column, row, where + " on no edge");
                continue;
            }
            const CellBox box{column, row, 4, 4};
            for (int r = row; r < row + 4; ++r) {
                for (int c = column; c < column + 4; ++c) {
                    if (wallAt(c, r) || waterAt(c, r)) {
                        report(6, c, r, where + " not clear");
                    }
                }
            }
            for (const CellBox& start : starts()) {
                if (box.overlaps(start)) {
                    report(6, column, row, where + " over a start box");
                }
            }
            // An entry with blocked cells, a wrong size or a start box beneath it is still kept.
            // Its column and row are multiples of 4, so reachability() can halve them without
            // loss.
            entries_.push_back(box);
        }
    }

    // Rule 7, over tank positions whose lower-left cell is even, as the game sees the cells.
    void reachability() {
        // (52 - 4) / 2 + 1 = 25 positions on each axis. Position p covers cells 2p to 2p + 3, and
        // the last one, 24, ends at cell 51.
        constexpr int kPositions = (kCells - 4) / 2 + 1;
        std::array<bool, kCells * kCells> blocked{};
        for (int r = 0; r < kCells; ++r) {
            for (int c = 0; c < kCells; ++c) {
                const TileType k = kind(c, r);
                // Brick does not block, since it can be shot away; the search passes through it as
                // if the field were open.
                blocked[r * kCells + c] = k == TileType::Steel || k == TileType::Water;
            }
        }
        // Callers must keep both positions within 0 to 24, as no bounds are tested here.
        auto passable = [&](int pc, int pr) {
            for (int r = 2 * pr; r < 2 * pr + 4; ++r) {
                for (int c = 2 * pc; c < 2 * pc + 4; ++c) {
                    if (blocked[r * kCells + c]) {
                        return false;
                    }
                }
            }
            return true;
        };
        for (const CellBox& entry : entries_) {
            // Each entry gets a fresh search, so one entry cannot hide that another is cut off.
            std::vector<bool> seen(kPositions * kPositions, false);
            std::deque<std::pair<int, int>> open;
            // An entry standing on steel or water leaves nothing marked as seen, and every target
            // is then reported as out of reach.
            if (passable(entry.column / 2, entry.row / 2)) {
                open.emplace_back(entry.column / 2, entry.row / 2);
                seen[(entry.row / 2) * kPositions + entry.column / 2] = true;
            }
            // Breadth-first search. A position is marked when it is queued, so it enters the queue
            // once and the loop ends after 625 positions at most.
            while (!open.empty()) {
                const auto [pc, pr] = open.front();
                open.pop_front();
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                // One step moves the tank by two cells. The old and new 4 x 4 boxes overlap, so
                // testing both covers the ground between them.
                for (const auto& s : steps) {
                    const int nc = pc + s[0], nr = pr + s[1];
                    // The bounds come first because seen and passable() index by the position
                    // without checking it.
                    if (nc >= 0 && nr >= 0 && nc < kPositions && nr < kPositions &&
                        !seen[nr * kPositions + nc] && passable(nc, nr)) {
                        seen[nr * kPositions + nc] = true;
                        open.emplace_back(nc, nr);
                    }
                }
            }
            // Two ways of arriving: touching any cell of the target, or standing exactly on it.
            auto reaches = [&](const CellBox& target, bool anyOverlap) {
                for (int pr = 0; pr < kPositions; ++pr) {
                    for (int pc = 0; pc < kPositions; ++pc) {
                        const CellBox tank{2 * pc, 2 * pr, 4, 4};
                        const bool hit = anyOverlap ? tank.overlaps(target)
                                                    : tank.column == target.column && tank.row == target.row;
                        if (hit && seen[pr * kPositions + pc]) {
                            return true;
                        }
                    }
                }
                return false;
            };
            const std::string where =
                "entry (" + std::to_string(entry.column * 8) + ", " + std::to_string(entry.row * 8) + ")";
            // The fortress: walls at columns 22-23 and 28-29 and the roof, rows 0 to 5.
            if (!duel_ && !reaches({22, 0, 8, 6}, true)) {
                report(7, entry.column, entry.row, where + " cannot reach the fortress");
            }
            for (const CellBox& start : starts()) {
                if (!reaches(start, false)) {
                    // This break names the start box's cell and the one above names the entry's,
                    // so the text carries the entry in both.
                    report(7, start.column, start.row, where + " cannot reach this start box");
                }
            }
        }
    }

    // Rule 8.
    void bossGround() {
        for (int r = kBossFirstRow; r < kCells; ++r) {
            for (int c = 0; c < kCells; ++c) {
                // Ice and the decoration on Terrain-0-a are still allowed on this ground.
                if (wallAt(c, r) || waterAt(c, r) || gid("Terrain-2", c, r) != 0) {
                    report(8, c, r, "boss ground not open");
                }
            }
        }
    }

    // Rule 9.
    void encoding() {
        // Works on the text, because gids read from the loaded map do not tell how the layer data
        // was written.
        pugi::xml_document document;
        if (!document.load_string(text_.c_str())) {
            report(9, -1, -1, "the file is no XML");
            return;
        }
        const char* const wanted[] = {"csv", "base64 zlib", "base64 gzip"};
        // Stage 4 leaves 1 and wants base64 with zlib; duel stage 1001 leaves 2 and wants gzip.
        const std::string want = wanted[stage_ % 3];
        for (const pugi::xml_node& layer : document.child("map").children("layer")) {
            const pugi::xml_node data = layer.child("data");
            // pugixml gives an empty string for an absent attribute or node, so a layer without
            // encoded data compares as "" and is reported.
            std::string got = data.attribute("encoding").value();
            // CSV data has no compression attribute, which keeps the plain "csv" free of a
            // trailing blank.
            if (data.attribute("compression")) {
                got += std::string(" ") + data.attribute("compression").value();
            }
            if (got != want) {
                report(9, -1, -1,
                       std::string(layer.attribute("name").value()) + " is " + got + ", not " + want);
            }
        }
    }

    const ClassicTMXMap& map_;
    int stage_;
    float scale_;
    const std::string& text_;
    bool duel_;
    // Filled by entries() and read by reachability().
    std::vector<CellBox> entries_;
    std::vector<RuleBreak> breaks_;
};

}  // namespace

std::string describe(const RuleBreak& broken) {
    std::ostringstream text;
    text << "stage " << broken.stage << ", rule " << broken.rule;
    // A column of -1 marks a break without a cell, and the cell is then left out.
    if (broken.column >= 0) {
        text << ", cell (" << broken.column << ", " << broken.row << ")";
    }
    text << ": " << broken.what;
    return text.str();
}

// One line for each break; an empty list gives an empty string, so a test can compare the result
// with "" and show the breaks when it fails.
std::string describe(const std::vector<RuleBreak>& breaks) {
    std::string text;
    for (const RuleBreak& broken : breaks) {
        text += describe(broken) + "\n";
    }
    return text;
}

std::vector<RuleBreak> checkStageMap(const ClassicTMXMap& map, int stage, float contentScale,
                                     const std::string& mapText) {
    // The checker lives only for this expression, so its references to the caller's map and text
    // hold throughout.
    return Checker(map, stage, contentScale, mapText).run();
}

}  // namespace fortara::testing
