// The stage-map rules catch each fault on a small hand-made map, name its stage and cell, and
// pass a clean map of every kind (campaign, boss stage, duel) in every layer encoding.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "fixtures/engine/EngineFixture.h"
#include "fortara/sprites/stagemaps/StageMapRules.h"
#include "fortara/sprites/stagemaps/StageMapSketch.h"

namespace fortara::testing {
namespace {

// Upper-left gids, the same values the rules use for their block kinds; the sandbags are the
// second wall of Terrain-1-a.
constexpr std::uint32_t kBrick = 33, kSteel = 129, kWater = 193, kTrees = 65, kSandbags = 225;

// Takes a sketch through the same path as a real map: its text goes into a temporary folder,
// ClassicTMXMap loads it from there, and the rules get both the loaded map and the text.
class StageMapRulesTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the next line already uses director_.
        EngineTest::SetUp();
        // Matches the scale of 1 that check() hands to the rules, so entry points read back as
        // sketched.
        director_->setContentScaleFactor(1.f);
        // Makes the temporary folder the place where map names such as "map/3.tmx" are looked up.
        engine::FileUtils::getInstance()->setSearchPaths({folder_.path()});
        // One flat colour will do for the tileset image, as the rules judge tiles by gid and kind.
        // If writing it fails, the test body does not run.
        ASSERT_TRUE(enginetest::writePng(folder_.path() + "iphone/terrain-classic.png", 128, 128,
                                         [](int, int) { return engine::Color4B(90, 90, 90, 255); }));
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }

    // Encoding 0 is CSV, 1 is zlib and 2 is gzip. The text that was written is the text checked,
    // so rule 9 judges the very file that was loaded.
    std::vector<RuleBreak> check(const StageMapSketch& sketch, int encoding) {
        const std::string file = "map/" + std::to_string(sketch.stage) + ".tmx";
        const std::string text = sketch.text(encoding);
        folder_.put(file, text);
        ClassicTMXMap* map = ClassicTMXMap::create(file);
        if (!map) {
            // The failure has to be recorded here, because the empty list returned next would
            // otherwise read as a clean map.
            ADD_FAILURE() << "the sketch does not load";
            return {};
        }
        std::vector<RuleBreak> breaks = checkStageMap(*map, sketch.stage, 1.f, text);
        // The pool may be cleared only after the check, which still reads the map. The breaks own
        // their strings and outlive it.
        engine::AutoreleasePool::current().clear();
        return breaks;
    }
    // Uses the encoding rule 9 wants for the stage, so the other rules can be tested without a
    // break from that one.
    std::vector<RuleBreak> check(const StageMapSketch& sketch) { return check(sketch, sketch.stage % 3); }

    enginetest::TempFolder folder_;
};

TEST_F(StageMapRulesTest, CleanSketchesPass) {
    // Stages 3, 4 and 5 take the three encodings; 5 is a boss stage, 1001 a duel arena.
    for (int stage : {3, 4, 5, 1001}) {
        SCOPED_TRACE(stage);
        StageMapSketch sketch(stage);
        // The duel sketch stays bare: a lone brick row at 14 would have no partner at row 36 and
        // break the symmetry.
        if (stage < 1000) {
            // Allowed: decoration on the base, trees over ice, brick walling the field in two (it
            // can be shot away), steel just below a boss's ground.
            sketch.set("Terrain-0-a", 25, 1, 9);
            for (int column : {10, 11}) {
                // 97 and 112 are the two ends of the ice range, so both limits are tried.
                sketch.set("Terrain-0", column, 10, 97);
                sketch.set("Terrain-0", column, 11, 112);
            }
            sketch.block("Terrain-2", kTrees, 10, 10);
            for (int column = 0; column < 52; column += 2) {
                sketch.block("Terrain-1", kBrick, column, 14);
            }
            // A block covers two rows, so this one fills 28 and 29 and stops right below row 30.
            sketch.block("Terrain-1", kSteel, 10, 28);
            sketch.block("Terrain-0", kWater, 10, 22);
        }
        EXPECT_EQ(describe(check(sketch)), "");
    }
}

// One fault put into an otherwise clean sketch, with the rule and cell that must be among the
// breaks reported.
struct BadMap {
    const char* fault;
    int stage;
    std::function<void(StageMapSketch&)> spoil;
    int rule;
    int column;  // the cell reported, -1 for a break without a cell
    int row;
};

