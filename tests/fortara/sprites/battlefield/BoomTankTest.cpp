// The kamikaze tank: leaving the factory, its blow on contact, its re-plans towards the target
// with the engine's random engine seeded, the tiles that stop it, when it stands still (paused
// level, freeze), its explosion, and online the master's runs and the partner's copy following
// them (and refusing malformed ones).
#include <cmath>
#include <functional>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "WarningLines.h"
#include "fortara/sprites/map/MapTestFixture.h"
#include "engine/base/Random.h"
#include "online/ServerConnector.h"
#include "qv/core/Logger.h"
#include "sfs2x/data/SFSDataType.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// The factory boss makes them dealing this much.
constexpr int kFactoryDamage = 1000;

// Drives kamikaze tanks directly on the fixture's level. A test places a tank with boomTank, or
// with runningBoomTank when the exit must already be over, then calls update for the run alone or
// steps for the run and the engine's actions together. The level lives for the whole test, so
// table-driven tests clear its player and kamikaze lists before a row that needs them empty; a
// leftover tank could otherwise be aimed at, touched or block the way.
class BoomTankTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        for (int n = 1; n <= 2; ++n) {
            fortara_test::addSolidFrame("tank-boom-boss-factory-" + std::to_string(n) + ".png", 16, 16);
        }
        // A fixed seed makes the run lengths drawn in a test the same on each execution; tests
        // that check a length seed again just before the draw.
        engine::seedRandom(7);
    }

    // A kamikaze tank of the level at `position`, in its list.
    BoomTank* boomTank(const engine::Vec2& position, int speed = 45) {
        BoomTank* tank = BoomTank::create(level_, speed, kFactoryDamage);
        EXPECT_NE(tank, nullptr);
        tank->setPosition(position);
        // The tank is both a child of the map, so that its actions run with the scene, and an
        // entry in the level's list, which the collision queries and the timer freeze work on.
        level_->getMap()->addChild(tank, 9);
        level_->addBoomTank(tank);
        return tank;
    }
    // The same, past its exit: no glide, the exit run over and no new one yet (it had no
    // player's tank to aim at), so its next step re-plans.
    BoomTank* runningBoomTank(const engine::Vec2& position) {
        BoomTank* tank = boomTank(position);
        // Stopping the actions drops the exit glide, which would otherwise keep shifting the tank
        // during later frames and spoil exact position checks.
        tank->stopAllActions();
        std::vector<Player*> players;
        // The level's players are swapped out for this one update, so the exit run ends without a
        // target and no random length is drawn. The second swap puts the same players back in the
        // same order.
        players.swap(level_->getPlayers());
        tank->update(BoomTank::kExitSeconds);
        players.swap(level_->getPlayers());
        // The update above may have moved the tank along its exit run, so the requested position
        // is set again.
        tank->setPosition(position);
        // An elapsed time at or past the duration is what marks a run as over. Tests using this
        // helper rely on it, since their next update must re-plan rather than move.
        EXPECT_GE(tank->getSegmentElapsed(), tank->getSegmentDuration());
        return tank;
    }
    // A player's tank, alive; making it lists it on the level (one of each kind).
    Player* listedPlayer(const engine::Vec2& position, std::int64_t kind = 0) {
        return alivePlayer(position, kind);
    }
    // The level step's frames: the tank's update and the engine's frame.
    void steps(BoomTank* tank, int count, float dt = kStep) {
        // The update advances the run, while the director's frame advances actions such as the
        // exit glide and the explosion. A test that calls update alone therefore sees the run
        // without any action moving the tank.
        for (int i = 0; i < count; ++i) {
            tank->update(dt);
            director_->stepFrame(dt);
        }
    }
    // The engine's next run length from its current state, the state kept.
    static int nextRunSeconds() {
        // The engine is copied, one length is drawn, and the copy is put back, so the tank's own
        // next draw gives the same number. This holds only if nothing else draws between the peek
        // and the re-plan.
        const std::mt19937 saved = engine::randomEngine();
        const int seconds = engine::random_int(BoomTank::kShortestRunSeconds, BoomTank::kLongestRunSeconds);
        engine::randomEngine() = saved;
        return seconds;
    }
};

// ---------------------------------------------------------------------------------------------
// leaving the factory

