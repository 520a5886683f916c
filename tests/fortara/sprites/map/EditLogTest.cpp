// The edit log: what is logged, its record text, replaying a record, and refusing a record that
// does not fit the map before anything is changed.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/RefPtr.h"
#include "fortara/sprites/map/MapTestFixture.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara::testing {
namespace {

using nlohmann::json;

// Follows map edits from the calls that make them, through the log and its JSON text, and back
// onto a map by load. The record holds four parallel arrays under "e": layer id, column, row and
// gid, where entry i of each describes edit i. The tests compare both the saved log and the gids
// of all the terrain layers, because a load must get both right or leave both alone. Edits are
// kept in the order they were made, and the expected texts depend on that order.
constexpr const char* kUntouched = R"({"e":{"a":[],"b":[],"c":[],"d":[]}})";
// A removed brick at (24, 3) followed by a cleared overlay there.
constexpr const char* kBrickBroken = R"({"e":{"a":["c","e"],"b":[24.0,24.0],"c":[3.0,3.0],"d":[-1,0]}})";

// With exceptions turned off, malformed text gives a discarded value instead of throwing, so the
// "not JSON" case gets as far as load.
json parsed(const std::string& text) {
    return json::parse(text, nullptr, false);
}

class EditLogTest : public MapTest {
protected:
    // The tile lists use layer cells, whose rows count from the top, while the tests use game
    // cells counted from the bottom. Game row 3 is therefore written as 51 - 3 = 48, and row 1 as
    // 50.
    void SetUp() override {
        MapTest::SetUp();
        // Brick at game cells (24, 3) and (25, 3), water at (1, 1), an overlay at (24, 3).
        writeMap("maps/1.tmx", kAllTerrain,
                 {{"Terrain-1", {{{24, 48}, 49}, {{25, 48}, 50}}},
                  {"Terrain-0", {{{1, 50}, 193}}},
                  {"Terrain-1-z", {{{24, 48}, 51}}}});
        // Without "Terrain-0-a" and "Terrain-1-a".
        writeMap("maps/2.tmx", {"Terrain-0", "Terrain-1", "Terrain-1-z", "Terrain-2"},
                 {{"Terrain-1", {{{24, 48}, 49}}}});
        map_ = ClassicTMXMap::create("maps/1.tmx");
        ASSERT_NE(map_, nullptr);
    }

    engine::TileMapLayer* layer(const char* name) const { return map_->getLayer(name); }

    engine::RefPtr<ClassicTMXMap> map_;
};

// On "Terrain-0" a changed gid is not logged but a removal is, so the log holds two entries after
// three edits. The first of them is the removal.
TEST_F(EditLogTest, GroundChangesAloneGoUnlogged) {
    map_->changeTileGid({1, 1}, 195, layer("Terrain-0"));
    EXPECT_EQ(map_->whatTileIs({1, 1}), TileType::Water);
    EXPECT_EQ(layer("Terrain-0")->getTileGIDAt(engine::Vec2(1, 50)), 195u);
    EXPECT_TRUE(map_->getEditLog().empty()) << "the water animation is not an edit";

    map_->removeTileAt({1, 1}, layer("Terrain-0"));
    map_->changeTileGid({2, 2}, 7, layer("Terrain-2"));
    ASSERT_EQ(map_->getEditLog().size(), 2u);
    EXPECT_EQ(map_->getEditLog()[0].layerName, "Terrain-0");
    EXPECT_EQ(map_->getEditLog()[0].cell, (GameCell{1, 1}));
    // A removal is logged as gid -1, which keeps it apart from a change to gid 0.
    EXPECT_EQ(map_->getEditLog()[0].gid, -1);
    EXPECT_EQ(map_->getEditLog()[1].layerName, "Terrain-2");
    EXPECT_EQ(map_->getEditLog()[1].gid, 7);
    EXPECT_EQ(map_->whatTileIs({1, 1}), TileType::Empty);
    EXPECT_EQ(map_->whatTileIs({2, 2}), TileType::Cover);
}

TEST_F(EditLogTest, RecordTextOfABrokenBrick) {
    EXPECT_EQ(map_->save().dump(), kUntouched);
    map_->removeTileAt({24, 3}, layer("Terrain-1"));
    // Clearing with gid 0 is logged as 0, so the record ends in "d":[-1,0] although both cells are
    // now empty.
    map_->changeTileGid({24, 3}, 0, layer("Terrain-1-z"));
    // Texts are compared character by character, so cells must be written as floats (24.0) and
    // gids as integers.
    EXPECT_EQ(map_->save().dump(), kBrickBroken);
}

TEST_F(EditLogTest, ReplayRebuildsTheTilesAndTheLog) {
    // Every layer id, in both directions.
    map_->removeTileAt({24, 3}, layer("Terrain-1"));
    map_->changeTileGid({24, 3}, 0, layer("Terrain-1-z"));
    map_->changeTileGid({7, 7}, 5, layer("Terrain-0-a"));
    map_->removeTileAt({1, 1}, layer("Terrain-0"));
    map_->changeTileGid({8, 8}, 3, layer("Terrain-1-a"));
    map_->changeTileGid({9, 9}, 7, layer("Terrain-2"));
    // The edits above touch six layers once each, so the record shows the whole mapping:
    // "Terrain-0-a" is a, "Terrain-0" b, "Terrain-1" c, "Terrain-1-a" d, "Terrain-1-z" e and
    // "Terrain-2" f.
    const json record = map_->save();
    EXPECT_EQ(
        record.dump(),
        R"({"e":{"a":["c","e","a","b","d","f"],"b":[24.0,24.0,7.0,1.0,8.0,9.0],"c":[3.0,3.0,7.0,1.0,8.0,9.0],)"
        R"("d":[-1,0,5,-1,3,7]}})");

    engine::RefPtr<ClassicTMXMap> other = ClassicTMXMap::create("maps/1.tmx");
    ASSERT_NE(other, nullptr);
    // Twice: the log is emptied first, so it equals the record each time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The record goes through text and back, as a stored one would, so number types have to
        // survive parsing too.
        EXPECT_TRUE(other->load(parsed(record.dump())));
        EXPECT_EQ(other->save(), record);
        EXPECT_EQ(allGids(*other), allGids(*map_));
    }

