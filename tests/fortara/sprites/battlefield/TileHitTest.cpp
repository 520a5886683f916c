// The level's tile rules: what a bullet of each power does to brick, steel and the second wall
// from each heading, the cracks drawn beside the hit and the changes logged, the map's edge, the
// fortress warning, and putting pickups on the field.
#include <cstdlib>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/scene/LayerColor.h"
#include "sprites/MultilingualText.h"
#include "sprites/map/ClassicGid.h"

namespace fortara::testing {
namespace {

// One cell's content, used both to set the field up and to check it. A gid of 0 means an empty
// cell.
struct Tile {
    const char* layer;
    int column;
    int row;  // game cell
    std::uint32_t gid;
};
// One entry of the map's edit log. The gid is signed, unlike a tile's, because the log writes -1
// for a cell removed along with the one that was hit.
struct Logged {
    std::string layer;
    float column;
    float row;
    std::int32_t gid;
    bool operator==(const Logged& other) const {
        return layer == other.layer && column == other.column && row == other.row && gid == other.gid;
    }
};
// Lets a failed comparison print the entries readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Logged& entry) {
    return out << entry.layer << " (" << entry.column << ", " << entry.row << ") " << entry.gid;
}

class TileHitTest : public PlayerTest {
public:
    // The layer counts rows from the top, the tests from the bottom: game row 0 is layer row 51.
    std::uint32_t gidAt(const char* layer, int column, int row) const {
        return level_->getMap()->getLayer(layer)->getTileGIDAt(
            engine::Vec2(static_cast<float>(column), static_cast<float>(kMapCells - 1 - row)));
    }
    // The hit as a bullet hands it over: the cell's kind as the map reports it.
    bool hit(int column, int row, int power, Direction heading) {
        const GameCell cell{static_cast<float>(column), static_cast<float>(row)};
        const engine::Rect rect = level_->getMap()->rectFromTilePos(cell);
        // The kind is read from the map at the moment of the hit, so what earlier hits left behind
        // counts. The RefPtr holds the tile until hitTile has returned.
        engine::RefPtr<ClassicGid> tile(
            ClassicGid::create(level_->getMap()->whatTileIs(cell), rect.origin.x, rect.origin.y, cell));
        return level_->hitTile(tile.get(), power, true, heading);
    }
    // The log keeps growing over the rows, so each caller passes the length it had before its own
    // hit.
    std::vector<Logged> logSince(std::size_t from) const {
        std::vector<Logged> entries;
        const auto& log = level_->getMap()->getEditLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            entries.push_back({log[i].layerName, log[i].cell.column, log[i].cell.row, log[i].gid});
        }
        return entries;
    }
    // Finds the warnings by type among the level's direct children; another LayerColor put there
    // would be counted too.
    std::vector<engine::LayerColor*> warnings() const {
        std::vector<engine::LayerColor*> found;
        for (engine::Node* child : level_->getChildren()) {
            if (auto* layer = dynamic_cast<engine::LayerColor*>(child)) {
                found.push_back(layer);
            }
        }
        return found;
    }
};

// Bricks and steel lie on the first layer, the second wall on the "-a" layer, and cracks are drawn
// over either on the "-z" layer.
constexpr const char* T1 = "Terrain-1";
constexpr const char* T1a = "Terrain-1-a";
constexpr const char* T1z = "Terrain-1-z";