TEST_F(BoomTankTest, ItLeavesTheFactoryDownwardThenMovesOnePointAStepWhateverItsSpeed) {
    for (const int speed : {45, 90}) {
        SCOPED_TRACE(speed);
        level_->getPlayers().clear();
        level_->getBoomTanks().clear();
        ErrorLines errors;
        BoomTank* tank = boomTank({208, 300}, speed);
        // The exit step scales with speed: 45 gives 0.72 points down a step and 90 gives 1.44. The
        // later assertions show that planned runs drop this factor.
        EXPECT_FLOAT_EQ(tank->getStepVector().y, -static_cast<float>(speed) * 0.016f);
        EXPECT_EQ(tank->getStepVector().x, 0.f);
        EXPECT_EQ(tank->getRotation(), 180.f);
        EXPECT_EQ(tank->getSide(), Side::Kamikaze);
        EXPECT_EQ(tank->getState(), TankState::Alive);
        // A kamikaze tank keeps its life in getState; getStateLive stays at NotSpawned even while
        // it is alive, so code must not judge it by the latter.
        EXPECT_EQ(tank->getStateLive(), TankState::NotSpawned);
        EXPECT_EQ(tank->getContentSize(), engine::Size(16, 16));
        EXPECT_EQ(tank->getTargetIndex(), 0) << "no player's tank to aim at: index 0";
        EXPECT_TRUE(errors.lines.empty()) << "no draw is made for an empty player list";
        // 1/64 s steps: the run of 0.5 s steps 31 times; the glide adds 30 points.
        const float dt = 1.f / 64.f;
        // A step of 1/64 s is exact in binary, so the elapsed time adds up without rounding and
        // reaches 0.5 on the 32nd step, which ends the run without moving. At speed 45 the tank
        // has then gone 30 + 31 * 0.72 = 52.32 points, to y 247.68; at 90 it has gone 74.64, to y
        // 225.36. The remaining 8 steps find no target and change nothing.
        steps(tank, 40, dt);
        EXPECT_NEAR(tank->getPositionY(), 300.f - 30.f - 31.f * static_cast<float>(speed) * 0.016f, 1e-3f);
        EXPECT_EQ(tank->getPositionX(), 208.f);
        const float exitY = tank->getPositionY();
        steps(tank, 5, dt);
        EXPECT_EQ(tank->getPositionY(), exitY) << "with no player's tank it waits";

        // A target far below: one point a step downwards.
        listedPlayer({208, 40});
        // The step that plans a run does not move the tank, so the ten steps after it account for
        // exactly ten points.
        steps(tank, 1, dt);  // the re-plan
        EXPECT_EQ(tank->getRotation(), 180.f);
        steps(tank, 10, dt);
        EXPECT_NEAR(tank->getPositionY(), exitY - 10.f, 1e-3f);
    }
}

// The track pictures are kept between steps; one replaced in the cache (a sheet read again)
// shows from the next step on.
TEST_F(BoomTankTest, ItShowsTheTrackPictureTheCacheHoldsNow) {
    BoomTank* tank = boomTank({208, 300});
    auto* cache = engine::SpriteFrameCache::getInstance();
    const auto picture = [cache](int n) {
        return cache->findSpriteFrame("tank-boom-boss-factory-" + std::to_string(n) + ".png");
    };
    steps(tank, 1);
    // Holding references keeps the replaced pictures alive, so the comparisons at the end are made
    // against valid frames that cannot share an address with the new ones.
    const engine::RefPtr<engine::SpriteFrame> old1(picture(1));
    const engine::RefPtr<engine::SpriteFrame> old2(picture(2));
    // Either track picture may be up after one step, so the test accepts both and checks only
    // whether they are the old or the new pair.
    ASSERT_TRUE(tank->isFrameDisplayed(old1.get()) || tank->isFrameDisplayed(old2.get()));
    for (int n = 1; n <= 2; ++n) {
        fortara_test::addSolidFrame("tank-boom-boss-factory-" + std::to_string(n) + ".png", 16, 16);
    }
    steps(tank, 1);
    EXPECT_TRUE(tank->isFrameDisplayed(picture(1)) || tank->isFrameDisplayed(picture(2)));
    EXPECT_FALSE(tank->isFrameDisplayed(old1.get()) || tank->isFrameDisplayed(old2.get()));
}