    // The untouched record empties the log and changes no tile.
    const std::vector<std::uint32_t> tiles = allGids(*other);
    // Loading does not put earlier edits back: the log is emptied, but the tiles keep what the
    // last replay gave them.
    EXPECT_TRUE(other->load(parsed(kUntouched)));
    EXPECT_TRUE(other->getEditLog().empty());
    EXPECT_EQ(allGids(*other), tiles);
}

TEST_F(EditLogTest, RecordThatDoesNotFitChangesNothing) {
    // The first edit of each is sound, so a record replayed as far as its fault shows.
    const struct {
        const char* what;
        const char* record;
    } cases[] = {
        {"a shorter gid array", R"({"e":{"a":["c","c"],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1]}})"},
        {"a longer column array", R"({"e":{"a":["c"],"b":[24.0,25.0],"c":[3.0],"d":[-1]}})"},
        {"unknown layer id", R"({"e":{"a":["c","g"],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1,-1]}})"},
        {"layer name for an id",
         R"({"e":{"a":["c","Terrain-1"],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1,-1]}})"},
        {"a layer the map lacks", R"({"e":{"a":["c","d"],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1,-1]}})"},
        {"cell (52, 0)", R"({"e":{"a":["c","c"],"b":[24.0,52.0],"c":[3.0,0.0],"d":[-1,-1]}})"},
        {"cell (0, 52)", R"({"e":{"a":["c","c"],"b":[24.0,0.0],"c":[3.0,52.0],"d":[-1,-1]}})"},
        {"cell (-1, 0)", R"({"e":{"a":["c","c"],"b":[24.0,-1.0],"c":[3.0,0.0],"d":[-1,-1]}})"},
        {"half a cell", R"({"e":{"a":["c","c"],"b":[24.0,25.5],"c":[3.0,3.0],"d":[-1,-1]}})"},
        {"a column past any float", R"({"e":{"a":["c","c"],"b":[24.0,1e300],"c":[3.0,3.0],"d":[-1,-1]}})"},
        {"gid -2", R"({"e":{"a":["c","c"],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1,-2]}})"},
        {"gid past 32 bits", R"({"e":{"a":["c","c"],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1,4294967296]}})"},
        {"gid not whole", R"({"e":{"a":["c","c"],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1,0.5]}})"},
        {"\"b\" holding texts", R"({"e":{"a":["c","c"],"b":["24","25"],"c":[3.0,3.0],"d":[-1,-1]}})"},
        {"\"c\" holding a flag", R"({"e":{"a":["c","c"],"b":[24.0,25.0],"c":[3.0,true],"d":[-1,-1]}})"},
        {"id not a text", R"({"e":{"a":["c",3],"b":[24.0,25.0],"c":[3.0,3.0],"d":[-1,-1]}})"},
        {"no \"d\"", R"({"e":{"a":["c"],"b":[24.0],"c":[3.0]}})"},
        {"\"a\" not an array", R"({"e":{"a":"c","b":[24.0],"c":[3.0],"d":[-1]}})"},
        {"no \"e\"", R"({"a":["c"]})"},
        {"not an object", R"([1,2])"},
        {"not JSON", R"({"e":)"},
    };
    // This map has no "Terrain-1-a", so the id "d" is a valid one that still finds no layer here.
    engine::RefPtr<ClassicTMXMap> map = ClassicTMXMap::create("maps/2.tmx");
    ASSERT_NE(map, nullptr);
    // One edit beforehand gives the log something to lose; with an empty log, a load that cleared
    // it before refusing would go unnoticed.
    map->changeTileGid({10, 10}, 7, map->getLayer("Terrain-2"));
    const json log = map->save();
    const std::vector<std::uint32_t> tiles = allGids(*map);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the count of one line belongs to this load alone.
        ErrorLines errors;
        EXPECT_FALSE(map->load(parsed(c.record)));
        EXPECT_EQ(map->save(), log);
        EXPECT_EQ(allGids(*map), tiles);
        EXPECT_EQ(errors.lines.size(), 1u);
    }
    // The edit that opens most of the records removes this very brick, so it still standing shows
    // that none was replayed in part.
    EXPECT_EQ(map->whatTileIs({24, 3}), TileType::Brick);
}

}  // namespace
}  // namespace fortara::testing
