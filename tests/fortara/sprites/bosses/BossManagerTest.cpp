// The boss manager and the level's boss rules: the boss of a stage, the level's manager made on
// entering, the win by boss, the freeze, tanks blocked by bosses, player bullets on the boss,
// boss bullets climbing clear of it, and the boss record.
#include <optional>

#include "BossFixture.h"
#include "engine/actions/IntervalActions.h"

namespace fortara::testing {
namespace {

// The expected rows follow two sums: the kind steps through five bosses, one every fifth stage,
// and the index grows by one every 25 stages, as (stage - 1) / 25. Stage 130 is the 26th boss
// stage, so it is back at the tank, with 129 / 25 = 5. Stage 150 is the last with a boss; zero,
// negative numbers and stages off the multiples of five give None.
TEST_F(BossTest, EachStageGetsItsKindAndConfigIndexFromTheCycle) {
    struct Made {
        BossType type;
        int index;
    };
    std::optional<Made> made;
    // This replaces the creator set in SetUp so that the kind and index the manager asks for can
    // be read; TearDown clears it again.
    BossManager::setCreatorForTesting([&made, this](BossType type, ClassicTMXMap*, Level* level, int index) {
        made = Made{type, index};
        return TestBoss::create(level, type, index);
    });
    struct Row {
        std::int32_t stage;
        BossType type;
        int index;
    };
    const Row rows[] = {
        {5, BossType::Tank, 0},        {130, BossType::Tank, 5},       {10, BossType::Factory, 0},
        {35, BossType::Factory, 1},    {15, BossType::Helicopter, 0},  {140, BossType::Helicopter, 5},
        {20, BossType::Train, 0},      {70, BossType::Train, 2},       {25, BossType::Marine, 0},
        {150, BossType::Marine, 5},    {151, BossType::None, -1},      {155, BossType::None, -1},
        {200, BossType::None, -1},     {1001, BossType::None, -1},     {0, BossType::None, -1},
        {-5, BossType::None, -1},      {-25, BossType::None, -1},      {7, BossType::None, -1},
    };
    for (const Row& row : rows) {
        // Without the reset a None row would still see what the row before it made.
        made.reset();
        // The stage comes from the first argument; level_ stays the fixture's stage 1 throughout
        // and only lends its map. The RefPtr keeps the manager alive until the end of the pass.
        engine::RefPtr<BossManager> manager(BossManager::create(row.stage, level_->getMap(), level_));
        EXPECT_EQ(BossManager::getBossTypeWithLevel(row.stage), row.type) << row.stage;
        // A manager without a boss must still be usable: the creator is not called, the list is
        // empty, an empty list counts as all dead, and pausing and resuming do nothing harmful.
        if (row.type == BossType::None) {
            EXPECT_FALSE(made.has_value()) << row.stage;
            EXPECT_TRUE(manager->getListBoss().empty());
            EXPECT_TRUE(manager->isBossesDead());
            // The rectangle covers the spot where a test boss would stand (208, 300), so a false
            // result can only come from there being no boss.
            EXPECT_FALSE(manager->checkCollisionBullet(engine::Rect(0.f, 0.f, 416.f, 416.f), true, 1, nullptr));
            manager->pauseBosses();
            manager->resumeBosses();
            EXPECT_FALSE(manager->createBossWithLevel(row.stage, level_->getMap(), level_));
            continue;
        }
        // This has to stop the test on failure, because the next lines read the optional and the
        // list's first entry.
        ASSERT_TRUE(made.has_value()) << row.stage;
        EXPECT_EQ(made->type, row.type) << row.stage;
        EXPECT_EQ(made->index, row.index) << row.stage;
        ASSERT_EQ(manager->getListBoss().size(), 1u);
        EXPECT_EQ(manager->getListBoss()[0]->getType(), row.type);
        EXPECT_FALSE(manager->isBossesDead());
        // TestBoss::create put the boss on the shared map, so it is taken off before the next row
        // adds its own.
        manager->getListBoss()[0]->removeFromParent();
    }
}

// Stage 30 is the sixth boss stage, one past the first round of five, hence index 29 / 25 = 1.
TEST_F(BossTest, TheLevelMakesItsManagerOnEnteringAndTheBossPausesWithTheFreeze) {
    StageLevel* level = stageLevel(30);
    ASSERT_NE(level->getBossManager(), nullptr);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getIndexConfig(), 1);
    EXPECT_EQ(boss->getReward(), 4200);
    EXPECT_EQ(boss->getParent(), level->getMap());
    // The freeze lasts 1 s. After 0.5 s the frame counter must stand still, because a paused boss
    // gets no update(); after 0.5 + 0.6 = 1.1 s the freeze has run out and counting goes on.
    level->applyBonusTimer(1.f);
    EXPECT_TRUE(boss->getIsPause());
    const int frames = boss->frames;
    run(0.5f);
    EXPECT_EQ(boss->frames, frames);
    run(0.6f);
    EXPECT_FALSE(boss->getIsPause());
    EXPECT_GT(boss->frames, frames);