// ---------------------------------------------------------------------------------------------
// contact

TEST_F(BoomTankTest, ContactHitsTheUnshieldedPlayerAndBlowsTheTankUp) {
    // The blow is the 1000 given at creation: 1500 leaves 500 and the player lives, while 1000
    // leaves 0 and the player explodes. A shield takes the whole blow, yet the kamikaze tank is
    // spent in all three rows.
    const struct {
        const char* what;
        bool shield;
        int health;
        int healthAfter;
        TankState playerAfter;
    } rows[] = {
        {"shielded", true, 1500, 1500, TankState::Alive},
        {"unshielded", false, 1500, 500, TankState::Alive},
        {"emptied", false, 1000, 0, TankState::Exploding},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        level_->getPlayers().clear();
        level_->getBoomTanks().clear();
        Player* player = listedPlayer({208, 208});
        player->setShield(row.shield);
        player->setHealth(row.health);
        // The centres are 20 points apart. Half of the 16-point tank and half of a 32-point
        // player's tank make 24, so the boxes overlap by 4 points from the start.
        BoomTank* tank = boomTank({208, 228});
        const float elapsed = tank->getSegmentElapsed();
        tank->update(kStep);
        EXPECT_EQ(player->getHealth(), row.healthAfter);
        EXPECT_EQ(player->getStateLive(), row.playerAfter);
        EXPECT_EQ(tank->getState(), TankState::Exploding);
        EXPECT_FLOAT_EQ(tank->getSegmentElapsed(), elapsed + kStep) << "the rest of the step still runs";
        // The tank still overlaps the player here, but it is already exploding, so a second update
        // must not take health again.
        tank->update(kStep);
        EXPECT_EQ(player->getHealth(), row.healthAfter) << "one blow";
    }
}

// ---------------------------------------------------------------------------------------------
// re-plans

TEST_F(BoomTankTest, AReplanTakesTheNearestAllowedHeadingForOneToFourSeconds) {
    // The tank at (208, 208) (cell 26, 26); the brick, where given, is ahead at 90 degrees.
    const struct {
        const char* what;
        engine::Vec2 target;
        bool brickToTheRight;
        int angle;
        engine::Vec2 step;
    } rows[] = {
        {"above", {208, 300}, false, 0, {0, 1}},
        {"to the right", {300, 208}, false, 90, {1, 0}},
        {"below", {208, 100}, false, 180, {0, -1}},
        {"to the left", {100, 208}, false, 270, {-1, 0}},
        {"right and a little up, the right walled", {300, 240}, true, 0, {0, 1}},
        {"right and a little down, the right walled", {300, 180}, true, 180, {0, -1}},
    };
    // In the walled rows the target lies at about 71 degrees (92 right, 32 up) or 107 degrees (92
    // right, 28 down), clockwise from up. Both are nearest to 90; with that heading blocked, the
    // next nearest is 0 for the first and 180 for the second.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        level_->getPlayers().clear();
        level_->getBoomTanks().clear();
        if (row.brickToTheRight) {
            // The tank spans x 200 to 216, and column 27 starts at 27 * 8 = 216, so this brick
            // lies directly against its right edge. It fills one of the two tiles ahead, which is
            // enough to refuse the heading.
            putTile("Terrain-1", 27, 26, 33);
        }
        listedPlayer(row.target);
        BoomTank* tank = runningBoomTank({208, 208});
        tank->setTargetIndex(0);
        // Seeding, peeking and updating must stay in this order: the expected length is read from
        // the very state that the re-plan will draw from.
        engine::seedRandom(static_cast<std::uint32_t>(row.angle + 11));
        const int seconds = nextRunSeconds();
        tank->update(kStep);
        EXPECT_EQ(tank->getRotation(), static_cast<float>(row.angle));
        EXPECT_EQ(tank->getStepVector(), row.step);
        EXPECT_EQ(tank->getSegmentDuration(), static_cast<float>(seconds));
        EXPECT_EQ(tank->getSegmentElapsed(), 0.f);
        // The first update set the run and left its elapsed time at 0; this second one makes the
        // run's first move, one point along the chosen heading.
        tank->update(kStep);
        EXPECT_EQ(tank->getPosition(), engine::Vec2(208, 208) + row.step);
        if (row.brickToTheRight) {
            putTile("Terrain-1", 27, 26, 0);
        }
    }
    // The run lengths cover 1 to 4 whole seconds.
    std::set<int> lengths;
    // Collecting lengths over many seeds shows that both ends of the range can be drawn and that
    // nothing falls outside it.
    for (std::uint32_t seed = 1; seed < 60; ++seed) {
        engine::seedRandom(seed);
        lengths.insert(nextRunSeconds());
    }
    EXPECT_EQ(lengths, (std::set<int>{1, 2, 3, 4}));
}

