// The tank boss on a playing level: its layout on the map, its drive round the edge bands and
// its decisions, enemies and players in its way, the treads and the engine sound, pause and
// resume, its record and its online movement message. Frames on the manual clock drive the hook
// and the timers; the C generator and the engine's shared one are seeded by the test.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "constants/BossTables.h"
#include "engine/base/Random.h"
#include "engine/director/Scheduler.h"
#include "online/ServerConnector.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/HealthBar.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/bosses/TankBoss.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// Both generators get this value in SetUp, so the boss's random picks repeat from run to run. The
// tests still assert ranges or sets for what is picked, such as an interval from 3 to 10 or a
// heading of up or down, and not the results of this particular seed.
constexpr unsigned kSeed = 4711;
// The body's and the turret's pictures: the sizes the boss's rules are drawn for.
constexpr float kBody = 64.f;

// A level of stage 5 over the fixture's stage map.
class StageFiveLevel : public OpenLevel {
public:
    // Hands the level to the autorelease pool before initialising it, so a failed init needs no
    // clean-up here and gives nullptr. A level that succeeds belongs to nobody yet: the caller has
    // to add it to a parent before the pool is drained, as stageFive does with the scene.
    static StageFiveLevel* make() {
        auto* level = new StageFiveLevel();
        level->autorelease();
        return level->initWithParams(5, GameMode::Campaign, nullptr) ? level : nullptr;
    }
};

// Its pictures, a playing level and seeded generators. A boss of the whole build's health bar,
// unless the bar's layout is left out.
class TankBossFixture : public PlayerTest {
protected:
    // The pictures are registered before a boss is made. The body's are 64 by 64 to agree with
    // kBody, because the edge, contact and bar positions expected below are all computed from that
    // size.
    void SetUp() override {
        PlayerTest::SetUp();
        for (int n = 1; n <= TankBoss::kTreadFrameCount; ++n) {
            fortara_test::addSolidFrame("boss-tank-back-ground-" + std::to_string(n) + ".png", 64, 64);
            fortara_test::addSolidFrame("hit-point-explode-" + std::to_string(n) + ".png", 16, 16);
        }
        // The turret's height matters to the contact test. With the anchor at 0.7 of the height,
        // 0.7 * 84 = 58.8 points of the picture lie below the pivot, which is about 27 more than
        // the body's half of 32.
        fortara_test::addSolidFrame(TankBoss::kTurretFrame, 24, 84);
        level_->putState(Level::Playing);
        std::srand(kSeed);
        engine::seedRandom(kSeed);
    }

    // A playing stage-5 level entered into the scene, beside the fixture's own.
    StageFiveLevel* stageFive() {
        // Stage 5 reuses the content of map 1 under its own file name. The file has to be in place
        // before the level is made.
        const std::string map =
            engine::FileUtils::getInstance()->getStringFromFile(maps_.path() + "maps/1.tmx");
        maps_.put("maps/5.tmx", map);
        StageFiveLevel* level = StageFiveLevel::make();
        EXPECT_NE(level, nullptr);
        scene_->addChild(level);
        quieten(level);
        level->putState(Level::Playing);
        return level;
    }
    // Gives nullptr both for a level without a boss manager and for a boss of another type, since
    // dynamic_cast also passes a null pointer through as null. Tests assert on the result before
    // using it.
    static TankBoss* bossOf(const Level* level) {
        return level->getBossManager() != nullptr
                   ? dynamic_cast<TankBoss*>(level->getBossManager()->getBoss())
                   : nullptr;
    }

