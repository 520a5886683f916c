// The tank base through an enemy on a level: bullet speeds and pictures, turning with the
// grid snap, the tiles ahead, the collision tests, firing offline and online, taking hits,
// exploding, spawning and the bonus drop; and the data store's test of the local user's tank.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BattlefieldFixture.h"
#include "online/ServerConnector.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/Bonus.h"
#include "sprites/bullets/Bullet.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

using TankTest = BattlefieldTest;

// The powers sit on both sides of each step, 4|5, 9|10 and 14|15, so moving a threshold by one
// fails a row. Power 30 shows that the top step has no further one above it.
TEST_F(TankTest, BulletSpeedAndPictureFollowTheFirePower) {
    const struct {
        int power;
        float speed;
        int digit;
    } rows[] = {{4, 190.f, 0}, {5, 280.f, 1}, {9, 280.f, 1}, {10, 370.f, 2}, {14, 370.f, 2}, {15, 460.f, 3}, {30, 460.f, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.power);
        EXPECT_EQ(Tank::getBulletSpeed(row.power), row.speed);
        Enemy* enemy = aliveEnemy({100, 100}, Direction::Up, botRow(1, row.power, 2, 1));
        EXPECT_EQ(enemy->getBlSpeed(), static_cast<int>(row.speed));
        // The speed handed over is 0, yet the bullet must run at row.speed: the tank works the
        // speed out itself. The power handed over picks the picture, so 4 gives
        // "bullet-tank-0.png" and 15 gives "bullet-tank-3.png".
        Bullet* bullet = enemy->addBullet({}, Direction::Up, static_cast<float>(row.power), 0.f, 0);
        ASSERT_NE(bullet, nullptr);
        EXPECT_TRUE(shows(*bullet, "bullet-tank-" + std::to_string(row.digit) + ".png"));
        EXPECT_EQ(bullet->getSpeed(), row.speed);
    }
}

