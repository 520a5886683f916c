// Which kind of tile a cell holds, the cell and point conversions, the touch test, and the
// refusal of cells outside the map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "fortara/sprites/map/MapTestFixture.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara::testing {
namespace {

using engine::Vec2;

class TileKindsAndGeometryTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // One brick quarter in the file: layer cell (5, 0), the top row, is game cell (5, 51).
        writeMap("maps/1.tmx", kAllTerrain, {{"Terrain-1", {{{5, 0}, 33}}}});
        // No ground layers and no second wall.
        writeMap("maps/2.tmx", {"Terrain-1", "Terrain-1-z", "Terrain-2"});
        map_ = ClassicTMXMap::create("maps/1.tmx");
        ASSERT_NE(map_, nullptr);
    }

    // Sets a gid through the engine layer, at a game cell turned into a layer cell by hand.
    static void put(ClassicTMXMap* map, const char* layer, const GameCell& cell, std::uint32_t gid) {
        map->getLayer(layer)->setTileGID(gid, Vec2(cell.column, kMapCells - 1 - cell.row));
    }

    engine::RefPtr<ClassicTMXMap> map_;
};

TEST_F(TileKindsAndGeometryTest, KindOfEachLayerMixture) {
    EXPECT_EQ(map_->whatTileIs({5, 51}), TileType::Brick) << "rows of the file count from the top";
    EXPECT_EQ(map_->whatTileIs({5, 0}), TileType::Empty);

    const struct {
        const char* what;
        std::uint32_t ground, groundDecor, walls, secondWalls, cracks, cover;
        TileType expected;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0, TileType::Empty},
        {"decor and cracks are only drawn", 0, 200, 0, 0, 35, 0, TileType::Empty},
        {"cover over brick", 0, 0, 33, 0, 0, 7, TileType::Cover},
        {"cover over ice", 100, 0, 0, 0, 0, 7, TileType::Ice},
        {"cover over water", 200, 0, 0, 0, 0, 7, TileType::Cover},
        {"cover over ice and steel", 96, 0, 130, 0, 0, 1, TileType::Ice},
        {"second wall over steel", 0, 0, 130, 3, 0, 0, TileType::SecondWall},
        {"second wall over brick", 0, 0, 33, 200, 0, 0, TileType::SecondWall},
        {"wall over water", 200, 0, 40, 0, 0, 0, TileType::Brick},
        {"wall 31", 0, 0, 31, 0, 0, 0, TileType::Empty},
        {"wall 32", 0, 0, 32, 0, 0, 0, TileType::Brick},
        {"wall 51", 0, 0, 51, 0, 0, 0, TileType::Brick},
        {"wall 52", 0, 0, 52, 0, 0, 0, TileType::Empty},
        {"wall 127", 0, 0, 127, 0, 0, 0, TileType::Empty},
        {"wall 128", 0, 0, 128, 0, 0, 0, TileType::Steel},
        {"wall 178", 0, 0, 178, 0, 0, 0, TileType::Steel},
        {"wall 179", 0, 0, 179, 0, 0, 0, TileType::Empty},
        {"ground 95", 95, 0, 0, 0, 0, 0, TileType::Empty},
        {"ground 96", 96, 0, 0, 0, 0, 0, TileType::Ice},
        {"ground 113", 113, 0, 0, 0, 0, 0, TileType::Ice},
        {"ground 114", 114, 0, 0, 0, 0, 0, TileType::Empty},
        {"ground 191", 191, 0, 0, 0, 0, 0, TileType::Empty},
        {"ground 192", 192, 0, 0, 0, 0, 0, TileType::Water},
        {"ground 214, the last water animation frame", 214, 0, 0, 0, 0, 0, TileType::Water},
        {"ground 215", 215, 0, 0, 0, 0, 0, TileType::Empty},
    };
    const GameCell cell{2, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(map_.get(), "Terrain-0", cell, c.ground);
        put(map_.get(), "Terrain-0-a", cell, c.groundDecor);
        put(map_.get(), "Terrain-1", cell, c.walls);
        put(map_.get(), "Terrain-1-a", cell, c.secondWalls);
        put(map_.get(), "Terrain-1-z", cell, c.cracks);
        put(map_.get(), "Terrain-2", cell, c.cover);
        EXPECT_EQ(map_->whatTileIs(cell), c.expected);
    }
}