    // The index picks the column of the stat tables. The check here is non-fatal because a fatal
    // one needs a function returning void, so each test repeats it with ASSERT_NE before it
    // dereferences the boss.
    TankBoss* makeBoss(int index = 0) {
        TankBoss* boss = TankBoss::create(level_->getMap(), level_, index);
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // Relies on the tank having its turret as the first entry of its hit points. The use of at()
    // makes an empty list throw instead of reading past the end.
    static HitPointBoss* turretOf(const TankBoss* boss) { return boss->getHitPoints().at(0); }
    // Moves the body, its turret and its step origin to `at`.
    static void place(TankBoss* boss, const engine::Vec2& at) {
        // Setting the body's position alone would leave the turret behind until the next step, so
        // the three are set together. The health bar is left out: it catches up at the next move,
        // and tests that look at it move the boss first.
        boss->setPosition(at);
        boss->setPrePosition(at);
        turretOf(boss)->setPosition(at);
    }
    // Frames of the fixed step for about that long.
    void run(float seconds) {
        // Rounds to the nearest whole frame. Truncating would drop a frame whenever the float
        // quotient came out just under a whole number, such as 5.9999, and the timer checks leave
        // as little as 0.05 s to spare.
        for (int n = static_cast<int>(std::lround(seconds / kStep)); n > 0; --n) {
            director_->stepFrame(kStep);
        }
    }
    // Looks at the per-frame update alone. The keyed timers are separate and are asked for with
    // isScheduled, so a test of pausing has to check both.
    bool hooked(const engine::Node* node) const { return director_->getScheduler()->isUpdateScheduled(node); }
    // Counts over everything played since played_ was last cleared, so a test clears that list
    // just before the stretch it measures.
    int soundsOf(SoundEffect effect) const {
        int count = 0;
        for (int played : played_) {
            count += played == static_cast<int>(effect) ? 1 : 0;
        }
        return count;
    }
    // An alive player's tank (it joins the level's list itself), with health to spare.
    Player* fieldPlayer(const engine::Vec2& at) {
        // Health of 1000 lets a player take several contact losses of 100 and stay alive. The
        // check on the list's last entry guards the tests that later clear the level's list to get
        // rid of this player.
        Player* player = alivePlayer(at);
        player->setHealth(1000);
        EXPECT_EQ(level_->getPlayers().back(), player);
        return player;
    }

    // The three timers by their effects: the treads after 0.1 s, the engine after 0.6 s, the
    // volley (the treads stop) after the fire interval and not before.
    void expectTimersRunning(TankBoss* boss) {
        // Has to be called with the timers just started, as the waits add up from that moment: 0.1
        // s for the treads, 0.65 s in all for the engine sound, then the fire interval less 0.1 s,
        // and at last the interval plus 0.05 s. The volley is therefore caught between 0.1 s
        // before and 0.05 s after its due time.
        const int treads = boss->getTreadFrame();
        run(0.1f);
        // One tick moves the treads by one of three pictures, so a single tick cannot end on the
        // picture it began with. A wait of three ticks could, and would prove nothing.
        EXPECT_NE(boss->getTreadFrame(), treads);
        played_.clear();
        run(0.55f);
        EXPECT_EQ(soundsOf(SoundEffect::TankBossMove), 1);
        run(static_cast<float>(boss->getFireSpeed()) - 0.75f);
        EXPECT_TRUE(boss->getTreadsTurning());
        run(0.15f);
        EXPECT_FALSE(boss->getTreadsTurning()) << "no volley after the fire interval";
    }
};

TEST_F(TankBossFixture, CreationLaysOutBodyTurretAndSharedBarAndStartsHookTimersAndCallback) {
    TankBoss* boss = makeBoss(2);
    ASSERT_NE(boss, nullptr);
    ClassicTMXMap* map = level_->getMap();

    EXPECT_EQ(boss->getType(), BossType::Tank);
    EXPECT_EQ(boss->getParent(), map);
    EXPECT_EQ(boss->getLocalZOrder(), TankBoss::kBodyZOrder);
    // The start is the middle of the map's width, 416 / 2 = 208, at a height of 350, which lies
    // under the top band's limit of 364 for a body of 64.
    EXPECT_EQ(boss->getPosition(), engine::Vec2(map->getContentSize().width / 2.f, 350.f));
    EXPECT_EQ(boss->getPrePosition(), boss->getPosition());
    EXPECT_EQ(boss->getContentSize(), engine::Size(kBody, kBody));
    // The third appearance's stats.
    EXPECT_EQ(boss->getMoveSpeed(), bossMoveSpeed(TankBossTables.moveFactors[2]));
    EXPECT_EQ(boss->getHealthHitPoint(), TankBossTables.hitPoints[2]);
    EXPECT_EQ(boss->getFireSpeed(), TankBossTables.fireSpeeds[2]);

    ASSERT_EQ(boss->getHitPoints().size(), 1u);
    HitPointBoss* turret = turretOf(boss);
    EXPECT_EQ(turret->getType(), BossType::Tank);
    EXPECT_EQ(turret->getHealth(), TankBossTables.hitPoints[2]);
    EXPECT_EQ(turret->getParent(), map);
    EXPECT_EQ(turret->getLocalZOrder(), TankBoss::kTurretZOrder);
    EXPECT_EQ(turret->getPosition(), boss->getPosition());
    // The pivot sits toward the top of the picture, so the barrel swings round a point well above
    // the picture's middle. The contact test's barrel distances depend on this anchor.
    EXPECT_EQ(turret->getAnchorPoint(), engine::Vec2(0.5f, 0.7f));

    HealthBar* bar = boss->getHealthBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), map);
    EXPECT_EQ(bar->getLocalZOrder(), TankBoss::kBarZOrder);
    // Body and turret hold the same bar object, not one each. Its maximum is the turret's full
    // health, as the turret is what carries the hit points.
    EXPECT_EQ(turret->getHealthBar(), bar);
    EXPECT_EQ(bar->getMaximumHealth(), TankBossTables.hitPoints[2]);

    EXPECT_EQ(boss->getTurnInterval(), 5.f);
    EXPECT_EQ(boss->getTurnElapsed(), 0.f);
    EXPECT_EQ(boss->getReferenceDirection(), Direction::Right);
    EXPECT_TRUE(boss->getHorizontal());
    EXPECT_TRUE(boss->getTreadsTurning());
    EXPECT_TRUE(hooked(boss));
    for (const char* key : {TankBoss::kFireKey, TankBoss::kTreadKey, TankBoss::kEngineSoundKey}) {
        EXPECT_TRUE(boss->isScheduled(key)) << key;
    }
    ASSERT_TRUE(boss->getStateUpdateCallback());
    // The callback switches the treads off and on. No frame runs between creation and the end of
    // these calls, so the timer check that follows still measures from the moment of creation.
    boss->getStateUpdateCallback()(false);
    EXPECT_FALSE(boss->getTreadsTurning());
    boss->getStateUpdateCallback()(true);
    expectTimersRunning(boss);
}

// The three rows fit a step of 25 stages: (30 - 5) / 25 = 1 and (130 - 5) / 25 = 5. Index 5 is the
// last one the tables hold, as 6 is refused by create.
TEST_F(TankBossFixture, TheBossManagerMakesItForItsStagesWithTheCycleIndex) {
    const struct {
        int stage;
        int index;
    } rows[] = {{5, 0}, {30, 1}, {130, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stage);
        // The RefPtr keeps the manager alive for the row and releases it at the end of the loop
        // body, so each stage gets a manager and a boss of its own.
        engine::RefPtr<BossManager> manager(BossManager::create(row.stage, level_->getMap(), level_));
        ASSERT_NE(manager, nullptr);
        auto* boss = dynamic_cast<TankBoss*>(manager->getBoss());
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->getIndexConfig(), row.index);
        EXPECT_EQ(boss->getHealthHitPoint(), TankBossTables.hitPoints[static_cast<std::size_t>(row.index)]);
    }
}