const BadMap kBadMaps[] = {
    {"a layer missing", 3, [](StageMapSketch& s) { s.dropLayer("Terrain-1-a"); }, 1, -1, -1},
    {"a crack in the file", 3, [](StageMapSketch& s) { s.set("Terrain-1-z", 10, 20, 35); }, 1, 10, 20},
    {"no entry point group", 3, [](StageMapSketch& s) { s.withEntryGroup = false; }, 1, -1, -1},
    {"a foreign wall gid", 3, [](StageMapSketch& s) { s.set("Terrain-1", 10, 20, 40); }, 2, 10, 20},
    {"ice on the wall layer", 3, [](StageMapSketch& s) { s.set("Terrain-1", 10, 20, 100); }, 2, 10, 20},
    {"a lone brick quarter", 3, [](StageMapSketch& s) { s.set("Terrain-1", 10, 21, kBrick); }, 2, 10, 21},
    {"a steel block a column off", 3, [](StageMapSketch& s) { s.block("Terrain-1", kSteel, 11, 20); }, 2, 11,
     21},
    {"a water block a row off", 3, [](StageMapSketch& s) { s.block("Terrain-0", kWater, 10, 21); }, 2, 10,
     22},
    {"a half sandbag block", 3,
     [](StageMapSketch& s) {
         // Clears the lower-right quarter. The break is expected at (10, 21), the upper-left
         // quarter, from which a block is checked for completeness.
         s.block("Terrain-1-a", kSandbags, 10, 20);
         s.set("Terrain-1-a", 11, 20, 0);
     },
     2, 10, 21},
    {"trees over brick", 3,
     [](StageMapSketch& s) {
         // All four cells of the block break the rule; the table names one of them.
         s.block("Terrain-1", kBrick, 10, 20);
         s.block("Terrain-2", kTrees, 10, 20);
     },
     3, 10, 20},
    {"trees over water", 3,
     [](StageMapSketch& s) {
         s.block("Terrain-0", kWater, 10, 20);
         s.block("Terrain-2", kTrees, 10, 20);
     },
     3, 11, 21},
    {"trees over sandbags", 3,
     [](StageMapSketch& s) {
         s.block("Terrain-1-a", kSandbags, 10, 20);
         s.block("Terrain-2", kTrees, 10, 20);
     },
     3, 10, 20},
    {"a fortress brick gone", 3, [](StageMapSketch& s) { s.set("Terrain-1", 22, 0, 0); }, 4, 22, 0},
    {"a steel fortress", 3,
     [](StageMapSketch& s) {
         // Rule 4 compares gids, so a wall of another kind in the fortress cells does not satisfy
         // it.
         for (const FortressTile& t : kSteelFortress) {
             s.set("Terrain-1", t.column, 51 - t.layerRow, static_cast<std::uint32_t>(t.gid));
         }
     },
     4, 22, 0},
    {"sandbags on the roof", 3, [](StageMapSketch& s) { s.block("Terrain-1-a", kSandbags, 24, 4); }, 4, 24,
     4},
    {"ice on the base", 3, [](StageMapSketch& s) { s.set("Terrain-0", 26, 3, 100); }, 4, 26, 3},
    {"brick in the left start box", 3, [](StageMapSketch& s) { s.block("Terrain-1", kBrick, 16, 2); }, 5, 16,
     2},
    {"water in the right start box", 3, [](StageMapSketch& s) { s.block("Terrain-0", kWater, 34, 0); }, 5, 34,
     0},
    {"a duel map with a fortress", 1001,
     [](StageMapSketch& s) {
         for (const FortressTile& t : kBrickFortress) {
             s.set("Terrain-1", t.column, 51 - t.layerRow, static_cast<std::uint32_t>(t.gid));
         }
     },
     5, 22, 0},
    {"a duel map lopsided", 1001, [](StageMapSketch& s) { s.block("Terrain-1", kBrick, 4, 10); }, 5, 4, 10},
    {"a duel start box walled", 1002,
     [](StageMapSketch& s) {
         // The second block mirrors the first, as rows 48 and 49 pair with 3 and 2, so the map
         // stays symmetric and the break must come from the start box.
         s.block("Terrain-1", kBrick, 24, 48);
         s.block("Terrain-1", kBrick, 24, 2);
     },
     5, 24, 48},
    {"an entry on the bottom row", 3,
     [](StageMapSketch& s) {
         // The corner lies on the grid and on the left column, so this also shows that the bottom
         // row is refused before the edges are considered.
         s.entries.push_back({0, 0});
     },
     6, 0, 0},
    {"an entry off the grid", 3,
     [](StageMapSketch& s) {
         // 100 leaves 4 when divided by 32, so the entry has no cell to report.
         s.entries.push_back({100, 384});
     },
     6, -1, -1},
    {"an entry in the middle", 3,
     [](StageMapSketch& s) {
         s.entries.push_back({192, 192});
     },
     6, 24, 24},
    {"an entry of one cell", 3, [](StageMapSketch& s) { s.entries[0].width = 8; }, 6, -1, -1},
    {"two entry points", 3, [](StageMapSketch& s) { s.entries.pop_back(); }, 6, -1, -1},
    {"seven entry points", 3,
     [](StageMapSketch& s) {
         // Four more on top of the sketch's three. Each is a proper place on the left column, so
         // the count alone is at fault.
         for (int y : {96, 160, 224, 288}) {
             s.entries.push_back({0, y});
         }
     },
     6, -1, -1},
    {"an entry walled in", 3, [](StageMapSketch& s) { s.block("Terrain-1", kBrick, 2, 50); }, 6, 2, 50},
    {"an entry on a duel start", 1001,
     [](StageMapSketch& s) {
         // (192, 384) is column 24, row 48, exactly the upper duel start box.
         s.entries.push_back({192, 384});
     },
     6, 24, 48},
    {"steel across the field", 3,
     [](StageMapSketch& s) {
         // Closes rows 20 and 21 from edge to edge, so the entry at cell (0, 48) cannot get down
         // to the fortress and is named by its own cell.
         for (int column = 0; column < 52; column += 2) {
             s.block("Terrain-1", kSteel, column, 20);
         }
     },
     7, 0, 48},
    {"water around the right start", 3,
     [](StageMapSketch& s) {
         // Two water walls beside the start box at columns 32 to 35, which itself stays clear, so
         // rule 5 is not involved.
         for (int row = 0; row < 8; row += 2) {
             s.block("Terrain-0", kWater, 30, row);
             s.block("Terrain-0", kWater, 36, row);
         }
         // Closes the ring above the box on rows 6 and 7; the board's bottom edge closes it below.
         for (int column = 30; column < 38; column += 2) {
             s.block("Terrain-0", kWater, column, 6);
         }
     },
     7, 32, 0},
    {"brick on a boss's ground", 5, [](StageMapSketch& s) { s.block("Terrain-1", kBrick, 10, 30); }, 8, 10,
     30},
    {"trees on a boss's ground", 10, [](StageMapSketch& s) { s.block("Terrain-2", kTrees, 40, 50); }, 8, 40,
     50},
};