TEST_F(TankTest, RotateSnapsToTheGridByTruncationThenRounding) {
    const struct {
        engine::Vec2 from;
        bool shrink;
        engine::Vec2 to;
    } rows[] = {
        {{37.9f, 52.2f}, false, {32.f, 48.f}},
        {{24.f, 40.9f}, false, {32.f, 48.f}},     // 1.5 and 2.5 grid steps round away from zero
        {{-24.f, -7.5f}, false, {-32.f, 0.f}},    // -7.5 truncates to -7 (not -8): 0
        {{12.7f, 19.9f}, true, {16.f, 16.f}},     // the shrunk grid of 8
        {{100.f, 100.f}, true, {104.f, 104.f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.from.x << ", " << row.from.y);
        // The tanks of earlier rows stay where they are. Row two snaps onto the same (32, 48) as
        // row one, so the test relies on aliveEnemy's tanks not blocking each other's snap.
        Enemy* enemy = aliveEnemy(row.from, Direction::Up);
        // The shrink flag has to be set before the turn, since it chooses the grid: 100 is 12.5
        // steps of 8 and rounds to 104, while the grid of 16 would give 96.
        enemy->setShrink(row.shrink);
        enemy->rotate(Direction::Right, true);
        EXPECT_EQ(enemy->getPosition(), row.to);
        EXPECT_EQ(enemy->getDirection(), Direction::Right);
    }
    // Without the snap the position stays.
    Enemy* plain = aliveEnemy({37.9f, 52.2f});
    plain->rotate(Direction::Down, false);
    EXPECT_EQ(plain->getPosition(), engine::Vec2(37.9f, 52.2f));
}

// The overlap test is made on the box at the snapped place, not at the present one. The two boxes
// already overlap before the turn (21 to 53 against 47 to 79), and the turning tank simply stays
// there. Position and heading are separate results: a refused snap does not refuse the turn.
TEST_F(TankTest, TheSnapIsSkippedWhenTheSnappedBoxWouldOverlapAnAliveEnemy) {
    Enemy* turning = aliveEnemy({37.f, 100.f});
    // Snapped to (32, 96) its box reaches from x 16 to 48; this one starts at 47.
    Enemy* beside = listedEnemy({63.f, 96.f});
    turning->rotate(Direction::Left, true);
    EXPECT_EQ(turning->getPosition(), engine::Vec2(37.f, 100.f));
    EXPECT_EQ(turning->getDirection(), Direction::Left) << "the heading is taken anyway";

    // In these states the neighbour no longer blocks, although its box has not moved. The position
    // is put back in each round because the round before has snapped the tank to (32, 96).
    for (const TankState state : {TankState::Dead, TankState::Exploding, TankState::Spawning}) {
        beside->setStateLive(state);
        turning->setPosition({37.f, 100.f});
        turning->rotate(Direction::Up, true);
        EXPECT_EQ(turning->getPosition(), engine::Vec2(32.f, 96.f)) << static_cast<int>(state);
    }

    // The base does not hold a snap back.
    beside->setStateLive(TankState::Dead);
    // The castle is put exactly on the snapped place, so a snap that took the base into account
    // could not succeed here. The neighbour is dead by now and cannot be the cause of either
    // result.
    Castle* castle = Castle::create();
    castle->setPosition({32.f, 96.f});
    level_->getMap()->addChild(castle);
    level_->placeCastle(castle);
    turning->setPosition({37.f, 100.f});
    turning->rotate(Direction::Right, true);
    EXPECT_EQ(turning->getPosition(), engine::Vec2(32.f, 96.f));
}

// A cell is 8 points wide, so a tank of 32 points faces four cells. At (104, 104) its box runs
// from 88 to 120, which covers cells 11 to 14; the strip ahead is row 15 going up and row 10 going
// down. Cells come in ascending order, and the comparison depends on that order.
TEST_F(TankTest, FrontTilesPerHeadingStopAtTheMapEdge) {
    using Cells = std::vector<std::pair<float, float>>;
    const auto cellsOf = [&](const engine::Vec2& at, Direction heading) {
        Enemy* enemy = aliveEnemy(at, heading);
        Cells cells;
        for (const auto& tile : enemy->getFrontTilesAtPosition(level_->getMap(), at, heading)) {
            cells.emplace_back(tile->getCell().column, tile->getCell().row);
        }
        return cells;
    };
    // (104, 104) is cell (13, 13).
    EXPECT_EQ(cellsOf({104, 104}, Direction::Up), (Cells{{11, 15}, {12, 15}, {13, 15}, {14, 15}}));
    EXPECT_EQ(cellsOf({104, 104}, Direction::Right), (Cells{{15, 11}, {15, 12}, {15, 13}, {15, 14}}));
    EXPECT_EQ(cellsOf({104, 104}, Direction::Down), (Cells{{11, 10}, {12, 10}, {13, 10}, {14, 10}}));
    EXPECT_EQ(cellsOf({104, 104}, Direction::Left), (Cells{{10, 11}, {10, 12}, {10, 13}, {10, 14}}));
    // At x 400 the box ends at 416, the width of the map, so the strip ahead would be column 52,
    // one past the last. At x 408 the box covers columns 49 to 52, and just the last of them is
    // dropped.
    EXPECT_TRUE(cellsOf({400, 104}, Direction::Right).empty()) << "at the edge facing out";
    EXPECT_EQ(cellsOf({408, 104}, Direction::Up), (Cells{{49, 15}, {50, 15}, {51, 15}})) << "straddling the edge";
    EXPECT_TRUE(cellsOf({104, 104}, Direction::None).empty());

    // Each record carries the tile's kind and the corner of its rectangle.
    writeStageMap({}, {{{12, kMapCells - 1 - 15}, 33}});
    // The level is made after the stage map is written, because it is to load the wall from it.
    // The map data counts rows from the top and the game from the bottom, hence the flip: game row
    // 15 is map row 51 - 15 = 36.
    OpenLevel* walled = OpenLevel::make(GameMode::Campaign);
    ASSERT_NE(walled, nullptr);
    // The tank stands at (200, 200) while the question is asked for (104, 104): the answer follows
    // the position passed in, not the tank's own.
    Enemy* enemy = Enemy::create(walled->getMap(), walled, kBasicKind, {200, 200}, Direction::Up,
                                 botTable(botRow(1, 1, 1, 1)));
    const auto tiles = enemy->getFrontTilesAtPosition(walled->getMap(), {104, 104}, Direction::Up);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[1]->getKind(), TileType::Brick);
    EXPECT_EQ(tiles[0]->getKind(), TileType::Empty);
    // Cell (12, 15) times 8 gives (96, 120), the lower left corner of the tile.
    EXPECT_EQ(tiles[1]->getX(), 96.f);
    EXPECT_EQ(tiles[1]->getY(), 120.f);
}

