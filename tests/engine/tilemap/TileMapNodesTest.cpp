// The map and layer nodes: layers in file order, gids read and changed by cell, tiles as
// sprites that follow the changes, descriptions changed before building, failed builds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TileMap.h"
#include "fixtures/engine/EngineFixture.h"
#include "engine/tilemap/MapFixtures.h"

namespace engine::testing {
namespace {

using enginetest::LogCapture;
using enginetest::TempFolder;

// Writes a small map and its tile picture in two sizes to a temporary folder for each test, builds
// nodes from them and checks what the layers report. Most tests load the map by name; two load a
// TileMapInfo first, edit it and build from that. A filled cell is drawn either from the layer's
// batch, counted by getBatchQuadCount(), or by a child sprite once getTileAt() has made one, and
// the expected counts follow that exchange. Search paths and the content scale factor are shared
// engine state, so TearDown() puts them back.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);

// Two tiles side by side, `tile` pixels each: 1 red, 2 green.
Color4B twoTiles(int x, int tile) { return x < tile ? kRed : kGreen; }

// A 4 x 3 map of 8-pixel tiles with three layers; "walls" has a flipped tile.
const std::vector<std::uint32_t> kGround = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Cells run row by row from the top, so a cell's index is y * 4 + x. The filled ones are 1, 6, 8
// and 11, which gives the four batch quads expected below. The top bit in cell 6 is the format's
// horizontal flip flag, not part of the tile number.
const std::vector<std::uint32_t> kWalls = {0, 2, 0, 0,  //
                                           0, 0, 0x80000001u, 0,  //
                                           2, 0, 0, 1};
const std::vector<std::uint32_t> kEmpty(12, 0);

// A map made without building, to look at it after a failed build.
class OpenMap : public TileMap {
public:
    // Being public, it lets a test make the map with new and call initWithMapInfo() itself; the
    // create functions return only null on failure.
    OpenMap() = default;
};

class TileMapNodesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // At factor 1 a pixel is a point, so the 8-pixel tiles can be checked with the same
        // numbers.
        director_->setContentScaleFactor(1.f);
        ASSERT_TRUE(enginetest::writePng(folder_.path() + "maps/tiles.png", 16, 8,
                                         [](int x, int) { return twoTiles(x, 8); }));
        // The same two tiles at double size, for the test that swaps the picture before building.
        ASSERT_TRUE(enginetest::writePng(folder_.path() + "maps/hd/tiles.png", 32, 16,
                                         [](int x, int) { return twoTiles(x, 16); }));
        // The picture is named "tiles.png" while the search path holds only the folder above
        // "maps", so it has to be found relative to the map file.
        folder_.put("maps/1.tmx",
                    enginetest::mapXml(4, 3, 8,
                                       "<properties><property name=\"stage\" type=\"int\" value=\"1\"/></properties>\n" +
                                           enginetest::tilesetXml(1, 8, "tiles.png", 16, 8) +
                                           enginetest::layerXml("ground", 4, 3, enginetest::csvData(kGround, 4)) +
                                           enginetest::layerXml("walls", 4, 3,
                                                                "<properties><property name=\"solid\" type=\"bool\" "
                                                                "value=\"true\"/></properties>\n" +
                                                                    enginetest::csvData(kWalls, 4)) +
                                           enginetest::layerXml("cracks", 4, 3, enginetest::csvData(kEmpty, 4)) +
                                           "<objectgroup name=\"EntryPoints\"><object name=\"a\" x=\"0\" y=\"0\" "
                                           "width=\"16\" height=\"16\"/></objectgroup>\n"));
        FileUtils::getInstance()->setSearchPaths({folder_.path()});
    }

    void TearDown() override {
        // One test raises the factor to 2; without this the value would carry over to whatever
        // runs next.
        director_->setContentScaleFactor(1.f);
        FileUtils::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }

    TempFolder folder_;
};