TEST_F(TankBossFixture, StageFiveDrivesItsTankBossAndItsLevelRecordBringsItBack) {
    StageFiveLevel* source = stageFive();
    TankBoss* boss = bossOf(source);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getParent(), source->getMap());
    EXPECT_EQ(boss->getReward(), bossRewardOfStage(5));
    run(1.f);
    EXPECT_GT(boss->getPositionX(), 208.f);
    // Both values differ from those of a new boss, which has an interval of 5 and the horizontal
    // axis. Finding them in the copy proves they came from the record and not from creation.
    boss->setTurnInterval(9.f);
    boss->setHorizontal(false);
    const nlohmann::json record = source->save();
    ASSERT_EQ(record.at("b6").size(), 1u);
    // The level stores the boss's own record unchanged as the single entry of its list, so the two
    // forms can be compared directly.
    EXPECT_EQ(record["b6"][0], boss->save());

    // The copy is a second level with a boss of its own in the same scene. No frame is run from
    // here on, so the source boss stands still while the two are compared.
    StageFiveLevel* copy = stageFive();
    ASSERT_TRUE(copy->load(record));
    TankBoss* restored = bossOf(copy);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getPosition(), boss->getPosition());
    EXPECT_EQ(restored->getTurnInterval(), 9.f);
    EXPECT_FALSE(restored->getHorizontal());
    EXPECT_EQ(restored->getTreadFrame(), boss->getTreadFrame());
}

// The tank boss's own keys are part of the level record's check: a bad one refuses the whole
// record before the level's own fields change.
TEST_F(TankBossFixture, ALevelRecordWithABadTankBossFieldIsRefusedWholeAndChangesNothing) {
    StageFiveLevel* source = stageFive();
    ASSERT_NE(bossOf(source), nullptr);
    run(1.f);
    nlohmann::json record = source->save();
    // Spoils a field that belongs to the tank alone: tread pictures run from 1 to 3, so 9 is out
    // of range.
    record["b6"][0][TankBoss::OwnKeys::treadFrame] = 9;
    // Also changes a value of the level itself. Without it, a load that had already written the
    // level's fields before refusing the boss might leave the same values behind and go unnoticed.
    record["b4"] = record["b4"].get<std::uint64_t>() + 7;

    StageFiveLevel* copy = stageFive();
    // The whole saved record serves as the measure, so a change in whichever saved field, the
    // level's or the boss's, fails the comparison.
    const nlohmann::json before = copy->save();
    EXPECT_FALSE(copy->load(record));
    EXPECT_EQ(copy->save(), before);
}

TEST_F(TankBossFixture, AStageWithoutAMapOrAnIndexOutsideTheTablesGetsNoBossAndLeavesTheMapAsItWas) {
    // Counting the map's children shows that a refused creation leaves no body, turret or bar
    // behind on the map. The indices on either side of the valid range 0 to 5 are tried.
    const std::size_t children = level_->getMap()->getChildrenCount();
    EXPECT_EQ(TankBoss::create(nullptr, level_, 0), nullptr);
    EXPECT_EQ(TankBoss::create(level_->getMap(), level_, 6), nullptr);
    EXPECT_EQ(TankBoss::create(level_->getMap(), level_, -1), nullptr);
    EXPECT_EQ(level_->getMap()->getChildrenCount(), children);
}

TEST_F(TankBossFixture, ItDrivesRightAlongTheTopBandAndDecidesAfterFiveSecondsOfMovementNotCountingAVolley) {
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    // The player stands in the opposite corner, far below a body that covers heights 318 to 382,
    // so it does not come into contact with the drive along the top.
    fieldPlayer({20, 20});
    place(boss, {40, 350});
    const float speed = static_cast<float>(boss->getMoveSpeed());
    ASSERT_GT(speed, 0.f);

    run(2.f);
    // Position is checked within half a point because the distance is summed over many float
    // steps, while the height must be exact, as horizontal movement does not touch it.
    EXPECT_NEAR(boss->getPositionX(), 40.f + 2.f * speed, 0.5f);
    EXPECT_EQ(boss->getPositionY(), 350.f);
    EXPECT_EQ(boss->getMoveDirection(), Direction::Right);
    // The turret and the bar ride along.
    EXPECT_EQ(turretOf(boss)->getPosition(), boss->getPosition());
    ASSERT_NE(boss->getHealthBar(), nullptr);
    EXPECT_EQ(boss->getHealthBar()->getPosition(), boss->getPosition() + engine::Vec2(0.f, 0.58f * kBody));

    // A volley stands the boss still, its treads on the first picture, and its clock stops.
    boss->fire(0.f);
    const engine::Vec2 before = boss->getPosition();
    // Roughly 2 s of movement have been counted here. The clock must hold exactly this value
    // through the volley, since standing time does not count toward the next decision.
    const float elapsed = boss->getTurnElapsed();
    // Three shots 0.4 s apart from 0.5 s on; the ending step 0.4 s after the last.
    run(1.6f);
    // The shots fall at 0.5, 0.9 and 1.3 s and the ending step at 1.7 s. At 1.6 s the boss still
    // has to stand; the further 0.2 s reach 1.8 s and find it moving again.
    EXPECT_EQ(boss->getPosition(), before);
    EXPECT_EQ(boss->getTurnElapsed(), elapsed);
    EXPECT_EQ(boss->getTreadFrame(), 1);
    EXPECT_FALSE(boss->getTreadsTurning());
    run(0.2f);
    EXPECT_TRUE(boss->getTreadsTurning());
    EXPECT_TRUE(hooked(boss));

    // Five seconds of movement in all: no decision a little before, one just after.
    run(5.f - boss->getTurnElapsed() - 0.1f);
    EXPECT_GT(boss->getTurnElapsed(), 4.8f);
    EXPECT_EQ(boss->getTurnInterval(), 5.f);
    run(0.2f);
    EXPECT_LT(boss->getTurnElapsed(), 0.2f);
    EXPECT_GE(boss->getTurnInterval(), 3.f);
    EXPECT_LE(boss->getTurnInterval(), 10.f);
    // The new interval is a whole number of seconds within 3 to 10, both ends included.
    EXPECT_EQ(boss->getTurnInterval(), std::floor(boss->getTurnInterval()));
}