// Touching edges do not collide: a box from 152 is 32 wide and ends at 184, exactly where the
// other begins, while one from 153 reaches a point inside. The small 4 by 4 box lies wholly within
// the other tank, so containment counts as an overlap too. That same box then passes freely once
// the state is not Alive.
TEST_F(TankTest, CollisionsNeedAStrictOverlapWithAnotherAliveEnemy) {
    Enemy* self = listedEnemy({100, 100});
    Enemy* other = listedEnemy({200, 200});  // its box: 184..216 each way
    const struct {
        engine::Rect rect;
        TankState otherState;
        bool collides;
    } rows[] = {
        {{152, 184, 32, 32}, TankState::Alive, false},  // touching the left edge
        {{153, 184, 32, 32}, TankState::Alive, true},
        {{184, 216, 32, 32}, TankState::Alive, false},  // touching the top edge
        {{190, 190, 4, 4}, TankState::Alive, true},
        {{190, 190, 4, 4}, TankState::Dead, false},
        {{190, 190, 4, 4}, TankState::Exploding, false},
        {{190, 190, 4, 4}, TankState::NotSpawned, false},
    };
    for (const auto& row : rows) {
        other->setStateLive(row.otherState);
        EXPECT_EQ(self->hasEnemyCollision(row.rect), row.collides)
            << row.rect.origin.x << ", " << row.rect.origin.y << " state " << static_cast<int>(row.otherState);
    }
    // The tank is itself on the level's list and alive, so its own box would be a hit if the
    // search did not leave it out.
    EXPECT_FALSE(self->hasEnemyCollision(self->getBoundingBox())) << "a tank never meets itself";
}

// The zone adds 32 points to the left, right and top of the base's box and 16 below it. Its edges
// are strict as well: a box from x 128 ends at 160 and stays outside, one from 129 is inside.
TEST_F(TankTest, TheBaseZoneReachesAroundTheBase) {
    Enemy* enemy = aliveEnemy({100, 100});
    // The box covers the whole field, so the missing base is the sole reason for the answer.
    EXPECT_FALSE(enemy->hasCastleCollision({0, 0, 416, 416})) << "no base";

    Castle* castle = Castle::create();
    ASSERT_NE(castle, nullptr);
    // The anchor at the middle of the lower edge puts the box at 208 - 16 = 192 across and 0 up.
    // With another anchor the zone's numbers below would shift.
    castle->setAnchorPoint({0.5f, 0.f});
    castle->setPosition({208.f, 0.f});
    level_->getMap()->addChild(castle, 4);
    level_->placeCastle(castle);
    // The base's box is (192, 0, 32, 32): the zone is (160, -16, 96, 80).
    const struct {
        engine::Rect rect;
        bool inZone;
    } rows[] = {
        {{128, 0, 32, 32}, false}, {{129, 0, 32, 32}, true},  // left side
        {{256, 0, 32, 32}, false}, {{255, 0, 32, 32}, true},  // right side
        {{200, 64, 32, 32}, false}, {{200, 63, 32, 32}, true},  // top
        {{200, -48, 32, 32}, false}, {{200, -47, 32, 32}, true},  // bottom
    };
    for (const auto& row : rows) {
        EXPECT_EQ(enemy->hasCastleCollision(row.rect), row.inZone) << row.rect.origin.x << ", " << row.rect.origin.y;
    }
}

// ---------------------------------------------------------------------------------------------
// firing

TEST_F(TankTest, FireWaitsForTheShootRateOnTheWallClock) {
    Enemy* enemy = aliveEnemy({100, 100}, Direction::Left, botRow(1, 3, 2, 1));  // 1050 ms
    enemy->setStateLive(TankState::NotSpawned);
    EXPECT_FALSE(enemy->fire(false, false)) << "not alive";
    enemy->setStateLive(TankState::Alive);
    // No time has passed since the refused call, so a refusal while not alive must not start the
    // wait.
    EXPECT_TRUE(enemy->fire(false, false));
    EXPECT_FALSE(enemy->fire(false, false));
    advanceMs(1049);
    EXPECT_FALSE(enemy->fire(false, false));
    // The wait counts from the last shot that left. The refused tries at 0 and 1049 ms do not
    // restart it, otherwise this one at 1050 ms would fail as well.
    advanceMs(1);
    EXPECT_TRUE(enemy->fire(false, false));
    // Five calls, two shots: a refused call must not leave a bullet behind.
    ASSERT_EQ(level_->getBullets().size(), 2u);
    const Bullet* shot = level_->getBullets().front();
    EXPECT_EQ(shot->getDamage(), 3.f) << "offline the fire power";
    EXPECT_EQ(shot->getDirection(), Direction::Left);
    // The clock was moved but no frame was run, so the bullet is still at its starting place.
    EXPECT_EQ(shot->getPosition(), engine::Vec2(100, 100));
    EXPECT_EQ(shot->getSide(), Side::Enemy);
    EXPECT_TRUE(played_.empty()) << "an enemy's shot makes no fire sound";
}

