// The map reader: every layer encoding gives the same grid, objects come out in map points
// with y up, properties are typed, and every kind of broken file is refused with one line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TileDataDecoder.h"
#include "engine/tilemap/TileMap.h"
#include "engine/tilemap/TileMapInfo.h"
#include "engine/tilemap/TileMapLayer.h"
#include "engine/platform/TempFolder.h"
#include "fixtures/engine/EngineFixture.h"
#include "engine/tilemap/MapFixtures.h"

namespace engine::testing {
namespace {

using enginetest::LogCapture;
using enginetest::TempFolder;

// A 4 x 3 grid with an empty cell, a large number and one horizontally flipped tile.
const std::vector<std::uint32_t> kGrid = {1, 2, 0, 3,  //
                                          4, 5, 6, 7,  //
                                          0x80000002u, 0, 255, 1};

// Shared by the tests that need a map with a valid tile set but do not care which one. Those tests
// only parse, and parsing does not need tiles.png to exist, so none of them puts that file in
// place.
const std::string kTileset = enginetest::tilesetXml(1, 8, "tiles.png", 16, 8);

// One spelling of kGrid. The data field holds the whole data element, tags and attributes
// included, so the loop can drop it into a layer as it stands.
struct EncodingCase {
    const char* name;
    std::string data;
};

// Adds one duty to the engine fixture: FileUtils is a singleton, and several tests here point its
// search paths at a folder of their own.
class TileMapReaderTest : public EngineTest {
protected:
    void TearDown() override {
        // Without this the search paths set by one test would still be in force in the next one.
        // It runs before the base TearDown, while the engine fixture is still up.
        FileUtils::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }
};

TEST_F(TileMapReaderTest, EveryEncodingGivesTheSameGrid) {
    // The oldest form of layer data: one tile element per cell, with no encoding attribute on the
    // data element.
    std::string perTile = "<data>\n";
    for (std::uint32_t gid : kGrid) {
        // An empty cell is written as a tile element without a gid, so a missing gid has to read
        // as 0. If the reader skipped such an element, every later cell would move up by one and
        // the count would fall short of 12.
        perTile += gid == 0 ? "  <tile/>\n" : "  <tile gid=\"" + std::to_string(gid) + "\"/>\n";
    }
    perTile += "</data>\n";
    // Twelve cells of four bytes each, 48 in all, low byte first: the flipped tile 0x80000002
    // becomes 02 00 00 80. The three base64 cases carry these same bytes, either plain or
    // deflated.
    const std::string bytes = enginetest::littleEndian(kGrid);
    const std::vector<EncodingCase> cases = {
        {"csv", enginetest::csvData(kGrid, 4)},
        {"base64", enginetest::base64Data(bytes, "")},
        {"zlib", enginetest::base64Data(enginetest::deflated(bytes, false), "zlib")},
        {"gzip", enginetest::base64Data(enginetest::deflated(bytes, true), "gzip")},
        {"per-tile xml", perTile},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A DOCTYPE naming a remote DTD is skipped, not fetched.
        const std::string xml = "<!DOCTYPE map SYSTEM \"http://example.invalid/map.dtd\">\n" +
                                enginetest::mapXml(4, 3, 8, kTileset + enginetest::layerXml("ground", 4, 3, c.data));
        // The text is handed over directly, so no map file is needed. The second argument is the
        // folder that relative picture names are joined to.
        RefPtr<TileMapInfo> info = TileMapInfo::createWithXML(xml, "maps");
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1u);
        // The comparison is with the raw numbers, so the flip bit of 0x80000002 must still be
        // there after parsing. A reader that masked it here would lose the flip before the layer
        // is built.
        EXPECT_EQ(info->getLayers()[0].gids, kGrid);
        EXPECT_EQ(info->getLayers()[0].layerSize, Size(4, 3));
    }
}

TEST_F(TileMapReaderTest, ReadsMapTileSetsAndLayersAsWritten) {
    // Sets typed and untyped properties, two tile sets and two layers side by side. The second
    // tile set and the first layer leave out optional attributes on purpose, so that the defaults
    // are checked along with the written values.
    const std::string xml = enginetest::mapXml(
        4, 3, 8,
        "<properties><property name=\"stage\" type=\"int\" value=\"12\"/>"
        "<property name=\"speed\" type=\"float\" value=\"1.5\"/>"
        "<property name=\"dark\" type=\"bool\" value=\"true\"/>"
        "<property name=\"title\" value=\"Canyon\"/></properties>\n"
        "<tileset firstgid=\"1\" name=\"walls\" tilewidth=\"8\" tileheight=\"8\" spacing=\"1\" margin=\"2\">"
        "<image source=\"tiles/walls.png\" width=\"64\" height=\"32\"/></tileset>\n"
        "<tileset firstgid=\"200\" name=\"water\" tilewidth=\"8\" tileheight=\"8\">"
        "<image source=\"/abs/water.png\"/></tileset>\n" +
            enginetest::layerXml("a", 4, 3, enginetest::csvData(kGrid, 4)) +
            enginetest::layerXml("b", 4, 3,
                                 "<properties><property name=\"kind\" value=\"wall\"/></properties>\n" +
                                     enginetest::csvData(kGrid, 4),
                                 " visible=\"0\" opacity=\"0.5\""));
    RefPtr<TileMapInfo> info = TileMapInfo::createWithXML(xml, "maps");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getMapSize(), Size(4, 3));
    EXPECT_EQ(info->getTileSize(), Size(8, 8));
    EXPECT_EQ(info->getProperties().at("stage"), Value(12));
    EXPECT_EQ(info->getProperties().at("speed"), Value(1.5f));
    EXPECT_EQ(info->getProperties().at("dark"), Value(true));
    // This property has no type attribute, which makes it a string.
    EXPECT_EQ(info->getProperties().at("title"), Value("Canyon"));

