// Tile layers drawn headless and read back: the right tile in the right cell, one draw call a
// layer, nothing for a hidden layer, and a tile sprite drawn in place of its batch quad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TileMap.h"
#include "fixtures/engine/DrawingFixture.h"
#include "engine/tilemap/MapFixtures.h"

namespace engine::testing {
namespace {

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

// 2 x 2 cells of 10 pixels from a two-tile set (1 red, 2 green), one layer per visibility:
//   top row:    red   green
//   bottom row: green (empty)
class TileMapDrawingTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ASSERT_TRUE(enginetest::writePng(folder_.path() + "tiles.png", 20, 10,
                                         [](int x, int) { return x < 10 ? kRed : kGreen; }));
        FileUtils::getInstance()->setSearchPaths({folder_.path()});
    }
    void TearDown() override {
        FileUtils::getInstance()->resetForTesting();
        DrawingTest::TearDown();
    }

    TileMap* makeMap(const std::string& layerAttributes) {
        folder_.put("small.tmx", enginetest::mapXml(2, 2, 10,
                                                    enginetest::tilesetXml(1, 10, "tiles.png", 20, 10) +
                                                        enginetest::layerXml("ground", 2, 2,
                                                                             enginetest::csvData({1, 2, 2, 0}, 2),
                                                                             layerAttributes)));
        TileMap* map = TileMap::create("small.tmx");
        if (map) {
            scene_->addChild(map);
        }
        return map;
    }

    enginetest::TempFolder folder_;
};

TEST_F(TileMapDrawingTest, EachCellShowsItsTileInOneDrawCall) {
    ASSERT_NE(makeMap(""), nullptr);
    drawFrame();
    EXPECT_TRUE(near(pixel(5, 15), kRed));
    EXPECT_TRUE(near(pixel(15, 15), kGreen));
    EXPECT_TRUE(near(pixel(5, 5), kGreen));
    EXPECT_TRUE(near(pixel(15, 5), kBlack));
    EXPECT_TRUE(near(pixel(25, 5), kBlack)) << "nothing past the map";
    EXPECT_EQ(drawCalls(), 1u);
}

TEST_F(TileMapDrawingTest, HiddenLayerDrawsNothing) {
    ASSERT_NE(makeMap(" visible=\"0\""), nullptr);
    drawFrame();
    EXPECT_TRUE(near(pixel(5, 15), kBlack));
    EXPECT_TRUE(near(pixel(15, 15), kBlack));
    EXPECT_EQ(drawCalls(), 0u);
}

TEST_F(TileMapDrawingTest, ChangesShowOnTheNextFrame) {
    TileMap* map = makeMap("");
    ASSERT_NE(map, nullptr);
    TileMapLayer* layer = map->getLayer("ground");
    layer->setTileGID(1, Vec2(1, 1));
    layer->removeTileAt(Vec2(0, 0));
    drawFrame();
    EXPECT_TRUE(near(pixel(5, 15), kBlack));
    EXPECT_TRUE(near(pixel(15, 5), kRed));
}

TEST_F(TileMapDrawingTest, TileSpriteIsDrawnInPlaceOfItsQuad) {
    TileMap* map = makeMap("");
    ASSERT_NE(map, nullptr);
    Sprite* tile = map->getLayer("ground")->getTileAt(Vec2(0, 0));
    ASSERT_NE(tile, nullptr);
    drawFrame();
    EXPECT_TRUE(near(pixel(5, 15), kRed)) << "the sprite shows the tile where it was";
    // Faded out (as a blink's off phase), the cell shows nothing: the batch no longer draws it.
    tile->setOpacity(0);
    drawFrame();
    EXPECT_TRUE(near(pixel(5, 15), kBlack));
    EXPECT_TRUE(near(pixel(15, 15), kGreen));
    // The sprite follows a gid change.
    tile->setOpacity(255);
    map->getLayer("ground")->setTileGID(2, Vec2(0, 0));
    drawFrame();
    EXPECT_TRUE(near(pixel(5, 15), kGreen));
}

TEST_F(TileMapDrawingTest, FlippedTilesMirrorThePicture) {
    // One 10 x 10 tile, left half red, right half green; flipped horizontally it shows green first.
    ASSERT_TRUE(enginetest::writePng(folder_.path() + "half.png", 10, 10,
                                     [](int x, int) { return x < 5 ? kRed : kGreen; }));
    folder_.put("flip.tmx", enginetest::mapXml(2, 1, 10,
                                               enginetest::tilesetXml(1, 10, "half.png", 10, 10) +
                                                   enginetest::layerXml("a", 2, 1,
                                                                        enginetest::csvData({1, 0x80000001u}, 2))));
    TileMap* map = TileMap::create("flip.tmx");
    ASSERT_NE(map, nullptr);
    map->getLayer("a")->getTexture()->setAliasTexParameters();
    scene_->addChild(map);
    drawFrame();
    EXPECT_TRUE(near(pixel(2, 5), kRed));
    EXPECT_TRUE(near(pixel(7, 5), kGreen));
    EXPECT_TRUE(near(pixel(12, 5), kGreen));
    EXPECT_TRUE(near(pixel(17, 5), kRed));
    // As a sprite the flipped tile keeps its mirror.
    ASSERT_NE(map->getLayer("a")->getTileAt(Vec2(1, 0)), nullptr);
    drawFrame();
    EXPECT_TRUE(near(pixel(12, 5), kGreen));
    EXPECT_TRUE(near(pixel(17, 5), kRed));
}

}  // namespace
}  // namespace engine::testing