TEST_F(TankBossFixture, TheEdgeRulesApplyInTheirOrderAndTurnTheBodyOntoTheOtherAxis) {
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    // With a half size of 32 the centre may go from 32 to 384 across. The vertical margins are
    // wider, giving 32 + 48 = 80 at the bottom and 416 - 32 - 20 = 364 at the top.
    const float half = kBody / 2.f;
    const struct {
        const char* what;
        engine::Vec2 from;
        bool horizontal;
        int speed;
        engine::Vec2 to;
        bool horizontalAfter;
    } rows[] = {
        {"past the right edge", {380, 200}, true, 600, {416 - half, 200}, false},
        {"past the left edge", {36, 200}, true, -600, {half, 200}, false},
        {"into the bottom margin", {half, 84}, false, -600, {half, half + 48}, true},
        {"into the top margin", {416 - half, 360}, false, 600, {416 - half, 416 - half - 20}, true},
        {"past the right edge above the top margin: the side rule first",
         {380, 380},
         true,
         600,
         {416 - half, 380},
         false},
    };
    // Each row moves 60 points (600 * 0.1) and overshoots its limit: from 380 the centre would
    // reach 440 and is set back to 384, from 36 it would reach -24 and is set to 32. In the last
    // row the height of 380 is beyond 364 but stays, which shows that just one rule is applied in
    // a step.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one boss, so position, rotation, axis, speed and clock are set anew each
        // time. The previous row would otherwise hand on its turned axis and its full clock.
        place(boss, row.from);
        boss->setRotation(row.horizontal ? 0.f : 90.f);
        boss->setHorizontal(row.horizontal);
        boss->setMoveSpeed(row.speed);
        boss->setTurnElapsed(0.f);
        boss->move(0.1f);
        EXPECT_EQ(boss->getPosition(), row.to);
        EXPECT_EQ(boss->getHorizontal(), row.horizontalAfter);
        EXPECT_EQ(boss->getRotation(), row.horizontalAfter ? 0.f : 90.f);
        // An edge does not pick the new heading itself. It fills the clock up to the interval, and
        // the decision follows from that in the next frame.
        EXPECT_EQ(boss->getTurnElapsed(), boss->getTurnInterval()) << "the next frame decides";
        EXPECT_EQ(turretOf(boss)->getPosition(), row.to);
        EXPECT_EQ(boss->getHealthBar()->getPosition(), row.to + engine::Vec2(0.f, 0.58f * kBody));
    }

    // Inside the bands nothing turns.
    place(boss, {200, 350});
    boss->setHorizontal(true);
    boss->setRotation(0.f);
    boss->setTurnElapsed(1.f);
    boss->move(0.1f);
    EXPECT_TRUE(boss->getHorizontal());
    EXPECT_EQ(boss->getTurnElapsed(), 1.f);
}

TEST_F(TankBossFixture, ArrivingRightAtTheCornerItTurnsDownAtTheNextFrame) {
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    // Starts at 383, one point short of the right limit of 384, so the edge is crossed within the
    // three frames below, with the decision and the first movement downward after it.
    place(boss, {416 - kBody / 2.f - 1.f, 350});
    ASSERT_EQ(boss->getMoveDirection(), Direction::Right);
    // Whatever the C generator picks on the vertical axis differs from the reference (right).
    for (int frame = 0; frame < 3; ++frame) {
        director_->stepFrame(kStep);
    }
    EXPECT_FALSE(boss->getHorizontal());
    EXPECT_EQ(boss->getRotation(), 90.f);
    EXPECT_EQ(boss->getMoveDirection(), Direction::Down);
    EXPECT_LT(boss->getPositionY(), 350.f);
    // The pick on the vertical axis is random, so both headings are accepted here. The actual
    // movement has to be downward in either case, as checked above.
    EXPECT_TRUE(boss->getNextMove() == Direction::Up || boss->getNextMove() == Direction::Down);
}

