// The fortress tables as the level uses them: laid on "Terrain-1" by layer cell, they make the
// walls and roof around the base in game cells.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/base/RefPtr.h"
#include "fortara/sprites/map/MapTestFixture.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/map/FortressTiles.h"

namespace fortara::testing {
namespace {

// Checks the two fortress tables first as plain data and then as tiles on a map. The first test
// compares cells, gids and order entry by entry. The second lays each table on "Terrain-1" by
// layer cell and reads the whole map back by game cell, so the turn from rows counted from the top
// to rows counted from the bottom is covered as well.
class FortressTilesTest : public MapTest {};

TEST_F(FortressTilesTest, TablesShareCellsAndFollowTheQuarterRule) {
    ASSERT_EQ(kBrickFortress.size(), 32u);
    ASSERT_EQ(kSteelFortress.size(), 32u);
    const struct {
        bool evenColumn, oddRow;
        int brick, steel;
    } quarters[] = {
        {true, true, 49, 145},    // lower left
        {true, false, 33, 129},   // upper left
        {false, true, 50, 146},   // lower right
        {false, false, 34, 130},  // upper right
    };
    for (std::size_t i = 0; i < kFortressTileCount; ++i) {
        SCOPED_TRACE(i);
        const FortressTile& brick = kBrickFortress[i];
        EXPECT_EQ(kSteelFortress[i].layerCell(), brick.layerCell());
        for (const auto& q : quarters) {
            // The four rows cover every pairing of even or odd column and row, so exactly one
            // applies to a tile. Cell (22, 51) has an even column and an odd row: brick 49, steel
            // 145.
            if ((brick.column % 2 == 0) == q.evenColumn && (brick.layerRow % 2 == 1) == q.oddRow) {
                EXPECT_EQ(brick.gid, q.brick);
                EXPECT_EQ(kSteelFortress[i].gid, q.steel);
            }
        }
    }
    // The order: walls column by column from the bottom row up, then the roof.
    EXPECT_EQ(kBrickFortress[0].layerCell(), (LayerCell{22, 51}));
    // Each wall column holds six tiles, so index 5 ends the first and 6 starts the next. Four
    // columns take 24 entries, and the roof's 4 by 2 cells fill the remaining 8.
    EXPECT_EQ(kBrickFortress[5].layerCell(), (LayerCell{22, 46}));
    EXPECT_EQ(kBrickFortress[6].layerCell(), (LayerCell{23, 51}));
    EXPECT_EQ(kBrickFortress[12].layerCell(), (LayerCell{28, 51}));
    EXPECT_EQ(kBrickFortress[23].layerCell(), (LayerCell{29, 46}));
    EXPECT_EQ(kBrickFortress[24].layerCell(), (LayerCell{24, 47}));
    EXPECT_EQ(kBrickFortress[31].layerCell(), (LayerCell{27, 46}));
}

TEST_F(FortressTilesTest, WallsAndRoofStandAroundTheBaseInGameCells) {
    writeMap("maps/1.tmx", kAllTerrain);
    engine::RefPtr<ClassicTMXMap> map = ClassicTMXMap::create("maps/1.tmx");
    ASSERT_NE(map, nullptr);

    std::set<std::pair<int, int>> expected;
    // Game rows 0 to 5 are layer rows 51 down to 46.
    for (int column : {22, 23, 28, 29}) {
        for (int row = 0; row <= 5; ++row) {
            expected.insert({column, row});
        }
    }
    for (int column = 24; column <= 27; ++column) {
        expected.insert({column, 4});
        expected.insert({column, 5});
    }

    const struct {
        const std::array<FortressTile, kFortressTileCount>& table;
        TileType kind;
    } tables[] = {{kBrickFortress, TileType::Brick}, {kSteelFortress, TileType::Steel}};
    // Steel is laid over the brick without clearing the map. That works because both tables use
    // the same cells; a brick left over would fail the check of its kind.
    for (const auto& t : tables) {
        for (const FortressTile& tile : t.table) {
            map->getLayer("Terrain-1")
                ->setTileGID(static_cast<std::uint32_t>(tile.gid), tile.layerCell().toVec2());
        }
        std::set<std::pair<int, int>> found;
        // The scan takes in every cell of the map, so a tile laid outside the expected shape is
        // found too.
        for (int column = 0; column < kMapCells; ++column) {
            for (int row = 0; row < kMapCells; ++row) {
                const TileType kind = map->whatTileIs({static_cast<float>(column), static_cast<float>(row)});
                if (kind != TileType::Empty) {
                    EXPECT_EQ(kind, t.kind) << column << ", " << row;
                    found.insert({column, row});
                }
            }
        }
        EXPECT_EQ(found, expected);
    }
}

}  // namespace
}  // namespace fortara::testing