// Place, heading and speed in the call are overruled by the tank; damage and bullet id are taken
// from the call. The 280 belongs to the tank's fire power of 5, since the 2 passed as damage would
// mean 190.
TEST_F(TankTest, ABulletLeavesFromTheTanksOwnPlaceHeadingAndSpeed) {
    Enemy* enemy = aliveEnemy({120, 80}, Direction::Down, botRow(1, 5, 2, 1));
    enemy->setId(31);
    Bullet* bullet = enemy->addBullet({300, 300}, Direction::Up, 2.f, 999.f, 77);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->getPosition(), engine::Vec2(120, 80));
    EXPECT_EQ(bullet->getDirection(), Direction::Down);
    EXPECT_EQ(bullet->getSpeed(), 280.f);
    EXPECT_EQ(bullet->getDamage(), 2.f);
    EXPECT_EQ(bullet->getId(), 77);
    EXPECT_EQ(bullet->getIdOwner(), 31);
    EXPECT_EQ(bullet->getOwner(), enemy);
}

class OnlineFireTest : public TankTest {
public:
    // The endpoint is overridden before the connector is created. The match start lies 250 ms
    // before the test clock's present time, in milliseconds, which is where the delta_time of 250
    // in the messages comes from.
    void SetUp() override {
        TankTest::SetUp();
        // A connector that never reaches a server: recording keeps what it would send.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        ServerConnector::GetInstance()->matchStartTick = clock_.wallClockMicros() / 1000 - 250;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
    }
    // Recording is stopped here again in case a test ended early. The connector goes before its
    // endpoint override is lifted, and the base fixture is taken down last, in reverse of SetUp.
    void TearDown() override {
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        TankTest::TearDown();
    }
    // Records what the given call sends and nothing from before or after it. The list is copied
    // out before recording stops.
    std::vector<RecordedRequest> sentDuring(const std::function<void()>& call) {
        ClientTestControl::StartRecording();
        call();
        auto sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        return sent;
    }
};

