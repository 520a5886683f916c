// The online level's wall hits: the change record of each kind of hit, its replay on a second
// level, the receiver of the partner's wall-hit report (through the client's event queue and
// over loopback TCP against a scripted peer), and the refusal of records that do not fit.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "LevelCompanionServerFixture.h"
#include "engine/base/Log.h"
#include "fortara/sprites/battlefield/WarningLines.h"
#include "online/InMatchRequests.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/FortressTiles.h"

namespace fortara::testing {
namespace {

// The helpers below address cells by column and by row from the bottom of a 52 by 52 field, and
// put() and gidAt() flip the row for the map layers, which count from the top. The tests place
// tiles this way, let hitTile() change one level and describe the change as JSON, then compare
// that text, the wall layers or the edit log with what is expected. Receiver tests feed such text
// to another level inside a wall-hit report. A hit alters the level it runs on, so a level must be
// prepared before the hit and is not reused between table rows.
constexpr const char* T0 = "Terrain-0";
constexpr const char* T1 = "Terrain-1";
constexpr const char* T1a = "Terrain-1-a";
constexpr const char* T1z = "Terrain-1-z";
constexpr int kCells = 52;

// A tile on a layer at a game cell (row from the bottom).
struct Tile {
    const char* layer;
    int column;
    int row;
    std::uint32_t gid;
};

// Game row 7 becomes layer row 52 - 1 - 7 = 44. gidAt() makes the same flip, so a tile put at a
// cell is read back from that cell.
void put(Level* level, const Tile& tile) {
    level->getMap()->getLayer(tile.layer)->setTileGID(
        tile.gid, engine::Vec2(static_cast<float>(tile.column), static_cast<float>(kCells - 1 - tile.row)));
}
std::uint32_t gidAt(Level* level, const char* layer, int column, int row) {
    return level->getMap()->getLayer(layer)->getTileGIDAt(
        engine::Vec2(static_cast<float>(column), static_cast<float>(kCells - 1 - row)));
}
// The hit as a bullet hands it over: the kind the map reports for the cell.
engine::RefPtr<ClassicGid> tileAt(Level* level, int column, int row) {
    const GameCell cell{static_cast<float>(column), static_cast<float>(row)};
    const engine::Rect rect = level->getMap()->rectFromTilePos(cell);
    // The RefPtr holds the new tile for as long as the caller needs it. The kind is read from the
    // map at this moment, so the tile must be taken before the hit clears the cell.
    return engine::RefPtr<ClassicGid>(
        ClassicGid::create(level->getMap()->whatTileIs(cell), rect.origin.x, rect.origin.y, cell));
}
// The record of the hit as the sender puts it in its message.
std::string hit(LevelCompanion* level, int column, int row, int power, Direction heading, bool* stops = nullptr) {
    const engine::RefPtr<ClassicGid> tile = tileAt(level, column, row);
    nlohmann::json changes = nlohmann::json::object();
    const bool result = level->hitTile(tile.get(), changes, power, true, heading);
    if (stops != nullptr) {
        *stops = result;
    }
    return InMatchRequests::changedTileText(changes);
}
// Every cell of the three wall layers the map has.
std::vector<std::uint32_t> walls(Level* level) {
    std::vector<std::uint32_t> gids;
    for (const char* layer : {T1, T1a, T1z}) {
        // A stage may lack a wall layer, and it is then left out: three layers give 3 * 2704 =
        // 8112 entries, two give 5408. Two results can be compared entry by entry because layers
        // and cells are visited in a fixed order.
        if (level->getMap()->getLayer(layer) == nullptr) {
            continue;
        }
        for (int row = 0; row < kCells; ++row) {
            for (int column = 0; column < kCells; ++column) {
                gids.push_back(gidAt(level, layer, column, row));
            }
        }
    }
    return gids;
}
// The map's edit log in its order, or as a set of entries: a replay logs a steel hit's removal
// behind the hit before the hit cell's clear (the record's order), the resolver the other way.
std::vector<std::tuple<std::string, float, float, std::int32_t>> editLog(Level* level, bool sorted = false) {
    std::vector<std::tuple<std::string, float, float, std::int32_t>> entries;
    for (const ClassicTMXMap::Edit& edit : level->getMap()->getEditLog()) {
        entries.emplace_back(edit.layerName, edit.cell.column, edit.cell.row, edit.gid);
    }
    // Sorting removes the order but keeps repeats, so two sorted logs are equal only when each
    // edit occurs equally often in both.
    if (sorted) {
        std::sort(entries.begin(), entries.end());
    }
    return entries;
}
// The crack the C generator picks after that seed.
std::uint32_t crackAfterSeed(unsigned seed) {
    // This reseeds the process-wide generator and uses up one number. A test that wants the hit to
    // draw the same crack has to seed again with the same value just before the hit.
    std::srand(seed);
    return std::array<std::uint32_t, 4>{51, 52, 35, 36}[static_cast<std::size_t>(std::rand() % 4)];
}

// The engine log's lines for one scope.
class EngineLines {
public:
    EngineLines() {
        engine::setLogSink([this](bool, const std::string& line) { lines.push_back(line); });
    }
    ~EngineLines() { engine::setLogSink({}); }
    EngineLines(const EngineLines&) = delete;
    EngineLines& operator=(const EngineLines&) = delete;
    bool has(const std::string& text) const {
        // The whole line must match, including its "[engine] " prefix; a part of a line is not
        // found.
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::vector<std::string> lines;
};

// The value types are part of the message: ids and side are Int, the point is Float and the time
// is Long. The malformed-report test swaps the type of b_x alone and expects a refusal.
Params wallHit(int bulletId, int ownerId, float x, float y, int side, const std::string& record) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", 5);
    params->PutInt("bullet_id", bulletId);
    params->PutInt("owner_id", ownerId);
    params->PutFloat("b_x", x);
    params->PutFloat("b_y", y);
    params->PutUtfString("changed_tile", record);
    params->PutInt("side", side);
    return params;
}

// The record of a power-10 hit upwards on the lower left quarter at (20, 7).
const std::string kCrackRecord =
    R"({"x0":[],"x1":[{"a":"Terrain-1","b":20.0,"c":7.0,"d":0},{"a":"Terrain-1-z","b":20.0,"c":7.0,"d":0}],)"
    R"("x2":[{"b":20.0,"c":43.0,"f":35}]})";
// The hit clears 49 at row 7, while 33 at row 8 stays and gets crack 35 over it on Terrain-1-z. In
// the record, c counts from the bottom in x0 and x1 but from the top in x2, so the hit cell is
// written as 7 and the cracked cell above it as 51 - 8 = 43.
const std::vector<Tile> kCrackBlock = {{T1, 20, 7, 49}, {T1, 20, 8, 33}};

class LevelCompanionTilesTest : public LevelCompanionTest {};

TEST_F(LevelCompanionTilesTest, EachHitMakesTheExactRecordOfItsChanges) {
    // The expected crack is worked out before the table because it is part of a record's text.
    // Seed 77 is set again before each hit, so the hit's first draw gives the same gid.
    const std::uint32_t crack = crackAfterSeed(77);
    // The weak hit at row 30 clears the cell and cracks the one above it, row 31, which x2 writes
    // as 51 - 31 = 20. Unlike a brick's crack, this gid depends on the generator.
    const std::string weakSecond =
        R"({"x0":[],"x1":[{"a":"Terrain-1-a","b":40.0,"c":30.0,"d":0},{"a":"Terrain-1-z","b":40.0,"c":30.0,"d":0}],)"
        R"("x2":[{"b":40.0,"c":20.0,"f":)" +
        std::to_string(crack) + "}]}";
    const std::string empty = R"({"x0":[],"x1":[],"x2":[]})";
    // The rows bracket the power limit: 10 leaves a brick's neighbour cracked (x2) and steel
    // untouched, while 11 removes the neighbour too (x0). The neighbour is the next cell in the
    // bullet's heading. From row 51 upwards or column 51 to the right it would lie at 52, outside
    // the map, so x0 and x2 stay empty and just the hit cell is cleared.
    const struct Row {
        const char* name;
        std::vector<Tile> before;
        int column, row, power;
        Direction heading;
        std::string record;
        // Steel sounds 8 even at power 10, when the record is empty, and water makes no sound. The
        // sound therefore does not show whether the map changed.
        std::vector<int> sounds;
    } rows[] = {
        {"power 10 upwards on 49 under 33", kCrackBlock, 20, 7, 10, Direction::Up, kCrackRecord, {2}},
        {"power 11 upwards", kCrackBlock, 20, 7, 11, Direction::Up,
         R"({"x0":[{"a":"Terrain-1","b":20.0,"c":8.0},{"a":"Terrain-1-z","b":20.0,"c":8.0}],)"
         R"("x1":[{"a":"Terrain-1","b":20.0,"c":7.0,"d":0},{"a":"Terrain-1-z","b":20.0,"c":7.0,"d":0}],"x2":[]})",
         {2}},
        {"steel under power 10", {{T1, 30, 20, 129}, {T1, 30, 21, 145}}, 30, 20, 10, Direction::Up, empty, {8}},
        {"steel under power 11", {{T1, 30, 20, 129}, {T1, 30, 21, 145}}, 30, 20, 11, Direction::Up,
         R"({"x0":[{"a":"Terrain-1","b":30.0,"c":21.0},{"a":"Terrain-1-z","b":30.0,"c":21.0}],)"
         R"("x1":[{"a":"Terrain-1","b":30.0,"c":20.0,"d":0}],"x2":[]})",
         {8}},
        {"a brick in the top row hit upwards", {{T1, 5, 51, 49}}, 5, 51, 1, Direction::Up,
         R"({"x0":[],"x1":[{"a":"Terrain-1","b":5.0,"c":51.0,"d":0},{"a":"Terrain-1-z","b":5.0,"c":51.0,"d":0}],)"
         R"("x2":[]})",
         {2}},
        {"the second wall, weak", {{T1a, 40, 30, 7}, {T1a, 40, 31, 7}}, 40, 30, 1, Direction::Up, weakSecond, {2}},
        {"the second wall, strong", {{T1a, 40, 31, 7}, {T1a, 39, 31, 7}}, 40, 31, 15, Direction::Left,
         R"({"x0":[{"a":"Terrain-1-a","b":39.0,"c":31.0},{"a":"Terrain-1-z","b":39.0,"c":31.0}],)"
         R"("x1":[{"a":"Terrain-1-a","b":40.0,"c":31.0,"d":0},{"a":"Terrain-1-z","b":40.0,"c":31.0,"d":0}],)"
         R"("x2":[]})",
         {2}},
        {"a neighbour outside the map", {{T1, 51, 5, 50}}, 51, 5, 11, Direction::Right,
         R"({"x0":[],"x1":[{"a":"Terrain-1","b":51.0,"c":5.0,"d":0},{"a":"Terrain-1-z","b":51.0,"c":5.0,"d":0}],)"
         R"("x2":[]})",
         {2}},
        {"water", {{T0, 3, 3, 200}}, 3, 3, 11, Direction::Up, empty, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenCompanion* level = online(GameMode::Companion, true);
        ASSERT_NE(level, nullptr);
        for (const Tile& tile : row.before) {
            put(level, tile);
        }
        const engine::RefPtr<ClassicGid> tile = tileAt(level, row.column, row.row);
        const bool isWall = tile->getKind() == TileType::Brick || tile->getKind() == TileType::Steel ||
                            tile->getKind() == TileType::SecondWall;
        // The stop test comes before the hit, since the hit empties the cell and a later question
        // would be about a different tile.
        EXPECT_EQ(level->isHitTile(tile.get(), row.power, true, row.heading), isWall) << "the bullet stops on walls";
        // Sounds heard while the level was set up or the stop test ran must not count towards the
        // hit, so the list is emptied here.
        played_.clear();
        // Seeding right before the hit keeps draws made while the level was built from shifting
        // the crack.
        std::srand(77);
        bool result = false;
        EXPECT_EQ(hit(level, row.column, row.row, row.power, row.heading, &result), row.record);
        // hitTile() returns true for every row, even for water and for steel that withstands the
        // shot. It is isHitTile() that tells a wall from water, so the two results are not
        // interchangeable.
        EXPECT_TRUE(result);
        EXPECT_EQ(played_, row.sounds);
        EXPECT_FALSE(level->isWarningShown());
        level->removeFromParent();
    }
}

// Two separate calls can raise the warning, and each pass uses a fresh level so that a warning
// from the first cannot satisfy the second. The stop test raises it by itself, without any change
// record.
TEST_F(LevelCompanionTilesTest, AFortressCellWarnsOnTheStopTestAndOnTheHitAndIsStillDamaged) {
    const FortressTile& cell = kBrickFortress[0];
    // The fortress table counts rows from the top, as the layers do, so the row is turned into a
    // game row before put() and tileAt() use it.
    const int row = kCells - 1 - cell.layerRow;
    for (const bool stopTest : {true, false}) {
        SCOPED_TRACE(stopTest ? "the stop test" : "the hit");
        OpenCompanion* level = online(GameMode::Companion, true);
        ASSERT_NE(level, nullptr);
        put(level, {T1, cell.column, row, 49});
        const engine::RefPtr<ClassicGid> tile = tileAt(level, cell.column, row);
        if (stopTest) {
            EXPECT_TRUE(level->isHitTile(tile.get(), 1, false, Direction::Down));
        } else {
            nlohmann::json changes = nlohmann::json::object();
            EXPECT_TRUE(level->hitTile(tile.get(), changes, 1, false, Direction::Down));
            // A clear of the hit cell is written once for Terrain-1 and once for Terrain-1-z,
            // which makes two entries.
            EXPECT_EQ(changes["x1"].size(), 2u);
            EXPECT_EQ(gidAt(level, T1, cell.column, row), 0u);
        }
        EXPECT_TRUE(level->isWarningShown());
        level->removeFromParent();
    }
}

TEST_F(LevelCompanionTilesTest, ARecordReplayedOnASecondLevelGivesTheSameTilesAndLogAndTwiceTheSameTiles) {
    OpenCompanion* resolver = online(GameMode::Companion, true);
    OpenCompanion* replayer = online(GameMode::Companion, false);
    ASSERT_NE(resolver, nullptr);
    ASSERT_NE(replayer, nullptr);
    const std::vector<Tile> field = {
        {T1, 20, 7, 49},  {T1, 20, 8, 33},  {T1, 21, 7, 50},  {T1, 21, 8, 34},  {T1, 30, 20, 129},
        {T1, 30, 21, 145}, {T1a, 40, 30, 7}, {T1a, 40, 31, 7}, {T1a, 39, 31, 7}, {T1, 51, 5, 50},
    };
    // Records hold changes and not the whole map, so both levels must start from the same tiles or
    // the comparison at the end means nothing.
    for (const Tile& tile : field) {
        put(resolver, tile);
        put(replayer, tile);
    }
    const struct {
        int column, row, power;
        Direction heading;
    } hits[] = {
        {20, 7, 10, Direction::Up},   {21, 7, 11, Direction::Up}, {30, 20, 10, Direction::Up},
        {30, 20, 11, Direction::Up},  {40, 30, 1, Direction::Up}, {40, 31, 15, Direction::Left},
        {51, 5, 11, Direction::Right}, {20, 8, 1, Direction::Down},
    };
    std::vector<nlohmann::json> records;
    for (const auto& h : hits) {
        // The record goes through its text form and back before it is replayed, so the replayer
        // sees what a message would carry, including numbers written as 20.0.
        records.push_back(nlohmann::json::parse(hit(resolver, h.column, h.row, h.power, h.heading)));
        EXPECT_TRUE(replayer->applyChangedTile(records.back()));
    }
    EXPECT_EQ(walls(replayer), walls(resolver));
    EXPECT_EQ(editLog(replayer, true), editLog(resolver, true));
    // Entries name resulting gids and not differences, so the list can be run again. Its order
    // still matters: the first record puts the crack at (20, 8) back and the last one clears it
    // once more. Just the tiles are compared after this second run.
    for (const nlohmann::json& record : records) {
        EXPECT_TRUE(replayer->applyChangedTile(record));
    }
    EXPECT_EQ(walls(replayer), walls(resolver));
}

// Being the master is not enough to resolve a hit: the master resolves enemies' bullets, but
// leaves the partner's to the partner. The client that resolves changes its map and sends the
// record in the same update; the other waits for the report.
TEST_F(LevelCompanionTilesTest, ABulletAtAWallIsResolvedByItsOwnerOrTheMasterAndHeldElsewhere) {
    enum class Shooter { Mine, Partners, Enemy };
    const struct {
        const char* name;
        Shooter shooter;
        bool master;
        bool resolves;
    } rows[] = {
        {"the local tank's bullet", Shooter::Mine, false, true},
        {"the partner's bullet on the master", Shooter::Partners, true, false},
        {"the partner's bullet on the other client", Shooter::Partners, false, false},
        {"an enemy's bullet on the master", Shooter::Enemy, true, true},
        {"an enemy's bullet on the other client", Shooter::Enemy, false, false},
    };
    // Game row 20 is the cell hit, and the crack at row 21 appears in x2 as 51 - 21 = 30.
    const std::string record =
        R"({"x0":[],"x1":[{"a":"Terrain-1","b":20.0,"c":20.0,"d":0},{"a":"Terrain-1-z","b":20.0,"c":20.0,"d":0}],)"
        R"("x2":[{"b":20.0,"c":30.0,"f":35}]})";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenCompanion* level = online(GameMode::Companion, row.master);
        ASSERT_NE(level, nullptr);
        level->putState(Level::Playing);
        // The partner's tank has to exist on this level before playerWithId() can return it as the
        // owner.
        deliver(level, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
        // The casts give both player branches the type Tank*, to which the enemy converts as well;
        // without them the branches would have unrelated pointer types.
        Tank* owner = row.shooter == Shooter::Mine       ? static_cast<Tank*>(playerWithId(level, kMe))
                      : row.shooter == Shooter::Partners ? static_cast<Tank*>(playerWithId(level, kPartner))
                                                         : enemyOn(level, engine::Vec2(380, 380), 10050);
        ASSERT_NE(owner, nullptr);
        put(level, {T1, 20, 20, 49});
        put(level, {T1, 20, 21, 33});
        // The bullet starts close enough below the cell at (20, 20) for a single update to bring
        // it to the wall.
        Bullet* bullet =
            Bullet::create(level, owner, engine::Vec2(160.f, 157.f), Direction::Up, BulletType::Tank, 1.f, 190.f, 0.f, 0.f);
        ASSERT_NE(bullet, nullptr);
        bullet->setId(static_cast<int>(Utils::generateID()));
        level->getBullets().push_back(bullet);
        // Requests sent while the level was set up are dropped here, so the list read after the
        // update belongs to the bullet's step.
        takeSent();
        bullet->update(kStep);
        const std::vector<RecordedRequest> sent = only(takeSent(), "cmd_bullet_tile");
        if (row.resolves) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].params->GetUtfString("changed_tile"), record);
            EXPECT_EQ(sent[0].params->GetInt("owner_id"), bullet->getIdOwner());
            EXPECT_EQ(gidAt(level, T1, 20, 20), 0u);
            EXPECT_EQ(gidAt(level, T1z, 20, 21), 35u);
            EXPECT_EQ(bullet->getState(), BulletState::Exploding);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(gidAt(level, T1, 20, 20), 49u) << "the resolver's record changes it";
            EXPECT_EQ(bullet->getState(), BulletState::Flying);
            // A held bullet is still in the Flying state, but it is hidden and its speed is 0.
            // Code that tests the state alone cannot tell it from a moving one.
            EXPECT_FALSE(bullet->isVisible());
            EXPECT_EQ(bullet->getSpeed(), 0.f);
        }
        level->removeFromParent();
    }
}