// The map keeps the kinds it has read; every way a tile changes must reach the next answer.
TEST_F(TileKindsAndGeometryTest, AKindAlreadyReadFollowsEveryLaterChangeOfTheCell) {
    engine::TileMapLayer* walls = map_->getWallsLayer();
    ASSERT_NE(walls, nullptr);
    const GameCell brick{5, 51};
    const GameCell beside{6, 51};
    EXPECT_EQ(map_->whatTileIs(brick), TileType::Brick);
    EXPECT_EQ(map_->whatTileIs(beside), TileType::Empty);
    map_->removeTileAt(brick, walls);
    EXPECT_EQ(map_->whatTileIs(brick), TileType::Empty) << "a shot took the wall";
    map_->changeTileGid(brick, 130, walls);
    EXPECT_EQ(map_->whatTileIs(brick), TileType::Steel) << "a pickup armoured it";
    put(map_.get(), "Terrain-0", beside, 200);
    EXPECT_EQ(map_->whatTileIs(beside), TileType::Water) << "straight through the engine layer";
    map_->changeTileGid(beside, 0, map_->getLayer("Terrain-0"));
    EXPECT_EQ(map_->whatTileIs(beside), TileType::Empty) << "the water animation's layer";
    EXPECT_EQ(map_->whatTileIs(brick), TileType::Steel);

    // A saved edit log replayed into a fresh map of the same file.
    engine::RefPtr<ClassicTMXMap> again = ClassicTMXMap::create("maps/1.tmx");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->whatTileIs(brick), TileType::Brick);
    ASSERT_TRUE(again->load(map_->save()));
    EXPECT_EQ(again->whatTileIs(brick), TileType::Steel);

    // More changes between two reads than a layer remembers, the last of them to the brick.
    for (std::size_t i = 0; i <= engine::TileMapLayer::kRememberedChanges; ++i) {
        put(map_.get(), "Terrain-1", {static_cast<float>(i % 52), static_cast<float>(10 + i / 52)}, 33);
    }
    map_->removeTileAt(brick, walls);
    EXPECT_EQ(map_->whatTileIs(brick), TileType::Empty);
    EXPECT_EQ(map_->whatTileIs({0, 10}), TileType::Brick) << "the first of them, no longer remembered";
}

// A front strip's kinds asked together: each is its cell's own, also for a cell changed after
// the last ask, and the strip ends, without a refusal, at its first cell outside the map.
TEST_F(TileKindsAndGeometryTest, AStripsKindsAreEachCellsOwnUpToItsFirstCellOutside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GameCell strip[] = {{4, 51}, {5, 51}, {6, 51}, {5.5f, 51}, {7, 51}};
    TileType kinds[5] = {};
    ASSERT_EQ(map_->kindsWhileInside(strip, 3, kinds), 3u);
    EXPECT_EQ(kinds[0], TileType::Empty);
    EXPECT_EQ(kinds[1], TileType::Brick);
    EXPECT_EQ(kinds[2], TileType::Empty);

    map_->changeTileGid(strip[2], 130, map_->getWallsLayer());
    ErrorLines errors;
    ASSERT_EQ(map_->kindsWhileInside(strip, 5, kinds), 3u) << "a part cell lies outside";
    EXPECT_EQ(kinds[1], TileType::Brick);
    EXPECT_EQ(kinds[2], TileType::Steel) << "changed after the kinds were last read";
    const GameCell outside[] = {{51, 0}, {52, 0}, {0, -1}, {nan, 0}, {0, 51}};
    EXPECT_EQ(map_->kindsWhileInside(outside, 5, kinds), 1u);
    EXPECT_EQ(map_->kindsWhileInside(outside + 2, 3, kinds), 0u);
    EXPECT_EQ(map_->kindsWhileInside(outside + 3, 2, kinds), 0u);
    EXPECT_TRUE(errors.lines.empty());
}