    ASSERT_EQ(info->getTilesets().size(), 2u);
    const TileSetInfo& walls = info->getTilesets()[0];
    EXPECT_EQ(walls.name, "walls");
    EXPECT_EQ(walls.firstGid, 1u);
    EXPECT_EQ(walls.spacing, 1);
    EXPECT_EQ(walls.margin, 2);
    // Relative pictures are taken from the map's folder; absolute ones stay.
    EXPECT_EQ(walls.imageSource, "maps/tiles/walls.png");
    EXPECT_EQ(walls.imageSize, Size(64, 32));
    EXPECT_EQ(info->getTilesets()[1].imageSource, "/abs/water.png");
    // The water picture states no width or height. That is not an error: the size stays 0 x 0.
    EXPECT_EQ(info->getTilesets()[1].imageSize, Size(0, 0));

    ASSERT_EQ(info->getLayers().size(), 2u);
    EXPECT_EQ(info->getLayers()[0].name, "a");
    EXPECT_TRUE(info->getLayers()[0].visible);
    // Layer "a" says nothing about visibility or opacity, so it is shown and fully opaque.
    EXPECT_EQ(info->getLayers()[0].opacity, 255);
    EXPECT_EQ(info->getLayers()[1].name, "b");
    EXPECT_FALSE(info->getLayers()[1].visible);
    // An opacity of 0.5 is 127.5 out of 255 and is rounded to 128; cutting off the fraction would
    // give 127.
    EXPECT_EQ(info->getLayers()[1].opacity, 128);
    EXPECT_EQ(info->getLayers()[1].properties.at("kind"), Value("wall"));
}

TEST_F(TileMapReaderTest, TileRectanglesFollowSpacingAndMargin) {
    TileSetInfo tileset;
    // A tile's place in the picture is its gid less firstGid. With 32 pixels and no gaps there are
    // four tiles in a row, so gid 8 is index 3 at x = 24, and gid 9 is index 4, the first of the
    // second row.
    tileset.firstGid = 5;
    tileset.tileSize = Size(8, 8);
    // In the spaced cases the step from tile to tile is 8 + 2 = 10 and three tiles fit in a row.
    // Gid 9 is index 4, which is column 1 of row 1, so both x and y are 1 + 10 = 11. In the
    // flipped case 0x80000006 counts as gid 6, index 1, at x = 8.
    struct Case {
        int spacing, margin;
        float imageWidth;
        std::uint32_t gid;
        Rect rect;
    } cases[] = {
        {0, 0, 32, 5, Rect(0, 0, 8, 8)},       // first tile
        {0, 0, 32, 8, Rect(24, 0, 8, 8)},      // last of the first row
        {0, 0, 32, 9, Rect(0, 8, 8, 8)},       // next row
        // Margin 1 and spacing 2 in 36 pixels: tiles at 1, 11 and 21; a fourth would end at 39.
        {2, 1, 36, 7, Rect(21, 1, 8, 8)},
        {2, 1, 36, 8, Rect(1, 11, 8, 8)},
        {2, 1, 36, 9, Rect(11, 11, 8, 8)},
        {0, 0, 32, 0x80000006u, Rect(8, 0, 8, 8)},  // flip bits do not move the tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gid);
        // One tile set object serves all cases, so both numbers are written in each round and
        // nothing is left over from the round before.
        tileset.spacing = c.spacing;
        tileset.margin = c.margin;
        EXPECT_TRUE(tileset.getRectForGID(c.gid, c.imageWidth).equals(c.rect));
    }
}