// The receiver with a partner's bullet and an enemy's, both stopped and hidden where they met
// the wall until the report comes, and events through the client's queue as the server's.
class WallHitReceiverTest : public LevelCompanionTilesTest {
public:
    static constexpr int kEnemyId = 10050;
    // The partner's and the enemy's bullet share this id on purpose. A receiver that looked up a
    // bullet by id without its owner could explode the wrong one.
    static constexpr int kBulletId = 10001;

    void SetUp() override {
        LevelCompanionTilesTest::SetUp();
        lobby_ = SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
        lobby_->registerListener();
    }
    void TearDown() override {
        // The callback keeps a plain pointer to the last opened level, so it is removed before the
        // base class takes its world down.
        lobby_->setExtensionResponseCallback({});
        lobby_->unregisterListener();
        LevelCompanionTilesTest::TearDown();
    }
    void open(bool master) {
        level_ = online(GameMode::Companion, master);
        ASSERT_NE(level_, nullptr);
        level_->putState(Level::Playing);
        deliver(level_, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
        Player* partner = playerWithId(level_, kPartner);
        ASSERT_NE(partner, nullptr);
        partnersBullet_ = partner->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, kBulletId);
        Enemy* enemy = enemyOn(level_, engine::Vec2(300, 300), kEnemyId);
        enemysBullet_ = enemy->addBullet(engine::Vec2(), Direction::Down, 1.f, 0.f, kBulletId);
        for (Bullet* bullet : {partnersBullet_, enemysBullet_}) {
            // The standing point (100, 100) differs from the reported (120, 130), and the bullets
            // start hidden. Each of the three conditions in explodedAt() therefore has to be
            // brought about by the report.
            bullet->setPosition(engine::Vec2(100, 100));
            bullet->setVisible(false);
        }
        for (const Tile& tile : kCrackBlock) {
            put(level_, tile);
        }
        // The lambda captures this local copy and not the fixture, so the callback stays tied to
        // the level opened here. The next open() replaces it.
        OpenCompanion* level = level_;
        lobby_->setExtensionResponseCallback([level](SmartfoxLayer::Event event) { level->handleExtensionResponse(event); });
    }
    // The server's relay of the report, taken in by the client at the next frame.
    void inject(const Params& params, int sender) {
        seatUsers();
        ClientTestControl::InjectEvent(*connector()->getSmartFox(), event("cmd_bullet_tile", params, sender));
        // InjectEvent() leaves the event waiting in the client's queue, and this step brings it to
        // the level; checks made before the step would see no change.
        director_->stepFrame(kStep);
    }
    // Both parts of kCrackRecord are tested, the clear in x1 and the crack in x2, so a record
    // applied in part does not pass.
    bool cracked() const { return gidAt(level_, T1, 20, 7) == 0 && gidAt(level_, T1z, 20, 8) == 35; }
    static bool explodedAt(Bullet* bullet, const engine::Vec2& at) {
        return bullet->getState() == BulletState::Exploding && bullet->isVisible() && bullet->getPosition() == at;
    }