// A line of cells asked at once gives what asking its cells one by one gives: their kinds up
// to the first outside the map, both while the kept kinds are current and just after a change.
TEST_F(TileKindsAndGeometryTest, ALinesKindsAreThoseOfItsCellsAskedOneByOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const GameCell cell : {GameCell{49, 10}, GameCell{51, 11}, GameCell{10, 50}, GameCell{11, 48}}) {
        put(map_.get(), "Terrain-1", cell, 33);
    }
    put(map_.get(), "Terrain-1", {50, 10}, 130);
    const GameCell firsts[] = {{0, 0},  {48, 10}, {50, 10}, {10, 48},   {11, 47},  {51, 51},
                               {-1, 5}, {5.5f, 5}, {52, 0}, {nan, 0}, {3, -0.5f}, {3, 52}};
    std::uint32_t gid = 33;
    for (const bool changedJustBefore : {false, true}) {
        for (const bool alongRow : {true, false}) {
            for (const GameCell& first : firsts) {
                SCOPED_TRACE(std::to_string(first.column) + ", " + std::to_string(first.row) +
                             (alongRow ? " along the row" : " up the column") +
                             (changedJustBefore ? ", a tile changed just before" : ""));
                GameCell cells[4];
                for (int i = 0; i < 4; ++i) {
                    const auto step = static_cast<float>(i);
                    cells[i] = alongRow ? GameCell{first.column + step, first.row} : GameCell{first.column, first.row + step};
                }
                if (changedJustBefore) {
                    // A cell no line reaches: the kept kinds are behind all the same.
                    gid = gid == 33 ? 130 : 33;
                    put(map_.get(), "Terrain-1", {20, 20}, gid);
                }
                TileType line[4] = {};
                const std::size_t inLine = map_->kindsInLine(first, alongRow, 4, line);
                TileType one[4] = {};
                const std::size_t each = map_->kindsWhileInside(cells, 4, one);
                ASSERT_EQ(inLine, each);
                for (std::size_t i = 0; i < each; ++i) {
                    EXPECT_EQ(line[i], one[i]) << i;
                }
            }
        }
    }
}

TEST_F(TileKindsAndGeometryTest, MissingLayersHoldNoTiles) {
    engine::RefPtr<ClassicTMXMap> bare = ClassicTMXMap::create("maps/2.tmx");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->whatTileIs({3, 3}), TileType::Empty);
    put(bare.get(), "Terrain-2", {3, 3}, 7);
    EXPECT_EQ(bare->whatTileIs({3, 3}), TileType::Cover) << "no ground under the cover";
    EXPECT_FALSE(bare->checkTileType("Terrain-0", {3, 48}, 0, 0));
    EXPECT_FALSE(bare->checkTileType("Terrain-1-a", {3, 48}, 0, 0));
}

TEST_F(TileKindsAndGeometryTest, CheckTileTypeReadsLayerCells) {
    const struct {
        const char* layer;
        LayerCell cell;
        std::uint32_t low, high;
        bool expected;
    } cases[] = {
        {"Terrain-1", {5, 0}, 0, 0, true},    // any tile
        {"Terrain-1", {5, 51}, 0, 0, false},  // the game cell of the same numbers
        {"Terrain-1", {5, 0}, 33, 33, true},  // range edges count
        {"Terrain-1", {5, 0}, 34, 50, false}, {"Terrain-1", {5, 0}, 1, 33, true},
        {"Terrain-2", {5, 0}, 0, 0, false},   {"Terrain-9", {5, 0}, 0, 0, false},  // no such layer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + std::to_string(c.low) + ".." + std::to_string(c.high));
        EXPECT_EQ(map_->checkTileType(c.layer, c.cell, c.low, c.high), c.expected);
    }
}