TEST_F(TankBossFixture, AnEnemyThatMayNotBePassedStopsItUnharmedAndForcesADecision) {
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    const struct {
        const char* what;
        bool blocks;
    } rows[] = {{"an enemy that may not be passed", true}, {"an enemy that may be passed", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        place(boss, {200, 350});
        boss->setHorizontal(true);
        boss->setMoveSpeed(40);
        boss->setTurnElapsed(1.f);
        // The enemy's centre is 14 points beyond the body's right side at 232, near enough for the
        // two to touch. The same distance is used in both rows, so the enemy's flag is the one
        // thing that differs.
        Enemy* enemy = listedEnemy({200 + kBody / 2.f + 14.f, 350});
        if (row.blocks) {
            enemy->setCannotMoveThrough();
        }
        const int health = enemy->getHealth();
        boss->move(0.1f);
        EXPECT_EQ(enemy->getHealth(), health);
        if (row.blocks) {
            // The step of 4 points (40 * 0.1) is not kept when the enemy blocks, and the clock is
            // filled so that a new heading is chosen. An enemy that may be passed leaves both the
            // step to 204 and the clock alone.
            EXPECT_EQ(boss->getPosition(), engine::Vec2(200, 350));
            EXPECT_EQ(boss->getTurnElapsed(), boss->getTurnInterval());
            boss->tryMoveAndShoot(kStep);
            // The clock is exactly 0 after the deciding frame: that frame's own time is not added
            // to it.
            EXPECT_EQ(boss->getTurnElapsed(), 0.f) << "decided";
        } else {
            EXPECT_EQ(boss->getPosition(), engine::Vec2(204, 350));
            EXPECT_EQ(boss->getTurnElapsed(), 1.f);
        }
        // The enemy has to leave both the map and the level's list, or the blocking one would
        // still stand in the way in the second row.
        enemy->removeFromParent();
        level_->getEnemies().clear();
    }
}

TEST_F(TankBossFixture, APlayersTankTouchingTheBodyOrTheBarrelLoses100OnEachFrameUnlessShielded) {
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    place(boss, {208, 350});
    // The barrel hangs 32 to 58 points below the turret's anchor at rotation 0, and to its left
    // at 90; the body covers 176 to 240 across and 318 to 382 up.
    const struct {
        const char* what;
        float turretRotation;
        engine::Vec2 player;
        bool shielded;
        int lossPerFrame;
    } rows[] = {
        {"on the body", 0.f, {252, 350}, false, 100},
        {"on the body, shielded", 0.f, {252, 350}, true, 0},
        {"under the barrel", 0.f, {208, 285}, false, 100},
        {"left of the turret, barrel down", 0.f, {150, 350}, false, 0},
        {"left of the turret, barrel turned left", 90.f, {150, 350}, false, 100},
        {"under the barrel turned left", 90.f, {208, 285}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The turret's rotation is set apart from the body's. At 0 the barrel reaches down to
        // about 350 - 58 = 292, near the player at 285; at 90 it reaches left to about 208 - 58 =
        // 150, where the other player stands.
        turretOf(boss)->setRotation(row.turretRotation);
        Player* player = fieldPlayer(row.player);
        player->setShield(row.shielded);
        // A step of zero seconds moves nothing, so the distances of the row hold, yet contact is
        // still tested. Two calls tell a loss on each frame from a loss on first contact: 1000 - 2
        // * 100 = 800.
        boss->move(0.f);
        boss->move(0.f);
        EXPECT_EQ(player->getHealth(), 1000 - 2 * row.lossPerFrame);
        // As with the enemies, the player is taken off the map and out of the list, so that the
        // next row counts one player's contact alone.
        player->removeFromParent();
        level_->getPlayers().clear();
    }
}

TEST_F(TankBossFixture, TreadsStepForwardUpOrLeftBackwardRightOrDownAndStandAtOneDuringAVolley) {
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    const struct {
        const char* what;
        bool horizontal;
        int speed;
        int step;
    } rows[] = {
        {"up", false, 40, +1},    {"left", true, -40, +1},          {"right", true, 40, -1},
        {"down", false, -40, -1}, {"down, standing", false, 0, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boss->setHorizontal(row.horizontal);
        boss->setMoveSpeed(row.speed);
        for (int n = 0; n < 3; ++n) {
            const int before = boss->getTreadFrame();
            boss->setupSpriteFrame(0.f);
            const int after = boss->getTreadFrame();
            // Pictures count from 1, so the sum shifts to 0-based, steps and shifts back. From 3
            // forward: (2 + 1 + 3) % 3 + 1 = 1; from 1 backward: (0 - 1 + 3) % 3 + 1 = 3. The
            // added 3 keeps the remainder from going negative in C++. Three steps in each row
            // cover the wrap in both directions.
            EXPECT_EQ(after, (before - 1 + row.step + 3) % 3 + 1);
            EXPECT_TRUE(shows(*boss, "boss-tank-back-ground-" + std::to_string(after) + ".png"));
        }
    }
    // With the treads switched off, a step goes to picture 1 and not to the neighbouring one. The
    // second call shows that it stays there.
    boss->onStateUpdateChanged(false);
    for (int n = 0; n < 2; ++n) {
        boss->setupSpriteFrame(0.f);
        EXPECT_EQ(boss->getTreadFrame(), 1);
        EXPECT_TRUE(shows(*boss, "boss-tank-back-ground-1.png"));
    }
}

TEST_F(TankBossFixture, TheEngineSoundsEveryPointSixSecondsExceptWhileDeadOrTheLevelIsPaused) {
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    const struct {
        const char* what;
        bool dead;
        bool paused;
        int sounds;
    } rows[] = {{"alive", false, false, 2}, {"dead", true, false, 0}, {"level paused", false, true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boss->setState(row.dead ? BossState::Dead : BossState::Alive);
        level_->putState(row.paused ? Level::Paused : Level::Playing);
        played_.clear();
        // 1.2 s hold two intervals of 0.6 s, hence two sounds for the living boss. The boss and
        // its timers are kept across the rows, so state and sound list are set again before each
        // run.
        run(1.2f);
        EXPECT_EQ(soundsOf(SoundEffect::TankBossMove), row.sounds);
    }
}

TEST_F(TankBossFixture, DeadItNeitherMovesNorTurnsItsTreadsNorFires) {
    TankBoss* boss = makeBoss(5);
    ASSERT_NE(boss, nullptr);
    fieldPlayer({20, 20});
    boss->setState(BossState::Dead);
    const engine::Vec2 at = boss->getPosition();
    const int treads = boss->getTreadFrame();
    // The run ends 0.5 s after the fire interval. A volley stands the treads for 1.7 s, so one
    // begun on time would still be under way here and would show as treads not turning.
    run(static_cast<float>(boss->getFireSpeed()) + 0.5f);
    EXPECT_EQ(boss->getPosition(), at);
    EXPECT_EQ(boss->getTreadFrame(), treads);
    EXPECT_TRUE(boss->getTreadsTurning()) << "no volley";
    EXPECT_TRUE(level_->getBullets().empty());
}

TEST_F(TankBossFixture, PauseStopsTheHookAndTheThreeTimersAndResumeRestartsThemWithTheirIntervals) {
    TankBoss* boss = makeBoss(5);
    ASSERT_NE(boss, nullptr);
    fieldPlayer({20, 20});
    boss->pauseBoss();
    EXPECT_TRUE(boss->getIsPause());
    EXPECT_FALSE(hooked(boss));
    for (const char* key : {TankBoss::kFireKey, TankBoss::kTreadKey, TankBoss::kEngineSoundKey}) {
        EXPECT_FALSE(boss->isScheduled(key)) << key;
    }
    const engine::Vec2 at = boss->getPosition();
    const int treads = boss->getTreadFrame();
    played_.clear();
    // The wait is longer than every timer's interval, so a timer that had survived the pause would
    // have left a trace in the treads, the sounds or a volley.
    run(static_cast<float>(boss->getFireSpeed()) + 0.5f);
    EXPECT_EQ(boss->getPosition(), at);
    EXPECT_EQ(boss->getTreadFrame(), treads);
    EXPECT_EQ(soundsOf(SoundEffect::TankBossMove), 0);
    EXPECT_TRUE(boss->getTreadsTurning());

    boss->resumeBoss();
    EXPECT_FALSE(boss->getIsPause());
    EXPECT_TRUE(hooked(boss));
    // Time spent paused is not made up: after resuming, each timer has to wait its full interval
    // again, which this check measures from zero.
    expectTimersRunning(boss);
}

TEST_F(TankBossFixture, ItsOwnFiveFieldsRoundTripWithTheCommonBossRecord) {
    TankBoss* boss = makeBoss(1);
    ASSERT_NE(boss, nullptr);
    place(boss, {32, 120});
    boss->setHorizontal(false);
    boss->setRotation(90.f);
    boss->setMoveSpeed(-45);
    boss->setTurnInterval(7.f);
    boss->setTurnElapsed(2.5f);
    // Steps the treads once, so the saved picture differs from the one a newly made boss shows and
    // the copy has to take it from the record.
    boss->setupSpriteFrame(0.f);
    const nlohmann::json record = boss->save();
    // The keys are written out here instead of using the class's constants, so renaming a key,
    // which would make older records unreadable, fails this test.
    EXPECT_EQ(record.at("d6"), 7.f);
    EXPECT_EQ(record.at("d5"), 2.5f);
    EXPECT_EQ(record.at("d2"), 1);
    EXPECT_EQ(record.at("d4"), false);
    EXPECT_EQ(record.at("d7"), boss->getTreadFrame());
    EXPECT_EQ(record.at("d3"), -45);

    TankBoss* copy = makeBoss(1);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->load(record));
    EXPECT_EQ(copy->getTurnInterval(), 7.f);
    EXPECT_EQ(copy->getTurnElapsed(), 2.5f);
    EXPECT_EQ(copy->getReferenceDirection(), Direction::Right);
    EXPECT_FALSE(copy->getHorizontal());
    EXPECT_EQ(copy->getTreadFrame(), boss->getTreadFrame());
    EXPECT_TRUE(shows(*copy, "boss-tank-back-ground-" + std::to_string(boss->getTreadFrame()) + ".png"));
    EXPECT_EQ(copy->getMoveSpeed(), -45);
    EXPECT_EQ(copy->getPosition(), boss->getPosition());
    EXPECT_EQ(copy->getRotation(), 90.f);
    // The heading is not a field of its own in this check: it follows from the vertical axis and
    // the negative speed of -45.
    EXPECT_EQ(copy->getMoveDirection(), Direction::Down);
    EXPECT_EQ(copy->save(), record);

    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
    } rows[] = {
        {"no tread frame", [](nlohmann::json& r) { r.erase("d7"); }},
        {"a tread frame beyond the three", [](nlohmann::json& r) { r["d7"] = 4; }},
        {"the axis as a number", [](nlohmann::json& r) { r["d4"] = 1; }},
        {"a reference that is no heading", [](nlohmann::json& r) { r["d2"] = 255; }},
        {"a turn interval as text", [](nlohmann::json& r) { r["d6"] = "7"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row spoils its own copy of the good record and loads it into a new boss. A fault in
        // one row can therefore not hide in or spill over to the next.
        nlohmann::json spoilt = record;
        row.spoil(spoilt);
        TankBoss* fresh = makeBoss(1);
        ASSERT_NE(fresh, nullptr);
        const nlohmann::json untouched = fresh->save();
        EXPECT_FALSE(fresh->load(spoilt));
        // A refused record must leave the boss as it was, so the fields have to be checked before
        // the first one is written.
        EXPECT_EQ(fresh->save(), untouched);
    }
}

TEST_F(TankBossFixture, WithoutAHealthBarItRunsBare) {
    // Only the fixture's own frames and maps: the bar's layout cannot be found.
    engine::FileUtils::getInstance()->setSearchPaths({maps_.path() + "maps/", maps_.path()});
    // Confirms the precondition: if the layout could still be found, the boss would get its bar
    // and the rest of the test would show nothing. The paths have to be replaced before the boss
    // is made.
    ASSERT_EQ(HealthBar::createNode(10, nullptr), nullptr);
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getHealthBar(), nullptr);
    EXPECT_EQ(turretOf(boss)->getHealthBar(), nullptr);
    const engine::Vec2 at = boss->getPosition();
    run(0.5f);
    EXPECT_GT(boss->getPositionX(), at.x);
    EXPECT_EQ(turretOf(boss)->getPosition(), boss->getPosition());
    // A record saved without a bar has to load without one too.
    EXPECT_TRUE(boss->load(boss->save()));
}

// Online: the connector's client records what the boss sends.
class OnlineTankBossTest : public TankBossFixture {
protected:
    // The endpoint is replaced before the connector is created, so the connector starts with the
    // local one. The game mode is set to the two-player one here; the offline test sets it back
    // for itself.
    void SetUp() override {
        TankBossFixture::SetUp();
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
    }
    // Undoes the set-up in reverse, with the connector destroyed before the endpoint is restored
    // and the base fixture taken down last.
    void TearDown() override {
        ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        TankBossFixture::TearDown();
    }
    // Recording spans just the given call, so requests sent while the boss was being created are
    // not counted. The list is fetched before recording stops.
    std::vector<RecordedRequest> sentDuring(const std::function<void()>& call) {
        ClientTestControl::StartRecording();
        call();
        auto sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        return sent;
    }
    // Keeps the movement command alone, so that other requests the level may send in the same
    // stretch do not disturb the counts.
    static std::vector<RecordedRequest> movesIn(const std::vector<RecordedRequest>& sent) {
        std::vector<RecordedRequest> moves;
        for (const RecordedRequest& request : sent) {
            if (request.command == "cmd_boss_update_position") {
                moves.push_back(request);
            }
        }
        return moves;
    }
    // The master's message as the boss sends it, less the field `skip`.
    static boost::shared_ptr<Sfs2X::SFSObject> message(int id, float x, float y,
                                                       const std::string& skip = "") {
        auto params = Sfs2X::SFSObject::NewInstance();
        using Put = std::function<void(Sfs2X::SFSObject&)>;
        // Each field comes with the function that writes it in its own type, so leaving one out is
        // a matter of comparing keys. The values describe a boss going down at 40, with its
        // reference to the left and 1.5 of 8 seconds elapsed.
        const std::vector<std::pair<std::string, Put>> fields = {
            {"b8", [id](Sfs2X::SFSObject& p) { p.PutInt("b8", id); }},
            {"b1", [x](Sfs2X::SFSObject& p) { p.PutFloat("b1", x); }},
            {"b2", [y](Sfs2X::SFSObject& p) { p.PutFloat("b2", y); }},
            {"d3", [](Sfs2X::SFSObject& p) { p.PutInt("d3", -40); }},
            {"d4", [](Sfs2X::SFSObject& p) { p.PutBool("d4", false); }},
            {"d5", [](Sfs2X::SFSObject& p) { p.PutFloat("d5", 1.5f); }},
            {"d6", [](Sfs2X::SFSObject& p) { p.PutFloat("d6", 8.f); }},
            {"d2", [](Sfs2X::SFSObject& p) { p.PutInt("d2", 3); }},
            {"b9", [](Sfs2X::SFSObject& p) { p.PutFloat("b9", 90.f); }},
        };
        // Written outside the list, so `skip` does not affect it. With the default empty `skip` no
        // key matches and the message is complete.
        params->PutLong("delta_time", 1234);
        for (const auto& [key, put] : fields) {
            if (key != skip) {
                put(*params);
            }
        }
        return params;
    }
};

TEST_F(OnlineTankBossTest, TheMasterSendsItsMovementAtEachDecisionAndOnlyThen) {
    DataManager::getInstance().master = true;
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    place(boss, {100, 350});
    // One second is well short of the first interval of 5, so no decision falls into it. Movement
    // by itself must not send anything.
    auto moves = movesIn(sentDuring([&] { run(1.f); }));
    EXPECT_TRUE(moves.empty());

    // Fills the clock so that the very next frame decides, which saves the test from running
    // through the interval.
    boss->setTurnElapsed(boss->getTurnInterval());
    moves = movesIn(sentDuring([&] { director_->stepFrame(kStep); }));
    ASSERT_EQ(moves.size(), 1u);
    const Sfs2X::ISFSObject& params = *moves[0].params;
    using Sfs2X::SFSDataType;
    // The types are checked as well as the values, because the receiving side ignores a message
    // whose field has another type, such as a float speed.
    const std::vector<std::pair<const char*, SFSDataType>> fields = {
        {"delta_time", SFSDataType::Long}, {"b8", SFSDataType::Int},   {"b1", SFSDataType::Float},
        {"b2", SFSDataType::Float},        {"d3", SFSDataType::Int},   {"d4", SFSDataType::Bool},
        {"d5", SFSDataType::Float},        {"d6", SFSDataType::Float}, {"d2", SFSDataType::Int},
        {"b9", SFSDataType::Float},
    };
    for (const auto& [key, type] : fields) {
        EXPECT_EQ(params.GetType(key), type) << key;
    }
    EXPECT_EQ(params.GetInt("b8"), 100);
    // Sent from the decision, before that frame's step.
    EXPECT_EQ(params.GetInt("d3"), boss->getMoveSpeed());
    EXPECT_EQ(params.GetBool("d4"), true);
    EXPECT_EQ(params.GetFloat("d5"), 0.f);
    EXPECT_EQ(params.GetFloat("d6"), boss->getTurnInterval());
    EXPECT_EQ(params.GetInt("d2"), 1);
    EXPECT_EQ(params.GetFloat("b2"), 350.f);
    // By now the boss has made that frame's step, while the message holds the position before it.
    // Taking one step of speed * kStep off the present position gives the value that was sent.
    EXPECT_NEAR(params.GetFloat("b1"), boss->getPositionX() - boss->getMoveSpeed() * kStep, 0.01f);
    EXPECT_EQ(params.GetFloat("b9"), 0.f);
}

TEST_F(OnlineTankBossTest, OfflineNothingIsSentAndDecisionsAreMadeLocally) {
    DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    place(boss, {100, 350});
    boss->setTurnElapsed(boss->getTurnInterval());
    const auto sent = sentDuring([&] { run(1.f); });
    // The first frame decides and sets the clock to 0 without counting itself; the remaining
    // frames add up to 1 s less one step.
    EXPECT_TRUE(movesIn(sent).empty());
    EXPECT_NEAR(boss->getTurnElapsed(), 1.f - kStep, 0.01f) << "decided at the first frame";
}

TEST_F(OnlineTankBossTest, ThePartnerMakesNoDecisionButTakesTheMastersMovementAndCarriesTheTurretAfter) {
    DataManager::getInstance().master = false;
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    place(boss, {100, 350});
    // The clock is already due, which would make the master decide in the next frame. On the
    // partner it must neither start again nor run on while the boss keeps driving.
    boss->setTurnElapsed(boss->getTurnInterval());
    EXPECT_TRUE(movesIn(sentDuring([&] { run(0.5f); })).empty());
    EXPECT_EQ(boss->getTurnElapsed(), boss->getTurnInterval()) << "no decision on the partner";
    EXPECT_GT(boss->getPositionX(), 100.f) << "it still moves";

    // Another boss's message changes nothing.
    const engine::Vec2 at = boss->getPosition();
    // Hidden on purpose: a message meant for this boss makes it visible again, so visibility tells
    // whether a message was taken, beside the position.
    boss->setVisible(false);
    // The id 101 is not this boss's, which answers to 100 as the master test shows.
    boss->handleUpdatePosition(message(101, 32, 200));
    EXPECT_EQ(boss->getPosition(), at);
    EXPECT_FALSE(boss->isVisible());

    boss->handleUpdatePosition(message(100, 32, 200));
    EXPECT_EQ(boss->getPosition(), engine::Vec2(32, 200));
    EXPECT_TRUE(boss->isVisible());
    EXPECT_EQ(boss->getMoveSpeed(), -40);
    EXPECT_FALSE(boss->getHorizontal());
    EXPECT_EQ(boss->getTurnElapsed(), 1.5f);
    EXPECT_EQ(boss->getTurnInterval(), 8.f);
    EXPECT_EQ(boss->getReferenceDirection(), Direction::Left);
    EXPECT_EQ(boss->getRotation(), 90.f);
    EXPECT_EQ(turretOf(boss)->getPosition(), at) << "the turret follows at the next step";

    // The step carries on from the received state: 40 * 0.1 = 4 points down, from 200 to 196. It
    // also brings turret and bar to the body, which the message itself did not do.
    boss->move(0.1f);
    EXPECT_EQ(boss->getPosition(), engine::Vec2(32, 196));
    EXPECT_EQ(turretOf(boss)->getPosition(), boss->getPosition());
    EXPECT_EQ(boss->getHealthBar()->getPosition(), boss->getPosition() + engine::Vec2(0.f, 0.58f * kBody));
}

TEST_F(OnlineTankBossTest, ThePartnerIgnoresAMovementMessageWithAFieldMissingMistypedOrNotFinite) {
    DataManager::getInstance().master = false;
    TankBoss* boss = makeBoss(0);
    ASSERT_NE(boss, nullptr);
    // A row spoils the message in one of two ways: `skip` leaves a field out, `spoil` overwrites
    // one afterwards. Rows without a skip use an empty text and not a null pointer, because the
    // value is turned into a std::string.
    const struct {
        const char* what;
        const char* skip;
        std::function<void(Sfs2X::SFSObject&)> spoil;
    } rows[] = {
        {"no id", "b8", nullptr},
        {"no speed", "d3", nullptr},
        {"no rotation", "b9", nullptr},
        {"the speed as a float", "", [](Sfs2X::SFSObject& p) { p.PutFloat("d3", -40.f); }},
        {"the axis as an int", "", [](Sfs2X::SFSObject& p) { p.PutInt("d4", 0); }},
        {"x not a number", "",
         [](Sfs2X::SFSObject& p) { p.PutFloat("b1", std::numeric_limits<float>::quiet_NaN()); }},
        {"an infinite interval", "",
         [](Sfs2X::SFSObject& p) { p.PutFloat("d6", std::numeric_limits<float>::infinity()); }},
        {"a reference that is no heading", "", [](Sfs2X::SFSObject& p) { p.PutInt("d2", 9); }},
    };
    // Taken once for all rows, as none of them may change the boss. Position, speed, axis, clock
    // and interval in the message all differ from this state, so a partly applied message would
    // show.
    const nlohmann::json before = boss->save();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto params = message(100, 32, 200, row.skip);
        // An empty std::function tests as false, so the rows that merely leave a field out skip
        // this step.
        if (row.spoil) {
            row.spoil(*params);
        }
        boss->handleUpdatePosition(params);
        EXPECT_EQ(boss->save(), before);
    }
    // A missing message is ignored like a malformed one.
    boss->handleUpdatePosition(nullptr);
    EXPECT_EQ(boss->save(), before);
}

}  // namespace
}  // namespace fortara::testing