    SmartfoxLayer* lobby_ = nullptr;
    OpenCompanion* level_ = nullptr;
    Bullet* partnersBullet_ = nullptr;
    Bullet* enemysBullet_ = nullptr;
};

// The owner id in the report decides whose bullet it is, and the client's role decides whether it
// has already resolved that hit. A client also gets its own reports back, which is normal: they
// change nothing and write no warning.
TEST_F(WallHitReceiverTest, TheReportIsAppliedByTheClientThatDidNotResolveTheHit) {
    const engine::Vec2 at(120, 130);
    const struct {
        const char* name;
        bool master;
        int sender;
        Params params;
        bool applied;
        bool partnersExplodes;
        bool enemysExplodes;
    } cases[] = {
        {"the partner's bullet on the master", true, kPartner, wallHit(kBulletId, kPartner, 120, 130, 0, kCrackRecord),
         true, true, false},
        {"the partner's bullet on the other client", false, kPartner,
         wallHit(kBulletId, kPartner, 120, 130, 0, kCrackRecord), true, true, false},
        {"the master's enemy bullet on the other client", false, kPartner,
         wallHit(kBulletId, kEnemyId, 120, 130, 1, kCrackRecord), true, false, true},
        {"the master ignores its own enemy's report", true, kMe, wallHit(kBulletId, kEnemyId, 120, 130, 1, kCrackRecord),
         false, false, false},
        {"the owner ignores its own bullet's report", false, kMe, wallHit(kBulletId, kMe, 120, 130, 0, kCrackRecord),
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside open() leaves open() alone, so the wrapper is needed to stop the
        // test before it uses a null level.
        ASSERT_NO_FATAL_FAILURE(open(c.master));
        WarningLines warnings;
        inject(c.params, c.sender);
        EXPECT_EQ(cracked(), c.applied);
        EXPECT_EQ(explodedAt(partnersBullet_, at), c.partnersExplodes);
        EXPECT_EQ(explodedAt(enemysBullet_, at), c.enemysExplodes);
        EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
        level_->removeFromParent();
    }
}

// The tiles do not depend on finding the bullet. The partner does have bullet 10001, and it must
// keep flying when the report names 10999.
TEST_F(WallHitReceiverTest, AMissingBulletWritesTheLogLineAndTheRecordIsStillApplied) {
    ASSERT_NO_FATAL_FAILURE(open(true));
    EngineLines lines;
    inject(wallHit(10999, kPartner, 120, 130, 0, kCrackRecord), kPartner);
    EXPECT_TRUE(lines.has("[engine] ====>> cannot find the bullet 10999 with owner 8"));
    EXPECT_TRUE(cracked());
    EXPECT_EQ(partnersBullet_->getState(), BulletState::Flying);
}

TEST_F(WallHitReceiverTest, ARecordThatDoesNotFitIsRefusedWholeAndTheBulletStillExplodes) {
    // A stage whose map lacks the second wall's layer.
    {
        std::ifstream file(maps_.path() + "maps/1.tmx");
        std::stringstream text;
        text << file.rdbuf();
        std::string map = text.str();
        const std::size_t start = map.find("<layer name=\"Terrain-1-a\"");
        ASSERT_NE(start, std::string::npos);
        // The search for the closing tag begins at the layer's own start, so it finds the end of
        // this layer and not that of an earlier one. The erased length includes the tag itself.
        const std::size_t end = map.find("</layer>", start);
        map.erase(start, end + std::string("</layer>").size() - start);
        maps_.put("maps/2.tmx", map);
    }
    // The entry goes right after the opening bracket of the named array. With "x2" the result is
    // {"x0":[],"x1":[],"x2":[{...}]}, so the fields under test are the one thing that can be at
    // fault.
    const auto entry = [](const char* array, const std::string& fields) {
        std::string record = R"({"x0":[],"x1":[],"x2":[]})";
        const std::string key = std::string("\"") + array + "\":[";
        record.insert(record.find(key) + key.size(), "{" + fields + "}");
        return record;
    };
    // The entries are identical and valid one by one, so their number is what is refused. Nine of
    // them name x1 in the warning; a thousand make about 40,000 characters, and the warning then
    // names the text as a whole.
    const auto clears = [](int count) {
        std::string record = R"({"x0":[],"x1":[)";
        for (int i = 0; i < count; ++i) {
            record += std::string(i == 0 ? "" : ",") + R"({"a":"Terrain-1","b":1.0,"c":1.0,"d":0})";
        }
        return record + R"(],"x2":[]})";
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // This text is valid JSON with all three arrays present, so the refusal cannot come from a
    // syntax error or a missing array.
    const std::string mebibyte = R"({"x0":[],"x1":[],"x2":[],"pad":")" + std::string(1 << 20, 'x') + "\"}";
    const struct {
        const char* name;
        std::string record;
        // This is the quoted name the warning must contain: changed_tile when the text as a whole
        // is refused, otherwise the array or the field in it. A proper record nests three deep
        // (object, array, entry), so {"x0":[{"a":[]}]} with its fourth level is refused as a whole
        // text.
        const char* key;
        int stage = 1;
    } cases[] = {
        {"not JSON", "{\"x0\":[", "changed_tile"},
        {"an array", "[]", "changed_tile"},
        {"an array missing", R"({"x0":[],"x1":[]})", "x2"},
        {"an array that is an object", R"({"x0":{},"x1":[],"x2":[]})", "x0"},
        {"an unknown layer", entry("x0", R"("a":"Terrain-9","b":1.0,"c":1.0)"), "x0.a"},
        {"a layer the map lacks", entry("x0", R"("a":"Terrain-1-a","b":1.0,"c":1.0)"), "x0.a", 2},
        {"b of -1", entry("x0", R"("a":"Terrain-1","b":-1.0,"c":1.0)"), "x0.b"},
        {"b of 52", entry("x1", R"("a":"Terrain-1","b":52.0,"c":1.0,"d":0)"), "x1.b"},
        {"b of 1.5", entry("x2", R"("b":1.5,"c":1.0,"f":35)"), "x2.b"},
        {"c of 1e30", entry("x0", R"("a":"Terrain-1","b":1.0,"c":1e30)"), "x0.c"},
        {"b as text", entry("x0", R"("a":"Terrain-1","b":"1","c":1.0)"), "x0.b"},
        {"d of 999", entry("x1", R"("a":"Terrain-1","b":1.0,"c":1.0,"d":999)"), "x1.d"},
        {"d missing", entry("x1", R"("a":"Terrain-1","b":1.0,"c":1.0)"), "x1.d"},
        {"f of 7", entry("x2", R"("b":1.0,"c":1.0,"f":7)"), "x2.f"},
        {"nine entries", clears(9), "x1"},
        {"1,000 entries", clears(1000), "changed_tile"},
        {"a text nested 100,000 deep", deep, "changed_tile"},
        {"a short text nested four deep", R"({"x0":[{"a":[]}],"x1":[],"x2":[]})", "changed_tile"},
        {"1 MiB of text", mebibyte, "changed_tile"},
    };
    const engine::Vec2 at(120, 130);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode and role are set by hand because the level is made directly, with the stage taken
        // from the table. Stage 2 is the map written above without the second wall's layer.
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        DataManager::getInstance().master = true;
        level_ = OpenCompanion::make(c.stage, GameMode::Companion, hud_.get());
        ASSERT_NE(level_, nullptr);
        scene_->addChild(level_);
        deliver(level_, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
        Bullet* bullet = playerWithId(level_, kPartner)->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, kBulletId);
        bullet->setVisible(false);
        // Many of the entries aim at cell (1, 1), so a brick is put there. A record applied in
        // part, such as the first of nine clears, would then show in the tiles.
        put(level_, {T1, 1, 1, 49});
        const std::vector<std::uint32_t> before = walls(level_);
        const auto logged = editLog(level_);
        WarningLines warnings;
        deliver(level_, "cmd_bullet_tile", wallHit(kBulletId, kPartner, at.x, at.y, 0, c.record), kPartner);
        EXPECT_EQ(walls(level_), before);
        EXPECT_EQ(editLog(level_), logged);
        // The bullet's end does not depend on the record: the rest of the message is sound, so the
        // bullet goes to the reported point and explodes there.
        EXPECT_TRUE(explodedAt(bullet, at));
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings.lines[0];
        level_->removeFromParent();
    }
}