TEST_F(TileMapReaderTest, ObjectsComeOutInMapPointsWithYUp) {
    // 52 x 52 cells of 8 pixels: 416 pixels high.
    const std::string xml = enginetest::mapXml(
        52, 52, 8,
        "<objectgroup name=\"EntryPoints\"><properties><property name=\"side\" value=\"enemy\"/></properties>\n"
        " <object id=\"1\" name=\"corner\" type=\"spawn\" x=\"0\" y=\"0\" width=\"32\" height=\"32\">"
        "<properties><property name=\"wave\" type=\"int\" value=\"3\"/></properties></object>\n"
        " <object id=\"2\" name=\"point\" x=\"40\" y=\"100\"/>\n"
        " <object id=\"3\" name=\"half\" x=\"12.5\" y=\"100\" width=\"8\" height=\"16\" gid=\"2147483650\"/>\n"
        "</objectgroup>\n");
    // The file measures y downwards from the top, the result upwards from the bottom. The corner
    // rectangle ends at 416 - 0 - 32 = 384, and the point lies at 416 - 100 = 316. The tile
    // object's y is already its bottom edge, so it is 316 too, with its height of 16 not taken
    // off. At scale 2 every number is halved, the sizes as well.
    struct Case {
        float scale;
        const char* name;
        float x, y, width, height;
    } cases[] = {
        {1.f, "corner", 0.f, 384.f, 32.f, 32.f}, {2.f, "corner", 0.f, 192.f, 16.f, 16.f},
        {1.f, "point", 40.f, 316.f, 0.f, 0.f},   {2.f, "point", 20.f, 158.f, 0.f, 0.f},
        // A tile object: the editor gives its bottom edge.
        {1.f, "half", 12.5f, 316.f, 8.f, 16.f},  {2.f, "half", 6.25f, 158.f, 4.f, 8.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.scale));
        // The factor must be set before the map is parsed, and the map is parsed afresh for each
        // case, so that no numbers made under another factor are read back.
        director_->setContentScaleFactor(c.scale);
        RefPtr<TileMapInfo> info = TileMapInfo::createWithXML(xml, "");
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getObjectGroups().size(), 1u);
        const ValueMap object = info->getObjectGroups()[0]->getObject(c.name);
        // A name that is not found gives an empty map, and at() on that would throw. Stopping here
        // gives a clearer failure.
        ASSERT_FALSE(object.empty());
        EXPECT_FLOAT_EQ(object.at("x").asFloat(), c.x);
        EXPECT_FLOAT_EQ(object.at("y").asFloat(), c.y);
        EXPECT_FLOAT_EQ(object.at("width").asFloat(), c.width);
        EXPECT_FLOAT_EQ(object.at("height").asFloat(), c.height);
    }
    // The checks below, and whatever runs later, count on one pixel being one point.
    director_->setContentScaleFactor(1.f);
    RefPtr<TileMapInfo> info = TileMapInfo::createWithXML(xml, "");
    ASSERT_NE(info, nullptr);
    // A borrowed pointer: it is good only as long as info holds the group.
    TileObjectGroup* group = info->getObjectGroups()[0].get();
    EXPECT_EQ(group->getGroupName(), "EntryPoints");
    EXPECT_EQ(group->getProperty("side"), Value("enemy"));
    const ValueMap corner = group->getObject("corner");
    EXPECT_EQ(corner.at("type"), Value("spawn"));
    EXPECT_EQ(corner.at("id"), Value(1));
    // An object's own properties land in the same map as its attributes, so "wave" is found beside
    // "type" and "id".
    EXPECT_EQ(corner.at("wave"), Value(3));
    // 2147483650 is 0x80000002; with the top bit cleared, 2 is left.
    EXPECT_EQ(group->getObject("half").at("gid"), Value(2));  // flip bits masked
    EXPECT_TRUE(group->getObject("missing").empty());
    ASSERT_EQ(group->getObjects().size(), 3u);
    EXPECT_EQ(group->getObjects()[1].asValueMap().at("name"), Value("point"));  // file order
}