// Both sides of the decision are checked: the message goes out in each row, while a local bullet
// appears for a player's shot or on the master. The order of the keys and their types are part of
// the message's format and are compared too.
TEST_F(OnlineFireTest, EachShotSendsItsMessageAndOnlyTheDeciderKeepsTheBullet) {
    const struct {
        const char* what;
        bool master;
        bool isPlayer;
        const char* command;
        bool localBullet;
    } rows[] = {
        {"enemy, not the master", false, false, "cmd_enemy_fire", false},
        {"enemy, on the master", true, false, "cmd_enemy_fire", true},
        {"a player's shot", false, true, "cmd_player_fire", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DataManager::getInstance().master = row.master;
        // The level is shared by the rows, so its bullets are cleared to make the count below
        // belong to this row. The tank is new each time because the clock stands still and a tank
        // that has fired would have to wait.
        level_->getBullets().clear();
        Enemy* enemy = aliveEnemy({120.5f, 80.25f}, Direction::Right, botRow(1, 3, 2, 1));
        enemy->setId(10077);
        bool fired = false;
        const auto sent = sentDuring([&] { fired = enemy->fire(false, row.isPlayer); });
        EXPECT_TRUE(fired);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, row.command);
        const auto& params = *sent[0].params;
        EXPECT_EQ(params.GetKeys(),
                  (std::vector<std::string>{"delta_time", "id", "x", "y", "dir", "damage", "speed", "bullet_id"}));
        using T = Sfs2X::SFSDataType;
        const std::vector<T> types = {T::Long, T::Int, T::Float, T::Float, T::Int, T::Float, T::Float, T::Int};
        for (std::size_t i = 0; i < types.size(); ++i) {
            EXPECT_EQ(params.GetType(params.GetKeys()[i]), types[i]) << params.GetKeys()[i];
        }
        EXPECT_EQ(params.GetLong("delta_time"), 250);
        EXPECT_EQ(params.GetInt("id"), 10077);
        EXPECT_EQ(params.GetFloat("x"), 120.5f);
        EXPECT_EQ(params.GetFloat("y"), 80.25f);
        // Direction::Right travels as the number 1; a change to the enum's order would change the
        // message.
        EXPECT_EQ(params.GetInt("dir"), 1);
        EXPECT_EQ(params.GetFloat("damage"), 1.f) << "an enemy's power is 1 online, whatever its fire power";
        EXPECT_EQ(params.GetFloat("speed"), 190.f);
        // ASSERT, because the lines below index the first bullet.
        ASSERT_EQ(level_->getBullets().size(), row.localBullet ? 1u : 0u);
        if (row.localBullet) {
            // The local bullet carries the very id that was sent, so that both ends speak of the
            // same bullet.
            EXPECT_EQ(level_->getBullets()[0]->getId(), params.GetInt("bullet_id"));
            EXPECT_EQ(level_->getBullets()[0]->getDamage(), 1.f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// hits and exploding

TEST_F(TankTest, HitsByShieldSideAndDamage) {
    // Friendly fire is decided before the shield: with both set the bullet is not spent and flies
    // on. Death comes at 0 or below, 3 - 3 = 0 included, and health is not held at 0: 3 - 5 leaves
    // -2.
    const struct {
        bool shield;
        bool friendly;
        int damage;
        bool spent;
        bool wouldDie;
        int healthAfter;
        TankState stateAfter;
    } rows[] = {
        {true, false, 5, true, false, 3, TankState::Alive},   // absorbed
        {true, true, 5, false, false, 3, TankState::Alive},   // friendly passes
        {false, true, 5, false, false, 3, TankState::Alive},
        {false, false, 1, true, false, 2, TankState::Alive},
        {false, false, 3, true, true, 0, TankState::Exploding},
        {false, false, 5, true, true, -2, TankState::Exploding},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.shield << row.friendly << row.damage);
        Enemy* enemy = aliveEnemy({100, 100}, Direction::Up, botRow(1, 1, 3, 1));
        enemy->setShield(row.shield);
        // Starts as true, so a false afterwards proves that the call wrote it.
        bool wouldDie = true;
        // The question comes first and the real hit second, with the same values, because both
        // have to agree on whether the bullet is spent.
        EXPECT_EQ(enemy->isBulletImpact(wouldDie, row.friendly, row.damage, enemy, nullptr), row.spent);
        EXPECT_EQ(wouldDie, row.wouldDie);
        EXPECT_EQ(enemy->getHealth(), 3) << "the question changes nothing";
        EXPECT_EQ(enemy->bulletImpact(row.friendly, row.damage, enemy, nullptr), row.spent);
        EXPECT_EQ(enemy->getHealth(), row.healthAfter);
        EXPECT_EQ(enemy->getStateLive(), row.stateAfter);
    }
}

// The explosion takes more than 20 and at most 32 frames at 60 a second, that is between 0.33 and
// 0.53 s. The recorded sound tells whether a call did something: it stays a single 3 through the
// calls made while exploding and when dead.
TEST_F(TankTest, ExplodingRunsOnceFromAliveThenTheTankIsDead) {
    Enemy* enemy = aliveEnemy({100, 100});
    bool called = false;
    enemy->setDeadCallback([&](Tank*) { called = true; });
    enemy->explode(nullptr, false);
    EXPECT_EQ(enemy->getStateLive(), TankState::Exploding);
    EXPECT_NE(enemy->getActionByTag(Tank::kExplodeActionTag), nullptr);
    EXPECT_EQ(played_, std::vector<int>{3});
    enemy->explode(nullptr, false);
    EXPECT_EQ(played_, std::vector<int>{3}) << "a second call does nothing";

    frames(20);  // 0.33 s
    EXPECT_EQ(enemy->getStateLive(), TankState::Exploding);
    frames(12);
    EXPECT_EQ(enemy->getStateLive(), TankState::Dead);
    EXPECT_FALSE(called) << "the dead callback is for the online modes";
    enemy->explode(nullptr, false);
    EXPECT_EQ(played_, std::vector<int>{3});

    // Online the callback runs; one that throws stays inside the action.
    DataManager::getInstance().getGameInfo()->mode = GameMode::PvP;
    Enemy* online = aliveEnemy({200, 200});
    // The flag is set before the throw, so the test sees both that the callback got this tank and
    // that the exception did not keep the tank from reaching Dead.
    online->setDeadCallback([&](Tank* tank) {
        called = tank == online;
        throw std::runtime_error("boom");
    });
    online->explode(nullptr, true);
    frames(32);
    EXPECT_TRUE(called);
    EXPECT_EQ(online->getStateLive(), TankState::Dead);

    // Stopped, the animation never ends the tank.
    Enemy* stopped = aliveEnemy({300, 300});
    stopped->explode(nullptr, false);
    // The step to Dead is part of the action. Whoever stops the action leaves the tank in
    // Exploding, here still after 40 frames where 32 were enough above.
    stopped->stopActionExplode();
    frames(40);
    EXPECT_EQ(stopped->getStateLive(), TankState::Exploding);
}

TEST_F(TankTest, ANewTankSpawnsWithinAStep) {
    Enemy* enemy = Enemy::create(level_->getMap(), level_, kBasicKind, {208, 400}, Direction::Down,
                                 botTable(botRow(1, 1, 2, 1)));
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getStateLive(), TankState::NotSpawned);
    // The first update moves the tank from NotSpawned to Spawning, and the next frame makes it
    // Alive. Calling update directly is what makes the state in between visible.
    enemy->update(1.f / 60.f);
    EXPECT_EQ(enemy->getStateLive(), TankState::Spawning);
    frames(1);
    EXPECT_EQ(enemy->getStateLive(), TankState::Alive);
    EXPECT_TRUE(shows(*enemy, tankFrame(kBasicKind, 2, 1)));
    enemy->spawn();
    EXPECT_EQ(enemy->getStateLive(), TankState::Alive) << "spawning only from not spawned";
}

// The expected drop is drawn here with the same seed and in the same order as spawnBonus draws it:
// kind, x, y. One more std::rand() call in between, or another order, breaks the match. A
// remainder of 0 to 50 plus 1, times 8, gives 8 to 408.
TEST_F(TankTest, ABonusDropFromTheCGenerator) {
    Enemy* carrier = aliveEnemy({100, 100});
    EXPECT_EQ(carrier->spawnBonus(), nullptr) << "no bonus carried";
    carrier->setBonus(true);
    for (const unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        const int kind = std::rand() % 11;
        const float x = static_cast<float>(std::rand() % 51 + 1) * 8.f;
        const float y = static_cast<float>(std::rand() % 51 + 1) * 8.f;
        std::srand(seed);
        // The same carrier drops three times, so a drop does not use up its bonus flag.
        Bonus* bonus = carrier->spawnBonus();
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(static_cast<int>(bonus->getType()), kind);
        EXPECT_EQ(bonus->getPosition(), engine::Vec2(x, y));
        EXPECT_GE(x, 8.f);
        EXPECT_LE(x, 408.f);
        EXPECT_TRUE(bonus->getActive());
        // The bonus comes back active but hidden; a level's addBonus is what shows it later.
        EXPECT_FALSE(bonus->isVisible());
    }
    Enemy* picture = Enemy::create(level_->getMap(), kBasicKind, {10, 10}, botTable(botRow(1, 1, 1, 1)));
    picture->setBonus(true);
    EXPECT_EQ(picture->spawnBonus(), nullptr) << "no level";
}

// ---------------------------------------------------------------------------------------------
// the local user's tank

TEST_F(TankTest, IsMeComparesTheTankIdWithTheLocalUser) {
    Enemy* tank = aliveEnemy({100, 100});
    tank->setId(4242);
    // Without a connector there is no local user to compare with, and the answer is a plain false.
    EXPECT_FALSE(DataManager::getInstance().isMe(tank)) << "no connector";
    ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
    ServerConnector::CreateInstance();
    ServerConnector::GetInstance()->myUserId = 4242;
    EXPECT_TRUE(DataManager::getInstance().isMe(tank));
    EXPECT_FALSE(DataManager::getInstance().isMe(nullptr));
    tank->setId(4243);
    EXPECT_FALSE(DataManager::getInstance().isMe(tank));
    // This test runs on the plain fixture, so it removes the connector and the override itself;
    // left in place they would reach into later tests. The checks above are EXPECTs, so a failed
    // one still gets here.
    ServerConnector::DestroyInstance();
    ClientTestControl::ClearEndpointOverride();
}

}  // namespace
}  // namespace fortara::testing