TEST_F(StageMapRulesTest, EachFaultIsCaughtWithItsStageAndCell) {
    for (const BadMap& bad : kBadMaps) {
        SCOPED_TRACE(bad.fault);
        StageMapSketch sketch(bad.stage);
        bad.spoil(sketch);
        const std::vector<RuleBreak> breaks = check(sketch);
        bool found = false;
        for (const RuleBreak& b : breaks) {
            // One fault may break several rules or cells, so it is enough that the expected break
            // is among them.
            found = found || (b.rule == bad.rule && b.column == bad.column && b.row == bad.row);
            EXPECT_EQ(b.stage, bad.stage);
        }
        EXPECT_TRUE(found) << "want rule " << bad.rule << " at (" << bad.column << ", " << bad.row
                           << "), got:\n"
                           << describe(breaks);
    }
}

TEST_F(StageMapRulesTest, WrongEncodingIsCaught) {
    // Each stage has one encoding; the other two are refused.
    for (int stage : {3, 4, 5}) {
        for (int encoding = 0; encoding < 3; ++encoding) {
            SCOPED_TRACE(std::to_string(stage) + " in encoding " + std::to_string(encoding));
            const std::vector<RuleBreak> breaks = check(StageMapSketch(stage), encoding);
            // With the right encoding nothing at all may be reported.
            EXPECT_EQ(breaks.empty(), encoding == stage % 3) << describe(breaks);
            for (const RuleBreak& b : breaks) {
                // The other two encodings still load as the same map, so rule 9 alone has
                // something to say.
                EXPECT_EQ(b.rule, 9);
            }
        }
    }
}

TEST_F(StageMapRulesTest, BossGroundIsOnlyAskedOfBossStages) {
    // Stage 155 is past the bosses, 7 is no fifth stage: walls up there are fine.
    for (int stage : {7, 155}) {
        SCOPED_TRACE(stage);
        StageMapSketch sketch(stage);
        // On stage 5 this block would break rule 8, since row 40 lies within rows 30 to 51.
        sketch.block("Terrain-1", kBrick, 10, 40);
        EXPECT_EQ(describe(check(sketch)), "");
    }
}

// Needs no engine fixture, as describe() works on the plain struct.
TEST(StageMapRuleReport, NamesStageRuleAndCell) {
    EXPECT_EQ(describe(RuleBreak{42, 3, 10, 7, "cover over a wall or water"}),
              "stage 42, rule 3, cell (10, 7): cover over a wall or water");
    // With a column of -1 the text goes straight from the rule to the reason.
    EXPECT_EQ(describe(RuleBreak{1001, 6, -1, -1, "2 entry points"}), "stage 1001, rule 6: 2 entry points");
}

}  // namespace
}  // namespace fortara::testing