    // Stage 31 is no multiple of five, yet the level still makes a manager. Since isBossesDead()
    // is true for an empty list, it does not by itself tell a beaten boss from a stage without
    // one.
    StageLevel* plain = stageLevel(31);
    ASSERT_NE(plain->getBossManager(), nullptr);
    EXPECT_TRUE(plain->getBossManager()->getListBoss().empty());
    EXPECT_TRUE(plain->getBossManager()->isBossesDead());
}

TEST_F(BossTest, ABossStageIsWonWhenTheBossDiesWithEnemiesStillQueued) {
    StageLevel* level = stageLevel(5);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    // Three enemies remain queued, so the win below cannot come from having cleared them.
    level->queue().assign({1, 1, 1});
    level->getPlayers().push_back(alivePlayer({100.f, 60.f}));
    level->putState(Level::Playing);
    // This first update shows that a living boss keeps the stage in play; without it the later
    // Ended could have had another cause.
    level->update(kStep);
    EXPECT_EQ(level->getState(), Level::Playing);
    // Hitting the turrets directly goes past the boss, so the boss has to be asked afterwards to
    // look for dead turrets. Going through checkCollisionBoss, as the online kill test does, needs
    // no such extra call.
    for (std::size_t i = 0; i < 2; ++i) {
        boss->turret(i)->bulletImpact(1000);
    }
    // No player is passed, so this death has no killer to credit.
    boss->checkDeadHitPoints(nullptr);
    level->update(kStep);
    EXPECT_EQ(level->getState(), Level::Ended);
    EXPECT_TRUE(level->getDone());
}

TEST_F(BossTest, TanksAreBlockedByLiveBossesOtherThanTheHelicopter) {
    struct Row {
        BossType kind;
        bool blocks;
    };
    const Row rows[] = {{BossType::Tank, true},        {BossType::Factory, true}, {BossType::Train, true},
                        {BossType::Helicopter, false}, {BossType::Marine, true}};
    for (const Row& row : rows) {
        // The creator ignores the kind it is asked for and uses the row's, so that stage 5 can
        // stand in for each kind in turn.
        BossManager::setCreatorForTesting([kind = row.kind](BossType, ClassicTMXMap*, Level* level, int index) {
            return TestBoss::create(level, kind, index);
        });
        stageLevel(5);
        TestBoss* boss = managedBoss();
        ASSERT_NE(boss, nullptr);
        Enemy* enemy = aliveEnemy({100.f, 100.f});
        // The body spans 176..240 x 276..324 and the turrets reach up to y 302, so this rectangle,
        // 204..212 x 314..322, touches the body alone.
        const engine::Rect overBody = around({208.f, 318.f}, 4.f);
        // This one, 184..192 x 286..294, lies inside the left turret and also inside the body. For
        // the marine only the turret can explain a hit.
        const engine::Rect overTurret = around(TestBoss::kTurretPositions[0], 4.f);
        // The marine's body is water: only its turrets block.
        EXPECT_EQ(enemy->hasBossCollision(overBody), row.blocks && row.kind != BossType::Marine)
            << static_cast<int>(row.kind);
        EXPECT_EQ(enemy->hasBossCollision(overTurret), row.blocks) << static_cast<int>(row.kind);
        EXPECT_FALSE(enemy->hasBossCollision(around({50.f, 50.f})));
        // Only the boss's state changes here and both turrets are still alive, so blocking must
        // depend on the boss being alive and not on its turrets.
        boss->setState(BossState::Dead);
        EXPECT_FALSE(enemy->hasBossCollision(overBody));
        EXPECT_FALSE(enemy->hasBossCollision(overTurret));
    }
}

TEST_F(BossTest, APlayerTouchingTheTankBossIsStoppedAndLoses100AStep) {
    stageLevel(5);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    // Right under the body, its top edge on the body's lower edge (y 276), facing up into it.
    Player* player = alivePlayer({208.f, 260.f});
    // 250 is enough to live through both steps: 250 - 2 x 100 = 50. A smaller value could end the
    // player before the second loss is seen.
    player->setHealth(250);
    player->setMaxHealth(250);
    player->setDirection(Direction::Up);
    player->setShield(false);
    const engine::Vec2 before = player->getPosition();
    // move() is called directly, without running frames, so exactly two steps are charged and
    // nothing else moves the tank. The unchanged position shows that each step was refused.
    for (int i = 0; i < 2; ++i) {
        player->move(Direction::Up, kStep);
    }
    EXPECT_EQ(player->getHealth(), 50);
    EXPECT_EQ(player->getPosition(), before);
    // Any other boss only stops the tank.
    boss->removeFromParent();
}

TEST_F(BossTest, APlayersBulletDamagesATurretAndExplodes) {
    stageLevel(5);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    Player* player = alivePlayer({100.f, 100.f});
    player->setSuperPowers(1);
    // The bullet starts 10 below the centre of the right turret, at (228, 280), already within its
    // box of 220..236 x 278..302, so a single update is enough for the hit.
    Bullet* bullet = Bullet::create(level_, player, TestBoss::kTurretPositions[1] + engine::Vec2(0.f, -10.f),
                                    Direction::Up, BulletType::Tank, 3.f, 1.f, 0.f, 0.f);
    ASSERT_NE(bullet, nullptr);
    level_->getBullets().push_back(bullet);
    bullet->update(kStep);
    EXPECT_EQ(boss->turret(1)->getHealth(), boss->getHealthHitPoint() - 3);
    EXPECT_EQ(bullet->getState(), BulletState::Exploding);
    // An enemy's bullet passes the boss.
    Enemy* enemy = aliveEnemy({100.f, 300.f});
    // It starts on the very centre of the left turret, so only its owner being an enemy can
    // explain why it flies on and does no damage.
    Bullet* hostile = Bullet::create(level_, enemy, TestBoss::kTurretPositions[0], Direction::Up, BulletType::Tank,
                                     3.f, 1.f, 0.f, 0.f);
    hostile->update(kStep);
    EXPECT_EQ(boss->turret(0)->getHealth(), boss->getHealthHitPoint());
    EXPECT_EQ(hostile->getState(), BulletState::Flying);
}

TEST_F(BossTest, ABossBulletClimbsFromUnderTheBossOnceClearOfIt) {
    stageLevel(5);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    // The bullet starts inside the body, so the first update must leave it in its low drawing
    // order. Moving it by hand to (100, 100) takes it clear, and the next update raises it.
    Bullet* bullet = boss->createBullet(TestBoss::kTurretPositions[0], Direction::Down, 1.f, 60.f, 0.f, 1.f, false, 0);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->getLocalZOrder(), Bullet::kBossBulletZOrder);
    bullet->update(kStep);
    EXPECT_EQ(bullet->getLocalZOrder(), Bullet::kBossBulletZOrder);
    bullet->setPosition({100.f, 100.f});
    bullet->update(kStep);
    EXPECT_EQ(bullet->getLocalZOrder(), Bullet::kTankBulletZOrder);
    // The change of drawing order must not take the bullet off the map.
    EXPECT_EQ(bullet->getParent(), level_->getMap());
}

