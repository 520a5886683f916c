// The boss base over a small test boss: stats by configuration index, aimed volleys on the
// manual clock, boss bullets, hit tests, death and its reward, pause and resume.
#include <algorithm>
#include <vector>

#include "BossFixture.h"

namespace fortara::testing {
namespace {

// Drives a small boss with two turrets through the BossTest fixture, which supplies bosses,
// players, a list of played sounds and a clock moved on by run(). Tests that need no time call the
// boss directly and compare stats, angles, bullets or hit results. The volley tests first put a
// player and a playing level in place, call fire(), then step past known moments and count
// bullets, body frames and state callbacks. The death tests wear the turrets down through the
// collision calls the hit tests use, and check reward and explosions.
TEST_F(BossTest, SetupTakesEveryStatAtTheConfigIndexAndTruncatesTheMoveSpeed) {
    struct Row {
        int index;
        int moveSpeed;  // move factor x 45, truncated
    };
    // 0.9 x 45 = 40.5, 1.0 x 45 = 45, 1.2 x 45 = 54.000002 in floats.
    for (const Row& row : {Row{0, 40}, Row{1, 45}, Row{2, 54}, Row{5, 54}}) {
        // A fresh boss for each row, so no stat can be left over from the row before.
        TestBoss* boss = looseBoss(BossType::Tank, row.index);
        const auto i = static_cast<std::size_t>(row.index);
        EXPECT_EQ(boss->getMoveSpeed(), row.moveSpeed) << row.index;
        EXPECT_EQ(boss->getBulletSpeed(), TankBossTables.bulletSpeeds[i]);
        EXPECT_EQ(boss->getPowerBullet(), TankBossTables.bulletPowers[i]);
        EXPECT_EQ(boss->getDamage(), TankBossTables.damages[i]);
        EXPECT_EQ(boss->getHealthHitPoint(), TankBossTables.hitPoints[i]);
        EXPECT_EQ(boss->getFireSpeed(), TankBossTables.fireSpeeds[i]);
        EXPECT_EQ(boss->getTotalBulletFire(), TankBossTables.totalBulletsFired[i]);
        EXPECT_EQ(boss->turret(0)->getHealth(), TankBossTables.hitPoints[i]);
    }
    // An index outside the tables leaves the stats alone instead of reading past them.
    TestBoss* boss = looseBoss(BossType::Tank, 0);
    boss->setIndexConfig(6);
    // The rows above give 40, 45 or 54, so a 7 that survives shows the setup wrote no move speed.
    // The reward of 11 is stored all the same.
    boss->setMoveSpeed(7);
    boss->setupInfoBoss(TankBossTables, 11);
    EXPECT_EQ(boss->getMoveSpeed(), 7);
    // The stored reward (the non-const getReward looks the stage up).
    EXPECT_EQ(static_cast<const BaseBoss*>(boss)->getReward(), 11);
    EXPECT_EQ(boss->getReward(), 0);
}

// The rows fit 270 minus the atan2 angle in degrees: up right is 270 - 45 = 225, and (3, 4) gives
// 270 - 53.130102 = 216.869898. Straight down is 270 + 90 = 360, which is not folded back to 0, so
// callers comparing angles must allow for whole turns.
TEST_F(BossTest, TheAimTurnsSoThatZeroPointsDown) {
    struct Row {
        engine::Vec2 target;
        float angle;
    };
    const engine::Vec2 from(100.f, 100.f);
    const Row rows[] = {
        {{150.f, 100.f}, 270.f},       // right
        {{50.f, 100.f}, 90.f},         // left
        {{100.f, 150.f}, 180.f},       // up
        {{100.f, 50.f}, 360.f},        // down
        {{150.f, 150.f}, 225.f},       // up right
        {{103.f, 104.f}, 216.869898f}, // atan2(4, 3) = 53.130102 degrees
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(BaseBoss::aimAngle(from, row.target), row.angle) << row.target.x << "," << row.target.y;
    }
}

// Adds what a volley needs to the boss fixture: a player to aim at, a level in the Playing state
// and a record of the state callbacks. In states_ a false marks the start of a volley and a true
// its end.
class VolleyTest : public BossTest {
protected:
    void SetUp() override {
        // Must come first, since the lines below use the level and helpers of the base fixture.
        BossTest::SetUp();
        player_ = alivePlayer({188.f, 100.f});
        level_->getPlayers().push_back(player_);
        level_->putState(Level::Playing);
        boss_ = looseBoss();
        boss_->setStateUpdateCallback([this](bool running) { states_.push_back(running); });
    }
    Player* player_ = nullptr;
    TestBoss* boss_ = nullptr;
    std::vector<bool> states_;
};

// With a total of 3 and two live turrets, each step adds a pair of bullets: 2, 4, then 6. The
// fourth step finds the count at the total, so it fires nothing and ends the volley.
TEST_F(VolleyTest, AVolleyFiresEachLiveTurretsTotalOneEvery0_4sFrom0_5sAndHoldsTheBodyMeanwhile) {
    boss_->setTotalBulletFire(3);
    run(0.1f);
    const int framesBefore = boss_->frames;
    // Shows that the body was moving before the volley. Without it, the equal frame counts below
    // would also pass for a body that never ran.
    ASSERT_GT(framesBefore, 0);
    boss_->fire(0.f);
    EXPECT_EQ(states_, std::vector<bool>{false});
    // Bullets per turret at 0.5, 0.9 and 1.3 s; the ending step at 1.7 s.
    struct Mark {
        float until;
        std::size_t bullets;
    };
    // Marks are absolute times while run() takes a duration, so each pass runs the difference.
    // Each mark lies 0.05 s away from a step, which keeps small rounding in the clock from
    // changing the counts.
    float now = 0.f;
    for (const Mark& mark : {Mark{0.45f, 0}, Mark{0.55f, 2}, Mark{0.95f, 4}, Mark{1.35f, 6}, Mark{1.65f, 6}}) {
        run(mark.until - now);
        now = mark.until;
        EXPECT_EQ(bossBullets(), mark.bullets) << now;
        EXPECT_EQ(boss_->frames, framesBefore) << "the body stands still at " << now;
    }
    // The count goes up once a step, not once a bullet: 6 bullets give 3. It stays at the total
    // until the ending step resets it.
    EXPECT_EQ(boss_->getCountBullet(), 3);
    // Moves from 1.65 s to 1.75 s, across the ending step at 1.7 s.
    run(0.1f);
    EXPECT_EQ(states_, (std::vector<bool>{false, true, true}));  // once a live turret
    EXPECT_EQ(boss_->getCountBullet(), 0);
    run(1.f);
    EXPECT_GT(boss_->frames, framesBefore);
    EXPECT_EQ(bossBullets(), 6u);
    // Each turret aimed at the player, and that aim is its new swing centre.
    for (std::size_t i = 0; i < 2; ++i) {
        const float aim = BaseBoss::aimAngle(TestBoss::kTurretPositions[i], player_->getPosition());
        // Both sides are brought into one turn before comparing, because the aim can be 360 or
        // more and the stored angle may differ from it by a full turn.
        EXPECT_NEAR(std::fmod(boss_->turret(i)->getRotateOld() + 360.f, 360.f), std::fmod(aim, 360.f), 1e-3f);
    }
    for (Bullet* bullet : level_->getBullets()) {
        EXPECT_EQ(bullet->getOwner(), boss_);
        EXPECT_EQ(bullet->getDamage(), static_cast<float>(boss_->getDamage()));
        EXPECT_EQ(bullet->getSpeed(), static_cast<float>(boss_->getBulletSpeed()));
    }
}

// The first step, at 0.5 s, already finds the count of 0 equal to the total, so it is the ending
// step. The checks at 0.45 s and 0.55 s sit on either side of it.
TEST_F(VolleyTest, ATotalOfZeroFiresNothingAndEndsAtTheFirstStep) {
    boss_->setTotalBulletFire(0);
    boss_->fire(0.f);
    run(0.45f);
    EXPECT_EQ(states_, std::vector<bool>{false});
    run(0.1f);
    EXPECT_EQ(states_, (std::vector<bool>{false, true, true}));
    run(1.f);
    EXPECT_EQ(bossBullets(), 0u);
}

// Each turret is left out for its own reason: turret 0 is alive but below the first firing index
// of 1, and turret 1 is within the range but dead.
TEST_F(VolleyTest, DeadTurretsAndTurretsBelowTheFirstFiringOneTakeNoPart) {
    boss_->setTotalBulletFire(1);
    boss_->setIndexFireBegin(1);
    boss_->turret(1)->setState(HitPointState::Dead);
    const float before = boss_->turret(0)->getRotation();
    boss_->fire(0.f);
    run(1.5f);
    EXPECT_EQ(bossBullets(), 0u);
    // No live turret from the first firing one: the body's hook stays stopped.
    EXPECT_EQ(states_, std::vector<bool>{false});
    EXPECT_NE(boss_->turret(0)->getRotation(), before) << "turret 0 keeps swinging";
}

TEST_F(VolleyTest, WithoutAPlayerATurretKeepsItsRotationAsItsAim) {
    level_->getPlayers().clear();
    boss_->setTotalBulletFire(1);
    const float rotation = boss_->turret(0)->getRotation();
    boss_->fire(0.f);
    run(0.55f);
    EXPECT_FLOAT_EQ(boss_->turret(0)->getRotation(), rotation);
    ASSERT_EQ(bossBullets(), 2u);
    // A bullet is turned by half a circle from its turret, since a turret angle of 0 points down.
    EXPECT_FLOAT_EQ(level_->getBullets()[0]->getRotation(), 180.f + rotation);
}

TEST_F(VolleyTest, NothingIsFiredWhileTheLevelIsPaused) {
    level_->putState(Level::Paused);
    boss_->fire(0.f);
    run(2.f);
    EXPECT_EQ(bossBullets(), 0u);
    // Not even the false that opens a volley arrives, so a paused level turns fire() away before
    // the body is told to stop.
    EXPECT_TRUE(states_.empty());
}

// The first volley fires at 0.5, 0.9 and 1.3 s. The second one's step at 1.5 s ends and sets the
// shared count to 0, so the first volley finds room again at 1.7 s and fires three more pairs, at
// 1.7, 2.1 and 2.5 s. That makes 12 bullets in all.
TEST_F(VolleyTest, OverlappingVolleysShareTheCount) {
    boss_->setTotalBulletFire(3);
    boss_->fire(0.f);
    run(1.f);
    boss_->fire(0.f);
    // The second volley's first step (1.5 s) finds the count at the total and ends instead of
    // firing; separate counts would have fired a fourth pair.
    run(0.6f);
    EXPECT_EQ(bossBullets(), 6u);
    EXPECT_EQ(boss_->getCountBullet(), 0);
    run(2.f);
    EXPECT_EQ(bossBullets(), 12u);
}

// Pausing stops the body and the swing but not the volley timer. One pair is out at 0.6 s, and the
// other two still follow at 0.9 and 1.3 s.
TEST_F(VolleyTest, APausedBossFinishesItsVolleyAndWaitsForResume) {
    boss_->setTotalBulletFire(3);
    boss_->fire(0.f);
    run(0.6f);
    boss_->pauseBoss();
    EXPECT_TRUE(boss_->getIsPause());
    run(1.3f);  // past the ending step at 1.7 s
    EXPECT_EQ(bossBullets(), 6u);
    EXPECT_EQ(boss_->getCountBullet(), 0);
    // Taken after the ending step, so the unchanged values below show that the end of a volley
    // does not set a paused boss moving again.
    const int frames = boss_->frames;
    const float swing = boss_->turret(0)->getRotation();
    run(0.5f);
    EXPECT_EQ(boss_->frames, frames);
    EXPECT_FLOAT_EQ(boss_->turret(0)->getRotation(), swing);
    boss_->resumeBoss();
    EXPECT_FALSE(boss_->getIsPause());
    run(0.2f);
    EXPECT_GT(boss_->frames, frames);
    EXPECT_NE(boss_->turret(0)->getRotation(), swing);
    // The next volley runs its full course from a count of 0.
    boss_->fire(0.f);
    run(1.4f);
    EXPECT_EQ(bossBullets(), 12u);
}

// Power 1 plays 12, power 2 plays 13 and the other powers tried play 14, including 0 and 5. The
// scale follows the kind alone: both Tank rows expect 1 although their powers differ.
TEST_F(BossTest, BossBulletsAreScaledByKindAndSoundedByPower) {
    struct Row {
        BossType kind;
        float power;
        float scale;
        int sound;
    };
    const Row rows[] = {
        {BossType::Tank, 1.f, 1.f, 12},   {BossType::Factory, 2.f, 0.6f, 13}, {BossType::Train, 3.f, 0.7f, 14},
        {BossType::Marine, 1.f, 0.7f, 12}, {BossType::Helicopter, 5.f, 1.f, 14}, {BossType::Tank, 0.f, 1.f, 14},
    };
    for (const Row& row : rows) {
        TestBoss* boss = looseBoss(row.kind);
        played_.clear();
        // The turret angle of 30 comes out as a bullet rotation of 180 + 30 = 210.
        Bullet* bullet = boss->createBullet({200.f, 200.f}, Direction::Down, 3.f, 120.f, 30.f, row.power, false, 1);
        ASSERT_NE(bullet, nullptr);
        EXPECT_FLOAT_EQ(bullet->getScale(), row.scale) << static_cast<int>(row.kind);
        EXPECT_EQ(played_, std::vector<int>{row.sound}) << row.power;
        EXPECT_EQ(bullet->getBulletType(), BulletType::Boss);
        EXPECT_EQ(bullet->getSide(), Side::Boss);
        EXPECT_FLOAT_EQ(bullet->getRotation(), 210.f);
        EXPECT_EQ(level_->getBullets().back(), bullet);
        EXPECT_EQ(bullet->getLocalZOrder(), Bullet::kBossBulletZOrder);
    }
}

// The third argument is the first turret index to test and the second decides whether damage is
// applied. Starting at 1 misses a rectangle over turret 0, and passing false reports the hit but
// leaves the health as it was.
TEST_F(BossTest, TurretsAreHitFromTheGivenIndexSkippingInvisibleOnes) {
    TestBoss* boss = looseBoss();
    const engine::Rect overFirst = around(TestBoss::kTurretPositions[0]);
    const int health = boss->turret(0)->getHealth();
    EXPECT_FALSE(boss->checkCollisionHitPoint(overFirst, true, 1, 5));
    EXPECT_TRUE(boss->checkCollisionHitPoint(overFirst, false, 0, 5));
    EXPECT_EQ(boss->turret(0)->getHealth(), health);
    EXPECT_TRUE(boss->checkCollisionHitPoint(overFirst, true, 0, 5));
    EXPECT_EQ(boss->turret(0)->getHealth(), health - 5);
    // A rectangle over both: the hidden first one is passed and the second one takes the hit.
    const engine::Rect overBoth(150.f, 280.f, 120.f, 20.f);
    boss->turret(0)->setVisible(false);
    // One call damages one turret. Turret 0 keeps the loss of 5 from before, and turret 1 loses 4.
    EXPECT_TRUE(boss->checkCollisionBoss(overBoth, true, 4, nullptr));
    EXPECT_EQ(boss->turret(0)->getHealth(), health - 5);
    EXPECT_EQ(boss->turret(1)->getHealth(), health - 4);
    boss->turret(1)->setVisible(false);
    EXPECT_FALSE(boss->checkCollisionHitPoint(overBoth, true, 0, 4));
}

// With damage applied, three kinds stop the bullet and play sound 22. With apply set to false, the
// Tank body alone still reports a hit.
TEST_F(BossTest, BodiesOfTheTankFactoryAndTrainStopBulletsWithoutDamage) {
    struct Row {
        BossType kind;
        bool stopsBullets;
        bool countsWithoutApply;
    };
    const Row rows[] = {
        {BossType::Tank, true, true},          {BossType::Factory, true, false}, {BossType::Train, true, false},
        {BossType::Helicopter, false, false}, {BossType::Marine, false, false},
    };
    // Over the body, clear of both turrets.
    const engine::Rect overBody = around({208.f, 315.f});
    for (const Row& row : rows) {
        TestBoss* boss = looseBoss(row.kind);
        played_.clear();
        EXPECT_EQ(boss->checkCollisionBoss(overBody, true, 9, nullptr), row.stopsBullets) << static_cast<int>(row.kind);
        // Checked before the next collision call, so the list holds just the sounds of the applied
        // hit.
        EXPECT_EQ(played_, row.stopsBullets ? std::vector<int>{22} : std::vector<int>{});
        EXPECT_EQ(boss->checkCollisionBoss(overBody, false, 0, nullptr), row.countsWithoutApply);
        EXPECT_EQ(boss->turret(0)->getHealth(), boss->getHealthHitPoint());
        EXPECT_EQ(boss->turret(1)->getHealth(), boss->getHealthHitPoint());
    }
}

TEST_F(BossTest, TheLastTurretsDeathKillsTheBossAndPaysTheStageRewardOnce) {
    stageLevel(5);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    Player* player = alivePlayer({100.f, 100.f});
    player->setScore(50);
    const std::int32_t wallet = dollars();
    const int health = boss->getHealthHitPoint();
    // Damage equal to full health kills a turret in one hit. The first death leaves the boss alive
    // and the score at 50, as the reward waits for the last turret.
    EXPECT_TRUE(boss->checkCollisionBoss(around(TestBoss::kTurretPositions[0]), true, health, player));
    EXPECT_EQ(boss->getState(), BossState::Alive);
    EXPECT_EQ(player->getScore(), 50);
    played_.clear();
    EXPECT_TRUE(boss->checkCollisionBoss(around(TestBoss::kTurretPositions[1]), true, health, player));
    EXPECT_EQ(boss->getState(), BossState::Dead);
    EXPECT_EQ(timesPlayed(20), 1u);
    EXPECT_EQ(player->getScore(), 50 + 3000);
    EXPECT_TRUE(player->getBossKiller());
    EXPECT_EQ(dollars(), wallet + 3000);
    // A dead boss reports nothing: no second reward, no body stop.
    EXPECT_FALSE(boss->checkCollisionBoss(around(TestBoss::kTurretPositions[1]), true, health, player));
    EXPECT_FALSE(boss->checkCollisionBoss(around({208.f, 315.f}), true, health, player));
    // Calling the death check directly must not pay again either, so the guard does not rest on
    // the collision path alone.
    boss->checkDeadHitPoints(player);
    EXPECT_EQ(player->getScore(), 50 + 3000);
    EXPECT_EQ(dollars(), wallet + 3000);

    // 30 large explosions 0.08 s apart inside the body, each at one of four scales.
    // Each one seen is held, so a later one cannot take a freed one's address.
    std::vector<engine::RefPtr<Explosion>> seen;
    // 300 frames of 0.01 s cover 3 s, while 30 explosions 0.08 s apart need about 2.4 s. Looking
    // before each step also catches an explosion added by the killing hit itself.
    for (int frame = 0; frame < 300; ++frame) {
        for (engine::Node* child : boss->getChildren()) {
            if (auto* explosion = dynamic_cast<Explosion*>(child)) {
                const auto isThis = [explosion](const engine::RefPtr<Explosion>& held) { return held == explosion; };
                if (std::none_of(seen.begin(), seen.end(), isThis)) {
                    seen.emplace_back(explosion);
                    EXPECT_EQ(explosion->getType(), ExplosionType::Large);
                    EXPECT_FLOAT_EQ(explosion->getInterval(), 0.4f);
                    const float scale = explosion->getScale();
                    // The comparison is exact on purpose: the scale has to be one of these four
                    // float values, not merely close to one.
                    EXPECT_TRUE(scale == 0.7f || scale == 0.8f || scale == 0.9f || scale == 1.0f) << scale;
                    const engine::Vec2& at = explosion->getPosition();
                    EXPECT_TRUE(at.x >= 0.f && at.x <= TestBoss::kBodyWidth && at.y >= 0.f &&
                                at.y <= TestBoss::kBodyHeight);
                }
            }
        }
        director_->stepFrame(0.01f);
    }
    EXPECT_EQ(seen.size(), 30u);
    // Each removes itself at its end.
    run(0.6f);
    for (engine::Node* child : boss->getChildren()) {
        EXPECT_EQ(dynamic_cast<Explosion*>(child), nullptr);
    }
}

// The boss still dies and the player is still marked as its killer. Just the score and the wallet
// stay unchanged, because stage 1 looks up a reward of 0.
TEST_F(BossTest, AStageWithoutARewardPaysNothing) {
    TestBoss* boss = looseBoss();  // stage 1
    Player* player = alivePlayer({100.f, 100.f});
    const std::int32_t wallet = dollars();
    for (std::size_t i = 0; i < 2; ++i) {
        boss->checkCollisionBoss(around(TestBoss::kTurretPositions[i]), true, 1000, player);
    }
    EXPECT_EQ(boss->getState(), BossState::Dead);
    EXPECT_EQ(boss->getReward(), 0);
    EXPECT_EQ(player->getScore(), 0);
    EXPECT_TRUE(player->getBossKiller());
    EXPECT_EQ(dollars(), wallet);
}

TEST_F(BossTest, PauseStopsTheHooksAndResumeRestartsThemDeadTurretsToo) {
    TestBoss* boss = looseBoss(BossType::Tank, 0, BossType::Factory);
    boss->turret(1)->setState(HitPointState::Dead);
    run(0.1f);
    boss->pauseBoss();
    // No time passes between the pause and these readings, so a later difference could come only
    // from a hook still running.
    const int frames = boss->frames;
    const float swing = boss->turret(0)->getRotation();
    run(0.5f);
    EXPECT_EQ(boss->frames, frames);
    EXPECT_FLOAT_EQ(boss->turret(0)->getRotation(), swing);
    // One turret being dead does not hold back the resume: the body frames and the swing of turret
    // 0 both start again.
    boss->resumeBoss();
    run(0.1f);
    EXPECT_GT(boss->frames, frames);
    EXPECT_NE(boss->turret(0)->getRotation(), swing);
}

}  // namespace
}  // namespace fortara::testing