TEST_F(TileHitTest, EachWallTakesAHitAsItsKindAndThePowerSay) {
    // The second wall's weak hit picks its crack from the C generator: seeded here and replayed.
    std::srand(77);
    const std::uint32_t secondWallCrack = std::array<std::uint32_t, 4>{51, 52, 35, 36}[std::rand() % 4];

    // The rows run in order on one level, and some build on what the row before left: an empty
    // `before` at cell (10, 11) hits the quarter that was just cracked. Up to power 10 a hit is
    // weak: it takes a brick but leaves steel standing. From 11 on it breaks steel and takes the
    // next cell in the heading as well.
    const struct Row {
        const char* what;
        // A brick block is 33 34 above 49 50. The crack's gid is the quarter's plus 2, such as 33
        // to 35 or 50 to 52, and it is drawn when the next cell belongs to the same block. From 33
        // upwards lies 49 of another block, so nothing cracks.
        std::vector<Tile> before;
        int column, row, power;
        Direction heading;
        bool stops;
        // Brick and the second wall sound as 2, steel as 8, whether or not the steel breaks; a
        // bullet that passes makes no sound.
        std::vector<int> sounds;
        std::vector<Tile> after;
        // The order matters: a strong hit on brick or the second wall logs the cell behind first,
        // with -1, then the hit cell with 0. Steel logs the hit cell first. Nothing past the last
        // row or column is logged.
        std::vector<Logged> logged;
    } rows[] = {
        // A brick block at columns 10-11, rows 10-11: 33 34 over 49 50.
        {"weak brick from below cracks the quarter above",
         {{T1, 10, 10, 49}, {T1, 11, 10, 50}, {T1, 10, 11, 33}, {T1, 11, 11, 34}}, 10, 10, 1, Direction::Up, true, {2},
         {{T1, 10, 10, 0}, {T1, 10, 11, 33}, {T1z, 10, 11, 35}, {T1, 11, 10, 50}, {T1z, 11, 11, 0}},
         {{T1, 10, 10, 0}, {T1z, 10, 10, 0}}},
        {"the cracked quarter goes with its crack", {}, 10, 11, 1, Direction::Up, true, {2},
         {{T1, 10, 11, 0}, {T1z, 10, 11, 0}, {T1, 11, 11, 34}},
         {{T1, 10, 11, 0}, {T1z, 10, 11, 0}}},
        {"weak brick from the left cracks the right quarter", {{T1, 14, 11, 33}, {T1, 15, 11, 34}}, 14, 11, 10,
         Direction::Right, true, {2}, {{T1, 14, 11, 0}, {T1z, 15, 11, 36}}, {{T1, 14, 11, 0}, {T1z, 14, 11, 0}}},
        {"weak brick from above cracks the quarter below", {{T1, 16, 11, 34}, {T1, 16, 10, 50}}, 16, 11, 1,
         Direction::Down, true, {2}, {{T1, 16, 11, 0}, {T1z, 16, 10, 52}}, {{T1, 16, 11, 0}, {T1z, 16, 11, 0}}},
        {"quarters of two blocks do not crack each other", {{T1, 18, 11, 33}, {T1, 18, 12, 49}}, 18, 11, 1,
         Direction::Up, true, {2}, {{T1, 18, 11, 0}, {T1z, 18, 12, 0}}, {{T1, 18, 11, 0}, {T1z, 18, 11, 0}}},
        {"power 11 moving right takes the next cell too", {{T1, 20, 10, 49}, {T1, 21, 10, 50}, {T1, 22, 10, 49}},
         20, 10, 11, Direction::Right, true, {2}, {{T1, 20, 10, 0}, {T1, 21, 10, 0}, {T1, 22, 10, 49}},
         {{T1, 21, 10, -1}, {T1z, 21, 10, -1}, {T1, 20, 10, 0}, {T1z, 20, 10, 0}}},
        {"steel holds under power 10 and still stops", {{T1, 30, 20, 129}, {T1, 30, 21, 145}}, 30, 20, 10,
         Direction::Up, true, {8}, {{T1, 30, 20, 129}, {T1, 30, 21, 145}}, {}},
        {"power 11 breaks steel and the cell behind", {}, 30, 20, 11, Direction::Up, true, {8},
         {{T1, 30, 20, 0}, {T1, 30, 21, 0}},
         {{T1, 30, 20, 0}, {T1, 30, 21, -1}, {T1z, 30, 21, -1}}},
        {"the second wall cracks the one behind on a weak hit", {{T1a, 40, 30, 7}, {T1a, 40, 31, 7}}, 40, 30, 1,
         Direction::Up, true, {2}, {{T1a, 40, 30, 0}, {T1a, 40, 31, 7}, {T1z, 40, 31, secondWallCrack}},
         {{T1a, 40, 30, 0}, {T1z, 40, 30, 0}}},
        {"a strong hit removes the second wall behind", {{T1a, 39, 31, 7}}, 40, 31, 15, Direction::Left, true, {2},
         {{T1a, 40, 31, 0}, {T1a, 39, 31, 0}, {T1z, 40, 31, 0}},
         {{T1a, 39, 31, -1}, {T1z, 39, 31, -1}, {T1a, 40, 31, 0}, {T1z, 40, 31, 0}}},
        {"at the map's edge the cell beyond is never touched", {{T1, 51, 5, 50}}, 51, 5, 11, Direction::Right, true,
         {2}, {{T1, 51, 5, 0}}, {{T1, 51, 5, 0}, {T1z, 51, 5, 0}}},
        {"a weak hit at the top edge cracks nothing", {{T1, 5, 51, 49}}, 5, 51, 1, Direction::Up, true, {2},
         {{T1, 5, 51, 0}}, {{T1, 5, 51, 0}, {T1z, 5, 51, 0}}},
        {"water lets the bullet pass", {{"Terrain-0", 3, 3, 200}}, 3, 3, 11, Direction::Up, false, {},
         {{"Terrain-0", 3, 3, 200}}, {}},
        {"an empty cell lets the bullet pass", {}, 4, 40, 11, Direction::Down, false, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const Tile& tile : row.before) {
            putTile(tile.layer, tile.column, tile.row, tile.gid);
        }
        // Read after the tiles are put down, so that the comparison holds just what the hit itself
        // logged.
        const std::size_t logged = level_->getMap()->getEditLog().size();
        played_.clear();
        EXPECT_EQ(hit(row.column, row.row, row.power, row.heading), row.stops);
        EXPECT_EQ(played_, row.sounds);
        for (const Tile& tile : row.after) {
            EXPECT_EQ(gidAt(tile.layer, tile.column, tile.row), tile.gid)
                << tile.layer << " (" << tile.column << ", " << tile.row << ")";
        }
        EXPECT_EQ(logSince(logged), row.logged) << "cracks are drawn, not logged";
    }
    // No tile counts as nothing in the way, even at full power.
    EXPECT_FALSE(level_->hitTile(nullptr, 11, true, Direction::Up));
}