// Two outcomes are kept apart. A wrong type, side or sender refuses the whole message, and the
// bullet flies on. A Float coordinate with an unusable value costs just the move: the record is
// applied and the bullet explodes at (100, 100).
TEST_F(WallHitReceiverTest, AMalformedReportIsRefusedAndAPointOffTheFieldLeavesTheBulletWhereItStands) {
    // Params is a shared pointer, so the edit works on the message itself and not on a copy. Each
    // case passes a newly made message, which keeps the edits apart.
    const auto edited = [](Params params, const std::function<void(Sfs2X::ISFSObject&)>& edit) {
        edit(*params);
        return params;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Params params;
        const char* key;
        bool explodes;  // where it stands
    } cases[] = {
        {"no record", edited(wallHit(kBulletId, kPartner, 120, 130, 0, kCrackRecord),
                             [](auto& p) { p.PutNull("changed_tile"); }),
         "changed_tile", false},
        {"a record that is no text", edited(wallHit(kBulletId, kPartner, 120, 130, 0, kCrackRecord),
                                            [](auto& p) { p.PutInt("changed_tile", 1); }),
         "changed_tile", false},
        {"a side past the sides", wallHit(kBulletId, kPartner, 120, 130, 7, kCrackRecord), "side", false},
        {"an Int point", edited(wallHit(kBulletId, kPartner, 120, 130, 0, kCrackRecord),
                                [](auto& p) { p.PutInt("b_x", 120); }),
         "b_x", false},
        {"a report for another's bullet", wallHit(kBulletId, kStranger, 120, 130, 0, kCrackRecord), "sender", false},
        {"a point that is no number", wallHit(kBulletId, kPartner, nan, 130, 0, kCrackRecord), "b_x", true},
        {"a point far off the field", wallHit(kBulletId, kPartner, 120, 1e30f, 0, kCrackRecord), "b_y", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open(true));
        WarningLines warnings;
        deliver(level_, "cmd_bullet_tile", c.params, kPartner);
        EXPECT_EQ(cracked(), c.explodes) << "the record goes with a message that is otherwise sound";
        EXPECT_EQ(partnersBullet_->getState() == BulletState::Exploding, c.explodes);
        if (c.explodes) {
            EXPECT_EQ(partnersBullet_->getPosition(), engine::Vec2(100, 100));
        }
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings.lines[0];
        level_->removeFromParent();
    }
}