// A map as the editor saves it: a terrain layer and the spawn points inside group layers (one
// nested, offset and faded), and a tile object beside a rectangle at the same y.
const char* const kEditorMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="8" tileheight="8" infinite="0" nextlayerid="7" nextobjectid="3">
 <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="8" tilecount="2" columns="2">
  <image source="tiles.png" width="16" height="8"/>
 </tileset>
 <layer id="1" name="floor" width="4" height="3">
  <data encoding="csv">
1,1,1,1,
1,1,1,1,
1,1,1,1
</data>
 </layer>
 <group id="2" name="battlefield" offsetx="8" offsety="4" opacity="0.5">
  <group id="3" name="walls" opacity="0.5" visible="0">
   <layer id="4" name="terrain" width="4" height="3" offsetx="2" offsety="-6">
    <data encoding="csv">
2,0,0,2,
0,2,2,0,
2,0,0,2
</data>
   </layer>
  </group>
  <objectgroup id="5" name="spawns" offsetx="1">
   <object id="1" name="tile" gid="2" x="8" y="16" width="8" height="8"/>
   <object id="2" name="box" x="8" y="16" width="8" height="8"/>
  </objectgroup>
 </group>
</map>
)";

TEST_F(TileMapReaderTest, AnEditorMapsGroupedLayersAndTileObjectsComeOutWhereTheEditorShowsThem) {
    TempFolder folder;
    // The map goes through a real file and the search paths here, the way a game loads it, instead
    // of being passed as text.
    folder.put("maps/grouped.tmx", kEditorMap);
    FileUtils::getInstance()->setSearchPaths({folder.path()});
    // Must exist before the map is read in order to catch what the reader logs. Attributes that
    // the other maps here lack, such as tiledversion and nextlayerid, must not cost an error line.
    LogCapture log;
    RefPtr<TileMapInfo> info = TileMapInfo::create("maps/grouped.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(log.errors.empty());

    // For the terrain layer the opacities multiply: 0.5 x 0.5 x 255 = 63.75, rounded to 64. The
    // offsets add up: 8 + 2 = 10 across and 4 - 6 = -2 down, still in the file's downward y. It is
    // hidden because the group around it is, although the layer itself says nothing about that.
    const struct {
        const char* name;
        bool visible;
        std::uint8_t opacity;
        Vec2 offset;
    } layers[] = {
        {"floor", true, 255, Vec2(0, 0)},
        {"terrain", false, 64, Vec2(10, -2)},  // both groups' opacities, the outer offset and its own
    };
    // Groups leave no entry of their own: their layers come out in one flat list, in file order,
    // so the index alone is enough to pair them with the table.
    ASSERT_EQ(info->getLayers().size(), std::size(layers));
    for (std::size_t i = 0; i < std::size(layers); ++i) {
        SCOPED_TRACE(layers[i].name);
        const TileLayerInfo& layer = info->getLayers()[i];
        EXPECT_EQ(layer.name, layers[i].name);
        EXPECT_EQ(layer.visible, layers[i].visible);
        EXPECT_EQ(layer.opacity, layers[i].opacity);
        EXPECT_EQ(layer.offset, layers[i].offset);
    }
    EXPECT_EQ(info->getLayers()[1].gids, (std::vector<std::uint32_t>{2, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 2}));

    // 24 pixels high; the group moves its objects 9 right and 4 down.
    ASSERT_EQ(info->getObjectGroups().size(), 1u);
    // The group belongs to info, which outlives this reference.
    const TileObjectGroup& spawns = *info->getObjectGroups()[0];
    EXPECT_EQ(spawns.getGroupName(), "spawns");
    // Both objects have x = 8 and y = 16 in the file, and the offsets add 8 + 1 across and 4 down.
    // So x is 17 for both, while y is 24 - 20 = 4 for the tile and 24 - 20 - 8 = -4 for the box. A
    // negative y is kept as it is and not clamped to the map.
    const struct {
        const char* name;
        float x, y;
    } objects[] = {
        {"tile", 17.f, 4.f},  // bottom edge at 16 + 4 from the top
        {"box", 17.f, -4.f},  // top edge at 16 + 4, bottom 8 lower
    };
    for (const auto& object : objects) {
        SCOPED_TRACE(object.name);
        const ValueMap read = spawns.getObject(object.name);
        ASSERT_FALSE(read.empty());
        EXPECT_FLOAT_EQ(read.at("x").asFloat(), object.x);
        EXPECT_FLOAT_EQ(read.at("y").asFloat(), object.y);
        EXPECT_FLOAT_EQ(read.at("height").asFloat(), 8.f);
    }

    // Built, the grouped layer sits at its offset in points, y up.
    ASSERT_TRUE(enginetest::writePng(folder.path() + "maps/tiles.png", 16, 8,
                                     [](int, int) { return Color4B(255, 255, 255, 255); }));
    // Building, unlike parsing, needs the picture, which is why the PNG is written just before
    // this. The map is read again from the file, so the whole path from file to layer node is
    // covered.
    RefPtr<TileMap> map = TileMap::create("maps/grouped.tmx");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getLayer("terrain"), nullptr);
    // The parsed offset was (10, -2) with y down; as a node position its y changes sign and
    // becomes 2.
    EXPECT_EQ(map->getLayer("terrain")->getPosition(), Vec2(10, 2));
    EXPECT_EQ(map->getLayer("floor")->getPosition(), Vec2(0, 0));
}