// The candidate place is one point towards the target and does not depend on the heading being
// tried. When that place itself is forbidden, all four headings fail together and the tank keeps
// its old rotation and step.
TEST_F(BoomTankTest, ACandidateOffTheMapOrOnTheBaseIsRefusedAtEveryAngleAndTheTankWaits) {
    const struct {
        const char* what;
        engine::Vec2 at;
        engine::Vec2 target;
        bool base;
    } rows[] = {
        {"off the left edge", {8, 208}, {-40, 208}, false},
        {"on the base", {208, 40}, {208, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        level_->getPlayers().clear();
        level_->getBoomTanks().clear();
        if (row.base) {
            castleAt({208, 16});  // its box spans y 0 to 32
        }
        Player* player = listedPlayer(row.target);
        // Both tanks start on the limit. At x 8 the box spans 0 to 16, so a point to the left
        // leaves the map; at y 40 it spans 32 to 48, so a point down enters the base, whose top is
        // at 32.
        BoomTank* tank = runningBoomTank(row.at);
        const float rotation = tank->getRotation();
        const engine::Vec2 step = tank->getStepVector();
        // A failed plan leaves the run marked as over, so each of these steps tries again and must
        // again change nothing.
        steps(tank, 3);
        EXPECT_EQ(tank->getPosition(), row.at);
        EXPECT_EQ(tank->getRotation(), rotation);
        EXPECT_EQ(tank->getStepVector(), step);
        // Once the target stands elsewhere the next step's re-plan succeeds.
        player->setPosition({300, 300});
        tank->update(kStep);
        EXPECT_EQ(tank->getSegmentElapsed(), 0.f);
        // From (8, 208) the new target is 292 right and 92 up, nearest to 90 degrees; from (208,
        // 40) it is 92 right and 260 up, nearest to 0.
        EXPECT_EQ(tank->getRotation(), row.base ? 0.f : 90.f);
    }
}

TEST_F(BoomTankTest, ARunStoppedByATankReplansTheSameStepFromItsOwnCandidate) {
    // Running right; an alive enemy's box starts half a point short of where the step would take
    // the tank's edge, and ends clear of the place one point up, towards the target.
    listedPlayer({208, 300});
    BoomTank* tank = runningBoomTank({208, 208});
    // Puts the tank in the middle of a known run to the right, with 4 seconds to go, so that only
    // the obstacle can cause the re-plan.
    tank->applyRun(90.f, {208, 208}, {1, 0}, 4.f);
    // The enemy's centre is at x 232.5, so its box begins at 216.5. The tank's right edge is at
    // 216: a step right would take it to 217 and overlap by half a point, while a step up leaves
    // it at 216 and clear.
    listedEnemy({208.f + 8.5f + 16.f, 208.f});
    tank->update(kStep);
    EXPECT_EQ(tank->getPosition(), engine::Vec2(208, 208)) << "the run's step is refused";
    EXPECT_EQ(tank->getRotation(), 0.f) << "the re-plan asks about its own candidate";
    EXPECT_EQ(tank->getStepVector(), engine::Vec2(0, 1));
    EXPECT_EQ(tank->getSegmentElapsed(), 0.f);
}

// An index outside the list falls back to 0 and is not reduced by a remainder: 5 with two players
// gives 0, where 5 % 2 would give 1.
TEST_F(BoomTankTest, TheTargetWrapsToTheFirstPlayerAndWaitsWhileThereIsNone) {
    const struct {
        const char* what;
        int index;
        int players;
        int aimed;  // the player aimed at, -1 for none
    } rows[] = {
        {"in range", 1, 2, 1},
        {"equal to the count", 2, 2, 0},
        {"beyond the count", 5, 2, 0},
        {"negative", -1, 2, 0},
        {"no player's tank", 1, 0, -1},
    };
    // Player 0 above the tank, player 1 to its right.
    const engine::Vec2 places[] = {{208, 350}, {350, 208}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        level_->getPlayers().clear();
        level_->getBoomTanks().clear();
        for (int i = 0; i < row.players; ++i) {
            // The loop index also serves as the kind, because the level lists one player's tank of
            // each kind; two of the same kind would not give two targets.
            listedPlayer(places[i], i);
        }
        BoomTank* tank = runningBoomTank({208, 208});
        tank->setTargetIndex(row.index);
        const float rotation = tank->getRotation();
        tank->update(kStep);
        if (row.aimed < 0) {
            EXPECT_EQ(tank->getRotation(), rotation);
            EXPECT_EQ(tank->getTargetIndex(), 0);
            // The run stays marked as over, so the tank looks for a target again on its next step.
            EXPECT_GE(tank->getSegmentElapsed(), tank->getSegmentDuration());
        } else {
            EXPECT_EQ(tank->getTargetIndex(), row.aimed);
            EXPECT_EQ(tank->getRotation(), row.aimed == 0 ? 0.f : 90.f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// tiles ahead

TEST_F(BoomTankTest, TheTwoTilesAheadByAngle) {
    // At (208, 208) the tank spans 200 to 216 both ways and covers columns and rows 25 and 26,
    // rows counting upwards. The pair ahead is therefore row 27 at 0 degrees, column 27 at 90, row
    // 24 at 180 and column 24 at 270. One blocking tile of the pair is enough.
    const struct {
        const char* what;
        float angle;
        int column;
        int row;
        const char* layer;
        std::uint32_t gid;
        bool blocked;
    } rows[] = {
        {"0, left tile brick", 0, 25, 27, "Terrain-1", 33, true},
        {"0, right tile steel", 0, 26, 27, "Terrain-1", 129, true},
        {"0, beside the pair", 0, 27, 27, "Terrain-1", 33, false},
        {"90, lower tile water", 90, 27, 25, "Terrain-0", 192, true},
        {"90, upper tile second wall", 90, 27, 26, "Terrain-1-a", 5, true},
        {"180, tiles two rows down", 180, 25, 24, "Terrain-1", 33, true},
        {"180, one row down is underneath", 180, 25, 25, "Terrain-1", 33, false},
        {"270, two columns left", 270, 24, 26, "Terrain-1", 33, true},
        {"270, cover", 270, 24, 26, "Terrain-2", 5, false},
        {"270, ice", 270, 24, 25, "Terrain-0", 96, false},
        {"a turn of 450 is 90", 450, 27, 25, "Terrain-1", 33, true},
    };
    BoomTank* tank = boomTank({208, 208});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        putTile(row.layer, row.column, row.row, row.gid);
        // The place and angle are passed in, so the query can ask about somewhere the tank is not
        // standing, as the map-edge checks below do.
        EXPECT_EQ(tank->hasTitleCollision({208, 208}, row.angle), row.blocked);
        putTile(row.layer, row.column, row.row, 0);
    }
    EXPECT_FALSE(tank->hasTitleCollision({208, 208}, 0)) << "open ground";
    // Off the map: at the left edge looking left, at the top looking up.
    EXPECT_TRUE(tank->hasTitleCollision({8, 208}, 270));
    // At x 16 the box spans 8 to 24, so the column ahead is 0, still on the map; at x 8 it would
    // be -1.
    EXPECT_FALSE(tank->hasTitleCollision({16, 208}, 270));
    // The map is 52 * 8 = 416 points high. At y 408 the box reaches exactly 416, so the row ahead
    // is 52, one past the last.
    EXPECT_TRUE(tank->hasTitleCollision({208, 408}, 0));
}

// ---------------------------------------------------------------------------------------------
// standing still

TEST_F(BoomTankTest, NothingHappensWhileTheLevelIsPausedOrTheTankFrozen) {
    // Shielded: each contact blows the kamikaze tank up and leaves the player alive.
    listedPlayer({208, 208})->setShield(true);
    const struct {
        const char* what;
        std::int32_t levelState;
        bool frozen;
        bool acts;
    } rows[] = {
        {"paused level", Level::Paused, false, false},
        {"frozen tank", Level::Playing, true, false},
        {"new level", Level::New, false, true},
        {"playing", Level::Playing, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        level_->getBoomTanks().clear();
        level_->putState(row.levelState);
        BoomTank* tank = boomTank({208, 228});  // touching the player
        tank->setPaused(row.frozen);
        tank->update(kStep);
        EXPECT_EQ(tank->getState(), row.acts ? TankState::Exploding : TankState::Alive);
        // A held tank's run clock stands still too, so its run is not shortened by a pause or a
        // freeze.
        EXPECT_EQ(tank->getSegmentElapsed(), row.acts ? kStep : 0.f);
    }
}

TEST_F(BoomTankTest, TheTimerFreezeHoldsKamikazeTanksWithTheEnemiesAndLetsThemGo) {
    BoomTank* tank = boomTank({208, 300});
    // The freeze is counted down by the director's frames; the test never calls the tank's update.
    // At a sixtieth of a second a frame, 20 frames make about 0.33 s, inside the 0.5 s freeze, and
    // 40 make about 0.67 s, past it.
    level_->applyBonusTimer(0.5f);
    EXPECT_TRUE(tank->getPaused());
    for (int i = 0; i < 20; ++i) {
        director_->stepFrame(kStep);
    }
    EXPECT_TRUE(tank->getPaused()) << "still frozen";
    for (int i = 0; i < 20; ++i) {
        director_->stepFrame(kStep);
    }
    EXPECT_FALSE(tank->getPaused());
}

TEST_F(BoomTankTest, OnlyKamikazeTanksAliveByTheirOwnStateBlock) {
    const engine::Rect box(200, 200, 16, 16);
    for (const TankState state : {TankState::Alive, TankState::Exploding, TankState::Dead}) {
        level_->getBoomTanks().clear();
        BoomTank* other = boomTank({208, 208});
        // Sets the tank's own state, the one the collision query reads; Exploding and Dead tanks
        // are still in the level's list but no longer block.
        other->setState(state);
        Enemy* enemy = aliveEnemy({100, 100});
        EXPECT_EQ(enemy->hasBoomTankCollision(box), state == TankState::Alive) << static_cast<int>(state);
        // This box begins at x 216, where the tank's box ends. A shared edge is not a collision,
        // which lets tanks stand flush against each other.
        EXPECT_EQ(enemy->hasBoomTankCollision(engine::Rect(216, 200, 16, 16)), false) << "touching only";
        // This tank is in the level's list as well, so asking with its own box finds itself first
        // unless the query skips the asker.
        BoomTank* self = boomTank({100, 300});
        EXPECT_FALSE(self->hasBoomTankCollision(self->getBoundingBox())) << "not itself";
    }
    // An enemy's step is stopped by an alive kamikaze tank once it no longer passes through.
    level_->getBoomTanks().clear();
    boomTank({208, 232});  // its box starts where the enemy's ends
    Enemy* enemy = aliveEnemy({208, 208}, Direction::Up);
    // Until this is set the enemy may pass through other tanks, and the move below would not be
    // refused.
    enemy->setCannotMoveThrough();
    enemy->setNextMove(Direction::Up);
    enemy->move(kStep);
    EXPECT_EQ(enemy->getPosition(), engine::Vec2(208, 208));
}

// ---------------------------------------------------------------------------------------------
// exploding

TEST_F(BoomTankTest, ItExplodesOnceInSevenFramesOverPointFourSecondsCreditingNobody) {
    Player* player = listedPlayer({350, 350});
    const std::int32_t dollarsBefore = dollars();
    BoomTank* tank = boomTank({208, 300});
    // Three steps leave the exit glide still under way, so the later check on y can tell whether
    // the explosion stopped it.
    steps(tank, 3);
    const float y = tank->getPositionY();
    played_.clear();
    tank->explode(player, false);
    EXPECT_EQ(played_, (std::vector<int>{3}));
    EXPECT_EQ(tank->getState(), TankState::Exploding);
    tank->explode();
    EXPECT_EQ(played_.size(), 1u) << "once";
    std::set<int> shown;
    float elapsed = 0.f;
    // The one-second limit ends the loop if the tank never reaches Dead, so a broken explosion
    // fails the test instead of hanging it.
    while (tank->getState() == TankState::Exploding && elapsed < 1.f) {
        director_->stepFrame(kStep);
        elapsed += kStep;
        // All nine loaded explosion pictures are looked for, not just the seven expected, so a
        // tank that also showed 8 or 9 would be caught.
        for (int n = 1; n <= 9; ++n) {
            if (shows(*tank, "explosion-" + std::to_string(n) + ".png")) {
                shown.insert(n);
            }
        }
    }
    EXPECT_EQ(tank->getState(), TankState::Dead);
    EXPECT_NEAR(elapsed, 0.4f, 2 * kStep);
    EXPECT_EQ(shown, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tank->getPositionY(), y) << "the exit glide was stopped";
    // The player was passed to explode, so the zeros show that even a named shooter gets no score,
    // points or dollars.
    EXPECT_EQ(player->getScore(), 0);
    EXPECT_EQ(player->getPoint(), 0);
    EXPECT_EQ(dollars(), dollarsBefore);
}

// ---------------------------------------------------------------------------------------------
// online

class OnlineBoomTankTest : public BoomTankTest {
protected:
    void SetUp() override {
        BoomTankTest::SetUp();
        // The override is in place before the connector is created and is cleared after it is
        // destroyed, so the connector never exists without it.
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        // The match is made to start 700 ms before the manual clock's present time, which is the
        // delta_time the sending test expects.
        ServerConnector::GetInstance()->matchStartTick = clock_.wallClockMicros() / 1000 - 700;
        // The level was built in Campaign mode by the base SetUp; the mode is switched afterwards,
        // and the base TearDown sets it back.
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        ClientTestControl::StartRecording();
    }
    void TearDown() override {
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        BoomTankTest::TearDown();
    }
    static std::vector<RecordedRequest> runsSent() {
        std::vector<RecordedRequest> runs;
        for (const RecordedRequest& request : ClientTestControl::Recorded()) {
            if (request.command == "cmd_boomtank_update_position") {
                runs.push_back(request);
            }
        }
        // Restarting the recording after copying the matches means a call returns just the runs
        // sent since the previous one. Tests also call it and drop the result to discard what
        // setup sent.
        ClientTestControl::StopRecording();
        ClientTestControl::StartRecording();
        return runs;
    }
    // A run as the master sends it, without the field `skip` when one is named.
    static boost::shared_ptr<Sfs2X::ISFSObject> run(float rotation, const engine::Vec2& at, const engine::Vec2& step,
                                                    float seconds, const std::string& skip = std::string()) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutInt("b7", 10001);
        // The fields go in the same order and with the same types as the master's own message, so
        // a row can spoil one field and leave the rest well formed.
        const std::pair<const char*, float> fields[] = {{"f3", rotation}, {"b4", at.x}, {"b5", at.y},
                                                        {"f5", step.x},   {"f6", step.y}, {"f4", seconds}};
        for (const auto& [key, value] : fields) {
            // This compares a string object with the key's text, not two pointers; the empty
            // default matches no key, so nothing is left out.
            if (skip != key) {
                params->PutFloat(key, value);
            }
        }
        return params;
    }
};

TEST_F(OnlineBoomTankTest, TheMasterSendsEachRunAtItsReplan) {
    DataManager::getInstance().master = true;
    listedPlayer({350, 208});
    BoomTank* tank = runningBoomTank({208, 208});
    tank->setId(10077);
    runsSent();
    tank->update(kStep);
    const auto sent = runsSent();
    ASSERT_EQ(sent.size(), 1u);
    const auto& params = *sent[0].params;
    // Order matters as well as presence: the comparison is with the whole key list as it was
    // filled.
    EXPECT_EQ(params.GetKeys(), (std::vector<std::string>{"delta_time", "b7", "f3", "b4", "b5", "f5", "f6", "f4"}));
    using T = Sfs2X::SFSDataType;
    const std::vector<T> types = {T::Long, T::Int, T::Float, T::Float, T::Float, T::Float, T::Float, T::Float};
    for (std::size_t i = 0; i < types.size() && i < params.GetKeys().size(); ++i) {
        EXPECT_EQ(params.GetType(params.GetKeys()[i]), types[i]) << params.GetKeys()[i];
    }
    EXPECT_EQ(params.GetLong("delta_time"), 700);
    EXPECT_EQ(params.GetInt("b7"), 10077);
    EXPECT_EQ(params.GetFloat("f3"), 90.f);
    EXPECT_EQ(params.GetFloat("b4"), 208.f);
    EXPECT_EQ(params.GetFloat("b5"), 208.f);
    EXPECT_EQ(params.GetFloat("f5"), 1.f);
    EXPECT_EQ(params.GetFloat("f6"), 0.f);
    EXPECT_EQ(params.GetFloat("f4"), tank->getSegmentDuration());
    // The master's own copy ignores runs sent to it.
    tank->handleUpdatePosition(run(0, {50, 50}, {0, 1}, 2));
    // The run offered started at (50, 50) facing up, so an unchanged place and rotation show that
    // none of it was taken over.
    EXPECT_EQ(tank->getPosition(), engine::Vec2(208, 208));
    EXPECT_EQ(tank->getRotation(), 90.f);
}

TEST_F(OnlineBoomTankTest, ThePartnersCopyFollowsEachRunItReceivesAndStopsAtItsEnd) {
    DataManager::getInstance().master = false;
    listedPlayer({350, 208});
    BoomTank* tank = runningBoomTank({208, 208});
    const float rotation = tank->getRotation();
    steps(tank, 5);
    EXPECT_EQ(tank->getPosition(), engine::Vec2(208, 208)) << "it never plans a run of its own";
    EXPECT_EQ(tank->getRotation(), rotation);

    tank->handleUpdatePosition(run(0, {100, 100}, {0, 1}, 0.25f));
    EXPECT_EQ(tank->getRotation(), 0.f);
    // The copy jumps to the place named in the run instead of gliding there, which corrects any
    // drift from the master at the start of each run.
    EXPECT_EQ(tank->getPosition(), engine::Vec2(100, 100));
    EXPECT_EQ(tank->getSegmentElapsed(), 0.f);
    // Thirty steps are twice the run's length, so the tank must stop by itself when the run ends,
    // with no further message.
    steps(tank, 30);
    // 0.25 s of steps moves it 15 points up (the 15th step ends the run), then it waits.
    EXPECT_NEAR(tank->getPositionY(), 100.f + 15.f, 1.f);
    EXPECT_EQ(tank->getPositionX(), 100.f);
    const engine::Vec2 stopped = tank->getPosition();
    steps(tank, 10);
    EXPECT_EQ(tank->getPosition(), stopped);
    EXPECT_TRUE(runsSent().empty());
}

TEST_F(OnlineBoomTankTest, AMalformedRunIsIgnoredWithOneWarning) {
    DataManager::getInstance().master = false;
    BoomTank* tank = runningBoomTank({208, 208});
    const struct {
        const char* what;
        std::function<void(Sfs2X::ISFSObject&)> spoil;
        std::string skip;
    } rows[] = {
        {"a field missing", [](Sfs2X::ISFSObject&) {}, "f5"},
        {"an int in place of a float", [](Sfs2X::ISFSObject& p) { p.PutInt("b4", 100); }},
        {"a text", [](Sfs2X::ISFSObject& p) { p.PutUtfString("f4", "2"); }},
        {"not a number", [](Sfs2X::ISFSObject& p) { p.PutFloat("f6", std::nanf("")); }},
        {"infinite", [](Sfs2X::ISFSObject& p) { p.PutFloat("f3", INFINITY); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The sound version of this run would change the place to (100, 100) and the duration to
        // 2, so any part applied before the message was refused would show in the checks below.
        auto params = run(0, {100, 100}, {0, 1}, 2, row.skip);
        row.spoil(*params);
        const float elapsed = tank->getSegmentElapsed();
        // Created after the message is built and for this row alone, so the count covers a single
        // call.
        WarningLines warnings;
        tank->handleUpdatePosition(params);
        EXPECT_EQ(warnings.lines.size(), 1u);
        EXPECT_EQ(tank->getPosition(), engine::Vec2(208, 208));
        EXPECT_EQ(tank->getSegmentElapsed(), elapsed);
        // The duration is still that of the finished exit run; 2 would mean the refused message
        // had been partly applied.
        EXPECT_NE(tank->getSegmentDuration(), 2.f);
    }
    WarningLines warnings;
    // A missing message is treated like a malformed one: one warning and no access to its fields.
    tank->handleUpdatePosition(nullptr);
    EXPECT_EQ(warnings.lines.size(), 1u);
}

}  // namespace
}  // namespace fortara::testing