TEST_F(TileKindsAndGeometryTest, PointsAndCells) {
    const struct {
        Vec2 point;
        GameCell cell;
    } rounding[] = {
        {{12, 4}, {2, 1}},                                                       // 1.5 and 0.5 round up
        {{0, 0}, {0, 0}},        {{3.9f, 4.1f}, {0, 1}}, {{11.9f, 20}, {1, 3}},  // 1.4875 down, 2.5 up
        {{-4, -12}, {-1, -2}},    // halves away from zero below zero too
        {{-3.9f, 415}, {0, 52}},  // the far edge rounds past the last cell
        {{3.9999998f, -3.9999998f}, {0, 0}},  // the float just below a half, either sign
        {{1e8f, -1e8f}, {12500000, -12500000}},  // far off, already whole
    };
    for (const auto& c : rounding) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        EXPECT_EQ(map_->tilePosFromLocation(c.point), c.cell);
    }

    // Centres of layer cells: row 0 is the top row.
    EXPECT_EQ(map_->LocationFromTilePos({0, 0}), Vec2(4, 412));
    EXPECT_EQ(map_->LocationFromTilePos({51, 51}), Vec2(412, 4));
    EXPECT_EQ(map_->LocationFromTilePos({17.5f, 49.5f}), Vec2(144, 16)) << "the players' start point";

    EXPECT_TRUE(map_->rectFromTilePos({2, 1}).equals(engine::Rect(16, 8, 8, 8)));
    EXPECT_TRUE(map_->rectFromTilePos({51, 51}).equals(engine::Rect(408, 408, 8, 8)));

    // A hit tile as the bullets build it: kind, rectangle origin and cell.
    const GameCell brick{5, 51};
    const engine::Rect rect = map_->rectFromTilePos(brick);
    ClassicGid* tile = ClassicGid::create(map_->whatTileIs(brick), rect.origin.x, rect.origin.y, brick);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getKind(), TileType::Brick);
    EXPECT_EQ(tile->getX(), 40.f);
    EXPECT_EQ(tile->getY(), 408.f);
    EXPECT_EQ(tile->getCell(), brick);
}

TEST_F(TileKindsAndGeometryTest, NodesTouchWithinACellLessTwoPoints) {
    // Each node reaches 2 points from its position (half a cell less 2): 4 points apart touch.
    const struct {
        Vec2 b;
        bool touch;
    } cases[] = {
        {{0, 0}, true},  {{4, 0}, true},      {{-4, 0}, true},      {{0, 4}, true},
        {{4, -4}, true}, {{4.01f, 0}, false}, {{0, -4.01f}, false}, {{3, 4.5f}, false},
    };
    engine::RefPtr<engine::Node> a = engine::Node::create();
    engine::RefPtr<engine::Node> b = engine::Node::create();
    a->setPosition(Vec2(100, 100));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.b.x) + ", " + std::to_string(c.b.y));
        b->setPosition(Vec2(100 + c.b.x, 100 + c.b.y));
        EXPECT_EQ(map_->isTouchEachOther(a.get(), b.get()), c.touch);
        EXPECT_EQ(map_->isTouchEachOther(b.get(), a.get()), c.touch);
    }
    EXPECT_FALSE(map_->isTouchEachOther(a.get(), nullptr));
}

TEST_F(TileKindsAndGeometryTest, CellsOutsideTheMapAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GameCell outside[] = {{52, 0},
                                {0, 52},
                                {-1, 0},
                                {0, -1},
                                {nan, 0},
                                {0, 1e30f},
                                // Not a whole cell: the engine would take it for cell (5, 51).
                                {5.5f, 51}};
    engine::TileMapLayer* walls = map_->getLayer("Terrain-1");
    const std::vector<std::uint32_t> before = allGids(*map_);
    for (const GameCell& cell : outside) {
        SCOPED_TRACE(std::to_string(cell.column) + ", " + std::to_string(cell.row));
        ErrorLines errors;
        EXPECT_EQ(map_->whatTileIs(cell), TileType::Empty);
        map_->changeTileGid(cell, 0, walls);
        map_->removeTileAt(cell, walls);
        EXPECT_FALSE(map_->checkTileType("Terrain-1", toLayerCell(cell, kMapCells), 0, 0));
        EXPECT_EQ(errors.lines.size(), 4u) << "one line per refused call";
    }
    EXPECT_TRUE(map_->getEditLog().empty());
    EXPECT_EQ(allGids(*map_), before);

    ErrorLines errors;
    map_->changeTileGid({5, 51}, -2, walls);
    map_->changeTileGid({5, 51}, 0, nullptr);
    map_->removeTileAt({5, 51}, nullptr);
    EXPECT_EQ(errors.lines.size(), 3u);
    EXPECT_TRUE(map_->getEditLog().empty());
    EXPECT_EQ(map_->whatTileIs({5, 51}), TileType::Brick);
}

}  // namespace
}  // namespace fortara::testing