TEST_F(TileMapReaderTest, ExternalTileSetIsReadFromTheMapsFolder) {
    TempFolder folder;
    // The tile set lies one folder below the map, so that a path joined to the wrong folder shows
    // up. Its picture is 17 pixels wide: two tiles of 8 with a gap of 1 between them.
    folder.put("maps/sets/walls.tsx",
               "<?xml version=\"1.0\"?>\n<tileset name=\"walls\" tilewidth=\"8\" tileheight=\"8\" spacing=\"1\">"
               "<image source=\"walls.png\" width=\"17\" height=\"8\"/></tileset>\n");
    folder.put("maps/1.tmx", enginetest::mapXml(4, 3, 8,
                                                "<tileset firstgid=\"7\" source=\"sets/walls.tsx\"/>\n" +
                                                    enginetest::layerXml("a", 4, 3, enginetest::csvData(kGrid, 4))));
    // Only the temporary folder is searched, so "maps/1.tmx" can come from nowhere else.
    FileUtils::getInstance()->setSearchPaths({folder.path()});
    RefPtr<TileMapInfo> info = TileMapInfo::create("maps/1.tmx");
    ASSERT_NE(info, nullptr);
    // The name is kept as the caller gave it, not as the full path at which the file was found.
    EXPECT_EQ(info->getFilename(), "maps/1.tmx");
    ASSERT_EQ(info->getTilesets().size(), 1u);
    const TileSetInfo& walls = info->getTilesets()[0];
    EXPECT_EQ(walls.firstGid, 7u);  // from the map, the rest from the tile set file
    EXPECT_EQ(walls.name, "walls");
    EXPECT_EQ(walls.spacing, 1);
    // A picture named in an external tile set is relative to that tile set's file, not to the map:
    // hence maps/sets/ and not maps/. The path also starts with the folder in which the search
    // found the file.
    EXPECT_EQ(walls.imageSource, folder.path() + "maps/sets/walls.png");
}

// Changes the first match only and returns the text untouched if there is none. A caller that
// misspells the wanted part therefore gets a whole map back, and its refusal case fails because
// that map is accepted.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// `depth` groups inside each other ("<name>-1" outermost) around an empty object group.
std::string nested(int depth, const std::string& name) {
    // Each level adds one opening and one closing tag, so the two strings always balance. Depth 2
    // with the name "deep" gives deep-1 around deep-2 around the object group; depth 0 leaves the
    // object group bare.
    std::string open, close;
    for (int level = 1; level <= depth; ++level) {
        open += "<group name=\"" + name + "-" + std::to_string(level) + "\">";
        close += "</group>";
    }
    return open + "<objectgroup name=\"o\"/>" + close;
}