TEST_F(BossTest, TheBossRecordRoundTripsWithItsTurrets) {
    TestBoss* source = looseBoss(BossType::Train, 3);
    source->setPosition({150.f, 320.f});
    source->setRotation(90.f);
    source->setPrePosition({149.f, 321.f});
    source->setCountBullet(1);
    source->setNextMove(Direction::Left);
    // One turret dies before saving, so that loading also has to bring back a dead one with its
    // wreck.
    source->turret(1)->bulletImpact(1000);
    source->createBullet({100.f, 100.f}, Direction::Down, 1.f, 50.f, 0.f, 1.f, false, 0);
    Bullet* spent = source->createBullet({120.f, 100.f}, Direction::Down, 1.f, 50.f, 0.f, 1.f, false, 0);
    spent->destroy();
    const nlohmann::json record = source->save();
    for (const char* key : {"c1", "c2", "a0", "a1", "d3", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b3", "b4",
                            "b5", "b6", "b8", "c0", "b1", "b2", "b9", "c4", "c3"}) {
        EXPECT_TRUE(record.contains(key)) << key;
    }
    EXPECT_EQ(record["c2"], 3);
    EXPECT_EQ(record["c1"], 2);
    EXPECT_EQ(record["b8"], 100);
    EXPECT_EQ(record["c4"].size(), 1u);  // the spent bullet is not written
    EXPECT_EQ(record["c3"].size(), 2u);

    // The copy starts at index 0, so the index 3 in its own record can only have come from
    // loading.
    TestBoss* copy = looseBoss(BossType::Train, 0);
    // Both bosses share the level's bullet list, which already holds the source's bullets; only
    // the growth by one counts for the copy.
    const std::size_t bullets = level_->getBullets().size();
    ASSERT_TRUE(copy->load(record));
    EXPECT_EQ(level_->getBullets().size(), bullets + 1);
    EXPECT_EQ(level_->getBullets().back()->getOwner(), copy);
    nlohmann::json again = copy->save();
    // Bullets are owned by each boss alone; the rest reads back as written.
    again.erase("c4");
    nlohmann::json expected = record;
    expected.erase("c4");
    EXPECT_EQ(again, expected);
    EXPECT_NE(copy->turret(1)->getExplodeSprite(), nullptr);

    // A record with another turret count leaves the turrets as they are; another kind does not fit.
    TestBoss* third = looseBoss(BossType::Train, 0);
    nlohmann::json fewer = record;
    // One turret entry is left for two turrets. The load still succeeds and takes over the index,
    // but turret 1 stays alive although the source's was dead.
    fewer["c3"].erase(1);
    ASSERT_TRUE(third->load(fewer));
    EXPECT_EQ(third->turret(1)->getState(), HitPointState::Alive);
    EXPECT_EQ(third->getIndexConfig(), 3);
    TestBoss* tank = looseBoss(BossType::Tank, 0);
    EXPECT_FALSE(tank->load(record));
    nlohmann::json broken = record;
    // One field of the wrong type is enough to refuse the record.
    broken["a5"] = 1.5;
    EXPECT_FALSE(third->load(broken));
}

}  // namespace
}  // namespace fortara::testing

