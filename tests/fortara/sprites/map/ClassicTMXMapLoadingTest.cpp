// Loading a stage map: tile pictures from the resolution folder, sizes in points whatever the
// screen, nearest-neighbour sampling, and no map at all from a broken file.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Texture2D.h"
#include "engine/tilemap/TileMapInfo.h"
#include "fortara/sprites/map/MapTestFixture.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara::testing {
namespace {

using engine::Size;

// Checks how a stage map is built from its file at several screen scales. Two tests write maps and
// pictures into the fixture's folder and load them whole through create, and one does the same
// with files that can't be loaded. The last skips the folder and calls editInfo directly on parsed
// map data, to see the rewritten picture paths, tile sizes, spacing and margins. The scale factor
// is shared state on the director and must be set before the map is created or edited; the fixture
// puts it back to 1 afterwards.
class ClassicTMXMapLoadingTest : public MapTest {};

TEST_F(ClassicTMXMapLoadingTest, LayerTexturesSampleNearestNeighbour) {
    writeMap("maps/1.tmx", kAllTerrain);
    ClassicTMXMap* map = ClassicTMXMap::create("maps/1.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(52, 52));
    EXPECT_FLOAT_EQ(map->getOriginalTileSize(), 8.f);
    // 52 cells of 8 points make 416 on each side.
    EXPECT_EQ(map->getContentSize(), Size(416, 416));
    ASSERT_NE(map->getObjectGroup("EntryPoints"), nullptr);
    // The map was written without a single tile, so this also shows that an empty layer still has
    // its texture and sampling set.
    for (const std::string& name : kAllTerrain) {
        SCOPED_TRACE(name);
        engine::TileMapLayer* layer = map->getLayer(name);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->getTexture(), nullptr);
        EXPECT_EQ(layer->getTexture()->getTexParameters().minFilter, static_cast<GLenum>(GL_NEAREST));
        EXPECT_EQ(layer->getTexture()->getTexParameters().magFilter, static_cast<GLenum>(GL_NEAREST));
    }
}

TEST_F(ClassicTMXMapLoadingTest, DoubleResolutionTakesTheHdPicturesAndKeepsPoints) {
    director_->setContentScaleFactor(2.f);
    // A '1' in the picture's name is part of the name.
    writeTiles("maps/iphonehd/tile1.png", 16);
    // Only the iphonehd folder holds tile1.png, so the map loads only if the picture is taken from
    // there.
    writeMap("maps/2.tmx", {"Terrain-1", "Terrain-1-z"}, {}, "tile1.png");
    ClassicTMXMap* map = ClassicTMXMap::create("maps/2.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getTileSize(), Size(16, 16)) << "pixels";
    EXPECT_FLOAT_EQ(map->getOriginalTileSize(), 8.f) << "points";
    // Tiles are now 16 pixels, but 52 * 16 / 2 is still 416 points, the same as at factor 1.
    EXPECT_EQ(map->getContentSize(), Size(416, 416));
    // The picture is 16 tiles wide at 16 pixels each, 256 in all; the 128 written in the map file
    // is the size at factor 1.
    EXPECT_EQ(map->getLayer("Terrain-1")->getTexture()->getPixelsWide(), 256);
}

// The three fail at different stages: no file at all, XML cut off inside its first tag, and a
// complete map whose tile picture was not written to any folder.
TEST_F(ClassicTMXMapLoadingTest, BrokenFilesGiveNoMap) {
    writeMap("maps/3.tmx", kAllTerrain, {}, "missing.png");
    folder_.put("maps/4.tmx", "<map version=\"1.2\" orientation=\"orthogonal\" width=\"52\"");
    const char* const files[] = {"maps/absent.tmx", "maps/4.tmx", "maps/3.tmx"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ClassicTMXMap::create(file), nullptr);
    }
}

// Tile sets as the stage maps write them, read without a folder so the paths stay as written.
const std::string kThreeTilesets = enginetest::mapXml(
    2, 2, 8,
    "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"8\" tileheight=\"8\" spacing=\"1\" margin=\"3\">"
    "<image source=\"maps/tiles.png\" width=\"64\" height=\"64\"/></tileset>\n"
    "<tileset firstgid=\"100\" name=\"b\" tilewidth=\"8\" tileheight=\"8\">"
    "<image source=\"../terrain-classic.png\" width=\"64\" height=\"64\"/></tileset>\n"
    "<tileset firstgid=\"200\" name=\"c\" tilewidth=\"16\" tileheight=\"16\" spacing=\"3\" margin=\"1\">"
    "<image source=\"maps/tile1.png\" width=\"64\" height=\"64\"/></tileset>\n");

// The folder goes in just before the file name, also behind a leading "../". At factor 1.5 the
// margin 3 becomes 4.5 and is cut to 4, while the spacing 1 becomes 1.5 and is cut to 1.
TEST_F(ClassicTMXMapLoadingTest, EditInfoRewritesForTheScreen) {
    const struct {
        float factor;
        const char* tiles;
        const char* classic;
        const char* tile1;
        int spacingA, marginA, spacingC, marginC;
    } cases[] = {
        {1.f, "maps/iphone/tiles.png", "../iphone/terrain-classic.png", "maps/iphone/tile1.png", 1, 3, 3, 1},
        {2.f, "maps/iphonehd/tiles.png", "../iphonehd/terrain-classic.png", "maps/iphonehd/tile1.png", 2, 6,
         6, 2},
        {4.f, "maps/ipadhd/tiles.png", "../ipadhd/terrain-classic.png", "maps/ipadhd/tile1.png", 4, 12, 12,
         4},
        // Not a whole factor: spacing and margin are truncated, the folder is the default one.
        {1.5f, "maps/iphonehd/tiles.png", "../iphonehd/terrain-classic.png", "maps/iphonehd/tile1.png", 1, 4,
         4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        director_->setContentScaleFactor(c.factor);
        // editInfo changes the info in place, so each case parses a new one; reusing it would
        // scale sizes that were already scaled.
        engine::RefPtr<engine::TileMapInfo> info = engine::TileMapInfo::createWithXML(kThreeTilesets, "");
        ASSERT_NE(info, nullptr);
        ClassicTMXMap::editInfo(*info);
        EXPECT_EQ(info->getTileSize(), Size(8 * c.factor, 8 * c.factor));
        const auto& sets = info->getTilesets();
        ASSERT_EQ(sets.size(), 3u);
        EXPECT_EQ(sets[0].imageSource, c.tiles);
        EXPECT_EQ(sets[1].imageSource, c.classic);
        EXPECT_EQ(sets[2].imageSource, c.tile1);
        EXPECT_EQ(sets[0].tileSize, Size(8 * c.factor, 8 * c.factor));
        EXPECT_EQ(sets[2].tileSize, Size(16 * c.factor, 16 * c.factor));
        EXPECT_EQ(sets[0].spacing, c.spacingA);
        EXPECT_EQ(sets[0].margin, c.marginA);
        // The second set names no spacing, and zero stays zero at every factor.
        EXPECT_EQ(sets[1].spacing, 0);
        EXPECT_EQ(sets[2].spacing, c.spacingC);
        EXPECT_EQ(sets[2].margin, c.marginC);
    }
}

}  // namespace
}  // namespace fortara::testing