// The hits go to different cells, because each one removes its cell. The warning belongs to the
// running pulses, not to the level: a hit during them adds none, and one after them starts a new
// one.
TEST_F(TileHitTest, AHitOnTheFortressWarnsOnceWhileThePulsesRun) {
    level_->buildFortress(TileType::Brick);
    played_.clear();
    EXPECT_TRUE(hit(22, 0, 1, Direction::Down));
    EXPECT_EQ(played_, (std::vector<int>{9, 2})) << "the warning, then the brick";
    ASSERT_EQ(warnings().size(), 1u);
    engine::LayerColor* warning = warnings().front();
    EXPECT_EQ(warning->getLocalZOrder(), Level::kFlashZOrder);
    EXPECT_EQ(warning->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(warning->getOpacity(), 75);
    EXPECT_EQ(warning->getContentSize(), level_->getContentSize());
    // The text hangs on the coloured layer, so it disappears together with it.
    ASSERT_EQ(warning->getChildrenCount(), 1u);
    auto* text = dynamic_cast<MultilingualText*>(warning->getChildren().front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getKey(), std::optional<std::string>("warning_key"));
    EXPECT_EQ(text->getOpacity(), 128);

    frames(30);  // half a second in
    played_.clear();
    EXPECT_TRUE(hit(23, 1, 1, Direction::Left));
    EXPECT_EQ(played_, (std::vector<int>{2})) << "no second warning";
    EXPECT_EQ(warnings().size(), 1u);

    // 65 frames since the first hit, about 1.08 s. The second hit at half a second has not
    // prolonged the pulses.
    frames(35);  // the pulses are over
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(level_->isWarningShown());
    played_.clear();
    EXPECT_TRUE(hit(28, 5, 1, Direction::Down));
    EXPECT_EQ(played_, (std::vector<int>{9, 2}));

    // Lets the third hit's warning run out first, so the empty list below speaks for the last hit
    // alone. The warning needs a wall that is still there: the first hit already took cell (22,
    // 0).
    frames(65);
    played_.clear();
    EXPECT_FALSE(hit(22, 0, 1, Direction::Down)) << "a fortress cell already shot away";
    EXPECT_TRUE(played_.empty());
    EXPECT_TRUE(warnings().empty());
}

TEST_F(TileHitTest, ANewPickupRetiresTheLastAndShowsItselfFlashingHalfASecondLater) {
    Bonus* first = Bonus::create(BonusType::Helmet);
    // Active but hidden is the state in which a tank's drop hands the pickup over.
    first->setActive(true);
    first->setVisible(false);
    level_->addBonus(first);
    EXPECT_EQ(first->getParent(), level_->getMap());
    EXPECT_EQ(first->getLocalZOrder(), 123457);
    ASSERT_EQ(level_->getBonuses(), (std::vector<Bonus*>{first}));

    // 29 frames are 0.48 s and 31 are 0.52 s, so these two checks close in on the half second from
    // both sides.
    frames(29);
    EXPECT_FALSE(first->isVisible());
    frames(2);
    EXPECT_TRUE(first->isVisible()) << "shown after 0.5 s";
    frames(15);
    EXPECT_FALSE(first->isVisible()) << "and flashing";

    Bonus* second = Bonus::create(BonusType::Timer);
    second->setActive(true);
    second->setVisible(false);
    level_->addBonus(second);
    EXPECT_FALSE(first->getActive());
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->getActive());
    // A retired pickup stays on the list, inactive and hidden, so code that walks the list must
    // look at getActive().
    EXPECT_EQ(level_->getBonuses(), (std::vector<Bonus*>{first, second}));
    // A full second would be enough for the flashing to show the first pickup again if it were
    // still running.
    frames(60);
    EXPECT_FALSE(first->isVisible()) << "a retired pickup stays hidden";
    EXPECT_FALSE(first->getActive());

    // A null pickup is ignored before anything is retired: the current one stays active.
    level_->addBonus(nullptr);
    EXPECT_EQ(level_->getBonuses().size(), 2u);
    EXPECT_TRUE(second->getActive());
}

}  // namespace
}  // namespace fortara::testing