namespace fortara::testing {
namespace {

TEST_F(BossTest, TheLevelRecordCarriesItsBossUnderB6) {
    StageLevel* source = stageLevel(5);
    TestBoss* boss = managedBoss();
    ASSERT_NE(boss, nullptr);
    // The damage and the move make the boss differ from a newly made one, so a load that skipped
    // the boss would show.
    boss->turret(0)->bulletImpact(7);
    boss->setPosition({180.f, 310.f});
    const nlohmann::json record = source->save();
    ASSERT_EQ(record["b6"].size(), 1u);
    EXPECT_EQ(record["b6"][0], boss->save());

    StageLevel* copy = stageLevel(5);
    ASSERT_TRUE(copy->load(record));
    TestBoss* restored = managedBoss();
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored, boss);
    EXPECT_EQ(restored->getPosition(), engine::Vec2(180.f, 310.f));
    EXPECT_EQ(restored->turret(0)->getHealth(), boss->turret(0)->getHealth());

    // A stage without a boss refuses a record with one, after applying the rest.
    StageLevel* plain = stageLevel(6);
    EXPECT_TRUE(plain->save()["b6"].empty());
    nlohmann::json other = record;
    // The stage number is changed to match the plain level, so that the boss entry is what causes
    // the refusal.
    other["b0"] = 6;
    EXPECT_FALSE(plain->load(other));
    // A broken boss record refuses the whole level record.
    StageLevel* again = stageLevel(5);
    nlohmann::json broken = record;
    // The fault sits in the second turret's health, while the first turret's entry is valid and 7
    // hit points down. Turret 0 staying at full health shows that the record is checked before any
    // of it is applied to the boss.
    broken["b6"][0]["c3"][1]["a1"] = "many";
    EXPECT_FALSE(again->load(broken));
    EXPECT_EQ(managedBoss()->turret(0)->getHealth(), managedBoss()->getHealthHitPoint());
}

}  // namespace
}  // namespace fortara::testing

namespace fortara::testing {
namespace {

TEST_F(BossTest, TheAutoPlaysProbeFindsTheBossAheadOnlyWhereItStands) {
    Player* early = alivePlayer({208.f, 100.f});
    EXPECT_FALSE(early->hasTankBossAhead(Direction::Up));  // no boss on stage 1
    // The stage change replaces the level, so the probe needs a new player made on the new one.
    stageLevel(5);
    ASSERT_NE(managedBoss(), nullptr);
    Player* player = alivePlayer({208.f, 100.f});
    // The player stands at x 208 and y 100, straight below a body that spans x 176..240 from y 276
    // up, so only the upward probe can meet it.
    EXPECT_TRUE(player->hasTankBossAhead(Direction::Up));
    EXPECT_FALSE(player->hasTankBossAhead(Direction::Left));
    EXPECT_FALSE(player->hasTankBossAhead(Direction::Down));
    EXPECT_FALSE(player->hasTankBossAhead(Direction::None));
}

}  // namespace
}  // namespace fortara::testing