TEST_F(TileMapNodesTest, LayersAreChildrenInFileOrder) {
    TileMap* map = TileMap::create("maps/1.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSize(), Size(8, 8));
    // 4 columns and 3 rows of 8 points each.
    EXPECT_EQ(map->getContentSize(), Size(32, 24));
    EXPECT_EQ(map->getProperty("stage"), Value(1));

    const char* names[] = {"ground", "walls", "cracks"};
    // The object group adds no child node; only the three layers do.
    ASSERT_EQ(map->getChildrenCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        TileMapLayer* layer = map->getLayer(names[i]);
        ASSERT_NE(layer, nullptr) << names[i];
        EXPECT_EQ(map->getChildren()[i], layer);
        EXPECT_EQ(layer->getLocalZOrder(), i);
        EXPECT_EQ(layer->getLayerSize(), Size(4, 3));
        EXPECT_EQ(layer->getMapTileSize(), Size(8, 8));
        EXPECT_NE(layer->getTexture(), nullptr) << "an empty layer can still take tiles";
    }
    EXPECT_EQ(map->getLayer("walls")->getProperty("solid"), Value(true));
    EXPECT_EQ(map->getLayer("missing"), nullptr);

    // Reordered layers are still found by name.
    map->reorderChild(map->getLayer("ground"), 123456);
    EXPECT_EQ(map->getLayer("ground")->getLocalZOrder(), 123456);

    ASSERT_NE(map->getObjectGroup("EntryPoints"), nullptr);
    EXPECT_EQ(map->getObjectGroups().size(), 1u);
    // The file measures y downwards from the top edge, the engine upwards from the bottom: 24 - 0
    // - 16 = 8 for the object's lower edge.
    EXPECT_FLOAT_EQ(map->getObjectGroup("EntryPoints")->getObject("a").at("y").asFloat(), 8.f);
    EXPECT_EQ(map->getObjectGroup("other"), nullptr);
}

TEST_F(TileMapNodesTest, GidsAreReadAndChangedByLayerCell) {
    TileMap* map = TileMap::create("maps/1.tmx");
    ASSERT_NE(map, nullptr);
    TileMapLayer* walls = map->getLayer("walls");
    EXPECT_EQ(walls->getTileGIDAt(Vec2(1, 0)), 2u);                    // row 0 is the top row
    EXPECT_EQ(walls->getTileGIDAt(Vec2(0, 2)), 2u);
    EXPECT_EQ(walls->getTileGIDAt(Vec2(2, 1)), 1u);                    // flip bit masked
    EXPECT_EQ(walls->getTileGIDWithFlagsAt(Vec2(2, 1)), 0x80000001u);  // and kept
    EXPECT_EQ(walls->getTileGIDAt(Vec2(0, 0)), 0u);
    EXPECT_EQ(walls->getBatchQuadCount(), 4u);

    walls->setTileGID(1, Vec2(0, 0));
    EXPECT_EQ(walls->getTileGIDAt(Vec2(0, 0)), 1u);
    EXPECT_EQ(walls->getBatchQuadCount(), 5u);
    // Gid 0 empties the cell just as removeTileAt() does, so these two steps take the count from 5
    // to 3.
    walls->setTileGID(0, Vec2(1, 0));
    EXPECT_EQ(walls->getTileGIDAt(Vec2(1, 0)), 0u);
    walls->removeTileAt(Vec2(3, 2));
    EXPECT_EQ(walls->getTileGIDAt(Vec2(3, 2)), 0u);
    EXPECT_EQ(walls->getBatchQuadCount(), 3u);
    // The other layers are untouched.
    EXPECT_EQ(map->getLayer("ground")->getTileGIDAt(Vec2(1, 0)), 1u);

    // The cracks layer was empty and takes tiles of the first tile set.
    TileMapLayer* cracks = map->getLayer("cracks");
    cracks->setTileGID(2, Vec2(3, 0));
    EXPECT_EQ(cracks->getTileGIDAt(Vec2(3, 0)), 2u);
    EXPECT_EQ(cracks->getBatchQuadCount(), 1u);
}

TEST_F(TileMapNodesTest, ChangesSinceAVersionAreVisitedInOrderWhileRemembered) {
    TileMap* map = TileMap::create("maps/1.tmx");
    ASSERT_NE(map, nullptr);
    TileMapLayer* walls = map->getLayer("walls");
    const std::uint64_t built = walls->getTilesVersion();
    const auto changesSince = [walls](std::uint64_t since, std::vector<std::size_t>& cells) {
        // The visitor only appends, so earlier results have to be cleared before each query.
        cells.clear();
        return walls->forEachChangeSince(since, [&cells](std::size_t index) { cells.push_back(index); });
    };
    std::vector<std::size_t> cells;
    EXPECT_TRUE(changesSince(built, cells));
    EXPECT_TRUE(cells.empty());
    // Going back past the build cannot be answered as a list of cells, so the call returns false
    // instead of visiting nothing and returning true.
    EXPECT_FALSE(changesSince(built - 1, cells)) << "the set-up itself is no cell's change";

    walls->setTileGID(1, Vec2(0, 0));
    walls->removeTileAt(Vec2(3, 2));
    walls->setTileGID(0, Vec2(1, 0));
    walls->setTileGID(9, Vec2(7, 7));  // outside: no change
    ASSERT_TRUE(changesSince(built, cells));
    // Cells come in order of change, not of index: (0, 0) is 0, (3, 2) is 2 * 4 + 3 = 11 and (1,
    // 0) is 1.
    EXPECT_EQ(cells, (std::vector<std::size_t>{0, 11, 1}));
    // Each change raises the version by one, so starting two versions later leaves only the third.
    // The write outside the layer raised nothing.
    ASSERT_TRUE(changesSince(built + 2, cells));
    EXPECT_EQ(cells, (std::vector<std::size_t>{1}));

    // More changes than the layer remembers: the reader must read every cell again.
    const std::uint64_t before = walls->getTilesVersion();
    // The <= makes one change more than is remembered. Columns cycle through row 1, and once i
    // passes 3 the same gids come round again, so a write counts as a change even when the gid
    // stays the same.
    for (std::size_t i = 0; i <= TileMapLayer::kRememberedChanges; ++i) {
        walls->setTileGID(1 + static_cast<std::uint32_t>(i % 2), Vec2(static_cast<float>(i % 4), 1));
    }
    EXPECT_FALSE(changesSince(before, cells));
    // When the history does not reach back far enough, the visitor is not called at all, so a
    // reader never gets a partial list.
    EXPECT_TRUE(cells.empty());
    // One version later the span is exactly as long as the memory, so it can still be answered in
    // full.
    ASSERT_TRUE(changesSince(before + 1, cells));
    EXPECT_EQ(cells.size(), TileMapLayer::kRememberedChanges);
    // The last step has i equal to kRememberedChanges, in column i % 4 of row 1, and row 1 starts
    // at index 4.
    EXPECT_EQ(cells.back(), 4u + TileMapLayer::kRememberedChanges % 4);
}

TEST_F(TileMapNodesTest, CellsOutsideTheLayerChangeNothing) {
    TileMap* map = TileMap::create("maps/1.tmx");
    ASSERT_NE(map, nullptr);
    TileMapLayer* walls = map->getLayer("walls");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers one step past each edge and values that a plain cast would mishandle: -0.5 truncates
    // to 0, NaN fails every comparison, and 1e9 is far outside.
    const Vec2 outside[] = {Vec2(-1, 0), Vec2(4, 0), Vec2(0, 3), Vec2(0, -0.5f), Vec2(nan, 0), Vec2(1e9f, 1e9f)};
    for (const Vec2& cell : outside) {
        SCOPED_TRACE(std::to_string(cell.x) + ", " + std::to_string(cell.y));
        // A new capture each round starts the count at zero, so the four calls below must give
        // four lines.
        LogCapture log;
        EXPECT_EQ(walls->getTileGIDAt(cell), 0u);
        walls->setTileGID(1, cell);
        walls->removeTileAt(cell);
        EXPECT_EQ(walls->getTileAt(cell), nullptr);
        EXPECT_EQ(log.errors.size(), 4u) << "one line per call";
    }
    // Nothing else moved.
    EXPECT_EQ(walls->getBatchQuadCount(), 4u);
    EXPECT_EQ(walls->getChildrenCount(), 0u);
}

TEST_F(TileMapNodesTest, TileSpriteStandsInForItsQuadAndFollowsChanges) {
    TileMap* map = TileMap::create("maps/1.tmx");
    ASSERT_NE(map, nullptr);
    TileMapLayer* walls = map->getLayer("walls");
    EXPECT_EQ(walls->getTileAt(Vec2(0, 0)), nullptr) << "empty cell";

    Sprite* tile = walls->getTileAt(Vec2(1, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(walls->getTileAt(Vec2(1, 0)), tile) << "made once";
    EXPECT_EQ(tile->getParent(), walls);
    EXPECT_EQ(tile->getTexture(), walls->getTexture());
    // Column 1 of the top row of three: (8, 16), lower-left corner.
    EXPECT_EQ(tile->getBoundingBox().origin, Vec2(8, 16));
    EXPECT_TRUE(tile->getTextureRect().equals(Rect(8, 0, 8, 8)));  // tile 2
    EXPECT_EQ(walls->getBatchQuadCount(), 3u) << "drawn as the sprite, not twice";

    walls->setTileGID(1, Vec2(1, 0));
    // A gid change keeps the sprite and only moves its texture rectangle, so pointers to it stay
    // valid.
    EXPECT_EQ(walls->getTileAt(Vec2(1, 0)), tile);
    EXPECT_TRUE(tile->getTextureRect().equals(Rect(0, 0, 8, 8)));
    EXPECT_EQ(walls->getBatchQuadCount(), 3u);

    // Keeps the sprite alive after the layer drops it, so its parent can be checked.
    RefPtr<Sprite> held(tile);
    walls->removeTileAt(Vec2(1, 0));
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(walls->getChildrenCount(), 0u);
    EXPECT_EQ(walls->getTileAt(Vec2(1, 0)), nullptr);
    // The count stays at 3 because this cell had left the batch when its sprite was made.
    EXPECT_EQ(walls->getBatchQuadCount(), 3u);

    // A sprite taken off by other means gives the cell back to the batch.
    Sprite* other = walls->getTileAt(Vec2(0, 2));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(walls->getBatchQuadCount(), 2u);
    other->removeFromParent();
    // The cell kept its gid, so its quad returns and the count goes from 2 back to 3.
    EXPECT_EQ(walls->getBatchQuadCount(), 3u);
    EXPECT_NE(walls->getTileAt(Vec2(0, 2)), nullptr) << "a new sprite on asking again";
    // Removing all children at once must return the quad as well: the new sprite had taken it out
    // again.
    walls->removeAllChildren();
    EXPECT_EQ(walls->getBatchQuadCount(), 3u);
}

TEST_F(TileMapNodesTest, DescriptionChangedBeforeBuildingIsWhatIsBuilt) {
    // Two pixels now make one point. The factor is set before the build, so sizes and texture
    // rectangles are worked out with it.
    director_->setContentScaleFactor(2.f);
    RefPtr<TileMapInfo> info = TileMapInfo::create("maps/1.tmx");
    ASSERT_NE(info, nullptr);
    // As the game does for its screen: tile sizes doubled, the picture from a resolution folder.
    info->setTileSize(info->getTileSize() * 2.f);
    for (TileSetInfo& tileset : info->getTilesets()) {
        tileset.tileSize = tileset.tileSize * 2.f;
        tileset.imageSource = folder_.path() + "maps/hd/tiles.png";
    }
    TileMap* map = TileMap::createWithMapInfo(info.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getTileSize(), Size(16, 16));
    // 4 * 16 pixels / 2 is 32 points and 3 * 16 / 2 is 24.
    EXPECT_EQ(map->getContentSize(), Size(32, 24)) << "the same points as at 1x";
    TileMapLayer* walls = map->getLayer("walls");
    ASSERT_NE(walls->getTexture(), nullptr);
    // 32 pixels wide shows that the replaced picture was loaded, as the one named in the map file
    // has 16.
    EXPECT_EQ(walls->getTexture()->getPixelsWide(), 32);
    Sprite* tile = walls->getTileAt(Vec2(1, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getBoundingBox().origin, Vec2(8, 16));
    // Tile 2 is the right half of the 32-pixel picture: 8 points from the left, 8 points wide.
    EXPECT_TRUE(tile->getTextureRect().equals(Rect(8, 0, 8, 8)));
}

TEST_F(TileMapNodesTest, BuildFailsWithoutLeavingAHalfMap) {
    RefPtr<TileMapInfo> info = TileMapInfo::create("maps/1.tmx");
    ASSERT_NE(info, nullptr);
    info->getTilesets()[0].imageSource = folder_.path() + "maps/missing.png";
    {
        LogCapture log;
        EXPECT_EQ(TileMap::createWithMapInfo(info.get()), nullptr);
        bool named = false;
        // Looks for the file name in any line, since the test does not fix how many lines a
        // missing picture logs.
        for (const std::string& line : log.errors) {
            named = named || line.find("missing.png") != std::string::npos;
        }
        EXPECT_TRUE(named);
    }
    // A layer whose tiles belong to no tile set.
    info->getTilesets()[0].imageSource = folder_.path() + "maps/tiles.png";
    // The map uses gids 1 and 2, which now lie below the only tile set's first gid.
    info->getTilesets()[0].firstGid = 5;
    {
        LogCapture log;
        RefPtr<OpenMap> map(new OpenMap());
        map->release();
        EXPECT_FALSE(map->initWithMapInfo(info.get()));
        EXPECT_EQ(map->getChildrenCount(), 0u);
        // Exactly one line, naming "ground", the first layer in the file: the build stops at the
        // first layer it cannot make.
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("ground"), std::string::npos);
    }
    // Declared after the inner scopes have ended, because each capture clears the log sink when it
    // goes.
    LogCapture log;
    EXPECT_EQ(TileMap::create("maps/absent.tmx"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

}  // namespace
}  // namespace engine::testing