// Over loopback TCP: a scripted peer sends the records that a second level in this process makes,
// as the partner resolving its own bullets' hits would.
TEST_F(LevelCompanionPeerTest, AfterHundredsOfHitsOfEveryKindBothMapsAgreeCellByCell) {
    OpenCompanion* level = startMatch(true, {kBasicKind});
    ASSERT_NE(level, nullptr);
    OpenCompanion* resolver = OpenCompanion::make(1, GameMode::Companion, hud_.get());
    ASSERT_NE(resolver, nullptr);
    scene_->addChild(resolver);
    // Blocks of brick, steel and the second wall over the upper half, the same on both maps.
    for (int row = 20; row < 50; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // Halving both coordinates makes squares of 2 by 2 cells that take turns by kind. At
            // row 20, column 4 gives (2 + 10) % 3 = 0, a brick; column 6 gives 1, steel; column 8
            // gives 2, the second wall. In a brick square the odd row is the top, so (5, 21) gets
            // 33 + 1 = 34.
            const int block = (column / 2 + row / 2) % 3;
            const bool top = row % 2 == 1;
            const bool left = column % 2 == 0;
            const Tile tile = block == 0   ? Tile{T1, column, row, (top ? 33u : 49u) + (left ? 0u : 1u)}
                              : block == 1 ? Tile{T1, column, row, top ? 129u : 145u}
                                           : Tile{T1a, column, row, 7};
            put(level, tile);
            put(resolver, tile);
        }
    }
    std::srand(2026);
    // Targets come from their own generator, so the number of cracks drawn from rand() does not
    // change which cells are hit. The receiver takes the crack's gid from the record and needs no
    // matching seed.
    std::mt19937 pick(2026);
    const Direction headings[] = {Direction::Up, Direction::Right, Direction::Down, Direction::Left};
    std::size_t sent = 0;
    for (int n = 0; n < 600; ++n) {
        const int column = static_cast<int>(pick() % kCells);
        const int row = 20 + static_cast<int>(pick() % 30);
        // Power 1 leaves a neighbouring brick cracked and power 11 removes it, so the run mixes
        // all three arrays of the record.
        const int power = pick() % 2 == 0 ? 1 : 11;
        const std::string record = hit(resolver, column, row, power, headings[pick() % 4]);
        peer_->send("cmd_bullet_tile", wallHit(20000 + n, peer_->serverId(), 100, 100, 0, record));
        ++sent;
        // A frame is run at n = 0, 50 and so on up to 550, twelve in all, so reports pile up and
        // the level has to take in many at once, still in order.
        if (n % 50 == 0) {
            frame();
        }
    }
    EXPECT_EQ(sent, 600u);
    // The records cross a socket, so the frame in which the last one arrives is not known. The
    // level is stepped until the walls agree, and the test fails if the limit is reached first.
    ASSERT_TRUE(stepUntil([&] { return walls(level) == walls(resolver); }, 60));
    EXPECT_EQ(editLog(level, true), editLog(resolver, true));
    resolver->removeFromParent();
}

}  // namespace
}  // namespace fortara::testing