// The xml field is a complete file; the loop writes it to disk unchanged.
struct RefusalCase {
    const char* name;
    std::string xml;
    const char* reason;  // a word the error line must hold
};

TEST_F(TileMapReaderTest, BrokenMapsAreRefusedWithOneErrorLine) {
    // Puts a layer into a 4 x 3 map that is sound in every other way, so that a refusal can only
    // be due to the layer passed in.
    auto withLayer = [](const std::string& layer, const std::string& attributes = "orientation=\"orthogonal\"") {
        return enginetest::mapXml(4, 3, 8, kTileset + layer, attributes);
    };
    const std::string bytes = enginetest::littleEndian(kGrid);
    // Eleven whole cells, 44 bytes instead of 48. The cut falls on a cell border, so no number is
    // damaged and only the length gives it away.
    const std::string shortBytes = bytes.substr(0, bytes.size() - 4);
    // Twelve cells promised, a megabyte delivered: inflating must stop at 48 bytes.
    const std::string bomb = enginetest::deflated(std::string(1 << 20, '\0'), false);
    // Some rows sit right at a limit. 4294967296 is one more than 32 bits can hold, "want 12" is
    // the 4 x 3 cells of the layer, and 'deep-17' is the first group past a limit of 16. The
    // truncated zlib stream keeps its two header bytes and four more, so it starts well and then
    // breaks off.
    const std::vector<RefusalCase> cases = {
        {"isometric", enginetest::mapXml(4, 3, 8, kTileset, "orientation=\"isometric\""), "orientation"},
        {"no orientation", enginetest::mapXml(4, 3, 8, kTileset, ""), "orientation"},
        {"infinite", enginetest::mapXml(4, 3, 8, kTileset, "orientation=\"orthogonal\" infinite=\"1\""), "infinite"},
        {"chunked layer",
         withLayer(enginetest::layerXml("a", 4, 3,
                                        "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"4\" height=\"3\">1"
                                        "</chunk></data>")),
         "chunk"},
        {"zstd", withLayer(enginetest::layerXml("a", 4, 3, enginetest::base64Data(bytes, "zstd"))), "zstd"},
        {"csv compressed", withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"csv\" compression=\"zlib\">1</data>")),
         "compression"},
        {"unknown encoding", withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"hex\">00</data>")), "hex"},
        {"base64 short", withLayer(enginetest::layerXml("a", 4, 3, enginetest::base64Data(shortBytes, ""))), "bytes"},
        {"base64 long", withLayer(enginetest::layerXml("a", 4, 3, enginetest::base64Data(bytes + bytes, ""))), "bytes"},
        {"zlib short",
         withLayer(enginetest::layerXml("a", 4, 3, enginetest::base64Data(enginetest::deflated(shortBytes, false), "zlib"))),
         "bytes"},
        {"inflation bomb", withLayer(enginetest::layerXml("a", 4, 3, enginetest::base64Data(bomb, "zlib"))), "exceeds"},
        {"zlib data said gzip",
         withLayer(enginetest::layerXml("a", 4, 3, enginetest::base64Data(enginetest::deflated(bytes, false), "gzip"))),
         "broken"},
        {"truncated zlib",
         withLayer(enginetest::layerXml(
             "a", 4, 3, enginetest::base64Data(enginetest::deflated(bytes, false).substr(0, 6), "zlib"))),
         "broken"},
        {"not base64", withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"base64\">AB$D</data>")), "base64"},
        {"map width 0", enginetest::mapXml(0, 3, 8, kTileset), "width"},
        {"map height 1025", enginetest::mapXml(4, 1025, 8, kTileset), "height"},
        {"layer width 2000", withLayer(enginetest::layerXml("a", 2000, 3, "<data encoding=\"csv\">1</data>")), "width"},
        {"tile width 0", enginetest::mapXml(4, 3, 0, kTileset), "tilewidth"},
        {"malformed width", replaced(enginetest::mapXml(4, 3, 8, kTileset), "width=\"4\"", "width=\"4x\""), "width"},
        {"malformed csv", withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"csv\">1,2,x,4,5,6,7,8,9,10,11,12</data>")),
         "CSV"},
        {"empty csv value", withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"csv\">1,,3,4,5,6,7,8,9,10,11,12</data>")),
         "CSV"},
        {"negative gid", withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"csv\">-1,2,3,4,5,6,7,8,9,10,11,12</data>")),
         "CSV"},
        {"gid past 32 bits",
         withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"csv\">4294967296,2,3,4,5,6,7,8,9,10,11,12</data>")), "CSV"},
        {"too few csv", withLayer(enginetest::layerXml("a", 4, 3, "<data encoding=\"csv\">1,2,3</data>")), "want 12"},
        {"too few tiles", withLayer(enginetest::layerXml("a", 4, 3, "<data><tile gid=\"1\"/></data>")), "want 12"},
        {"malformed tile gid", withLayer(enginetest::layerXml("a", 4, 3, "<data><tile gid=\"one\"/></data>")), "gid"},
        {"no data", withLayer(enginetest::layerXml("a", 4, 3, "")), "no data"},
        {"no firstgid",
         enginetest::mapXml(4, 3, 8, "<tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"t.png\"/></tileset>"),
         "firstgid"},
        {"missing external tile set", enginetest::mapXml(4, 3, 8, "<tileset firstgid=\"1\" source=\"none.tsx\"/>"),
         "none.tsx"},
        {"malformed object", enginetest::mapXml(4, 3, 8, "<objectgroup name=\"g\"><object x=\"1e\"/></objectgroup>"), "x"},
        {"malformed property",
         enginetest::mapXml(4, 3, 8, "<properties><property name=\"n\" type=\"int\" value=\"ten\"/></properties>"), "'n'"},
        {"groups too deep", enginetest::mapXml(4, 3, 8, kTileset + nested(kMaxGroupDepth + 1, "deep")), "'deep-17'"},
        {"malformed group offset",
         enginetest::mapXml(4, 3, 8, "<group name=\"g\" offsetx=\"east\"><objectgroup name=\"o\"/></group>"), "offsetx"},
        {"broken layer in a group",
         withLayer("<group name=\"g\">" + enginetest::layerXml("inner", 4, 3, "<data encoding=\"csv\">1</data>") +
                   "</group>"),
         "inner"},
        {"not xml", "<map orientation=\"orthogonal\" width=\"4\"", "XML"},
        {"no map element", "<?xml version=\"1.0\"?><tileset/>", "<map>"},
    };
    TempFolder folder;
    // The folder is shared by all rounds and searched alone, so a file named in a case, such as
    // none.tsx, is not found by chance somewhere else.
    FileUtils::getInstance()->setSearchPaths({folder.path()});
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, which lets the loop look for one fixed file name in
        // the error line.
        folder.put("broken.tmx", c.xml);
        // Made anew in each round, so the count below covers this case alone.
        LogCapture log;
        EXPECT_EQ(TileMapInfo::create("broken.tmx"), nullptr);
        // Exactly one line: a failure deep inside the file must not be reported again by each
        // caller on the way out. This has to be an ASSERT, because the lines below read errors[0].
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("broken.tmx"), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(c.reason), std::string::npos) << log.errors[0];
    }
    // A file that was never written is refused in the same way, with one line that names it.
    LogCapture log;
    EXPECT_EQ(TileMapInfo::create("absent.tmx"), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("absent.tmx"), std::string::npos);
}

TEST_F(TileMapReaderTest, Base64NeedsPaddingAndSkipsWhiteSpace) {
    // Four characters carry 24 bits, which make three bytes: "AQID" gives 1, 2, 3. Each "=" at the
    // end takes one byte off, so "AQI=" gives two bytes and "AQ==" one. White space may stand
    // anywhere, even within a group of four, and is not counted.
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"AQID", true, "\x01\x02\x03"},
        {" AQ\n  I=\n", true, std::string("\x01\x02", 2)},
        {"AQI=", true, std::string("\x01\x02", 2)},
        {"AQI", false, ""},    // padding missing
        {"A=QI", false, ""},   // padding inside
        {"AQ==", true, std::string("\x01", 1)},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string bytes;
        EXPECT_EQ(TileDataDecoder::base64Decode(c.text, bytes), c.ok);
        // After a refusal only the return value matters; what is left in the output string is not
        // checked.
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

}  // namespace
}  // namespace engine::testing
