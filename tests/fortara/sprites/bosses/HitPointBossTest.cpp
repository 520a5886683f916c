// The boss turrets: the swing of the guns, the hit with its flash, sound and death, the wreck by
// kind, the tank boss's barrel shape and the turret record.
#include "BossFixture.h"
#include "engine/base/Color.h"
#include "sprites/HealthBar.h"

namespace fortara::testing {
namespace {

// The turret stands on the map without a boss, so only its own update, hits and record affect it.
// The drawing order 8 is the one the test boss uses for its turrets.
HitPointBoss* turretOn(Level* level, BossType kind, int hitPoints, const engine::Vec2& at = {200.f, 200.f}) {
    HitPointBoss* turret = HitPointBoss::create(TestBoss::kTurretFrame, hitPoints, kind);
    EXPECT_NE(turret, nullptr);
    turret->setPosition(at);
    level->getMap()->addChild(turret, 8);
    return turret;
}

TEST_F(BossTest, GunsOfKinds0_1And3SwingWithin15DegreesAt30ASecond) {
    for (BossType kind : {BossType::Tank, BossType::Factory, BossType::Train}) {
        HitPointBoss* gun = turretOn(level_, kind, 5);
        const float start = gun->getRotation();
        // The starting angle differs from gun to gun, but it is a whole number of degrees within
        // the swing.
        EXPECT_EQ(start, std::round(start));
        EXPECT_GE(start, -15.f);
        EXPECT_LE(start, 15.f);
        EXPECT_EQ(gun->getAnchorPoint(), engine::Vec2(0.5f, 0.7f));
        float low = start;
        float high = start;
        float last = start;
        float fastest = 0.f;
        // 240 frames are 4 s. At 30 degrees a second the 30 degree sweep takes 1 s each way, so
        // both ends are reached from any start.
        for (int frame = 0; frame < 240; ++frame) {
            director_->stepFrame(kStep);
            low = std::min(low, gun->getRotation());
            high = std::max(high, gun->getRotation());
            fastest = std::max(fastest, std::fabs(gun->getRotation() - last));
            last = gun->getRotation();
        }
        EXPECT_FLOAT_EQ(low, -15.f) << static_cast<int>(kind);
        EXPECT_FLOAT_EQ(high, 15.f);
        // The step is 30 / 60 = 0.5 degrees a frame. From a whole starting angle such steps land
        // exactly on -15 and 15, so the ends can be compared as equal.
        EXPECT_NEAR(fastest, 30.f * kStep, 1e-4f);
        // A new swing centre moves the sweep.
        gun->setRotateOld(40.f);
        for (int frame = 0; frame < 240; ++frame) {
            director_->stepFrame(kStep);
        }
        EXPECT_GE(gun->getRotation(), 25.f);
        EXPECT_LE(gun->getRotation(), 55.f);
    }
    // These kinds have no swing at all: their speed is zero and they stay at the angle they were
    // made with.
    for (BossType kind : {BossType::Helicopter, BossType::Marine, BossType::FixedTurret}) {
        HitPointBoss* fixed = turretOn(level_, kind, 5);
        run(0.5f);
        EXPECT_EQ(fixed->getRotation(), 0.f) << static_cast<int>(kind);
        EXPECT_EQ(fixed->getRotateSpeed_(), 0);
    }
}

TEST_F(BossTest, AHitFlashesRedAndPlays21OnlyAboveOneHitPoint) {
    HitPointBoss* turret = turretOn(level_, BossType::Helicopter, 3);
    // The sound log is emptied so that it holds nothing from before the hit.
    played_.clear();
    turret->bulletImpact(1);
    EXPECT_EQ(played_, std::vector<int>{21});
    EXPECT_EQ(turret->getHealth(), 2);
    // The three runs sample one flash at about 0.05, 0.15 and 0.25 s: the turret is red only
    // between 0.1 and 0.2 s after the hit.
    run(0.05f);
    EXPECT_EQ(turret->getColor(), engine::Color3B::WHITE);
    run(0.1f);
    EXPECT_EQ(turret->getColor(), engine::Color3B::RED);
    run(0.1f);
    EXPECT_EQ(turret->getColor(), engine::Color3B::WHITE);
    turret->bulletImpact(1);
    EXPECT_EQ(turret->getState(), HitPointState::Alive);
    ASSERT_NE(turret->getHealthBar(), nullptr);
    // The bar follows the turret's health: 3 - 1 - 1 = 1.
    EXPECT_EQ(turret->getHealthBar()->getCurrentHealth(), 1);
    played_.clear();
    turret->bulletImpact(1);  // from 1 hit point: no 21, the wreck's 19
    EXPECT_EQ(played_, std::vector<int>{19});
    EXPECT_EQ(turret->getState(), HitPointState::Dead);
}

TEST_F(BossTest, EveryHitFlashesAfterOneEndedAndDuringOne) {
    HitPointBoss* turret = turretOn(level_, BossType::Helicopter, 10);
    turret->bulletImpact(1);
    // The first flash ends at 0.2 s, so the second hit comes when nothing is running.
    run(0.25f);
    ASSERT_EQ(turret->getColor(), engine::Color3B::WHITE);
    // After the first flash ended.
    turret->bulletImpact(1);
    run(0.15f);
    EXPECT_EQ(turret->getColor(), engine::Color3B::RED);
    // During the second one (red since 0.1 s, white at 0.2 s): a flash of its own, red at 0.25 s.
    turret->bulletImpact(1);
    // Now about 0.22 s into the second flash, which has ended, and 0.07 s into the third, which
    // has not turned red yet. The next run brings the third to about 0.12 s, in its red part.
    run(0.07f);
    EXPECT_EQ(turret->getColor(), engine::Color3B::WHITE);
    run(0.05f);
    EXPECT_EQ(turret->getColor(), engine::Color3B::RED);
    run(0.1f);
    EXPECT_EQ(turret->getColor(), engine::Color3B::WHITE);
}

TEST_F(BossTest, DamageEqualToTheHealthLeftKillsWithTheWreckAtTheKindsOffsetAndScale) {
    struct Row {
        BossType kind;
        engine::Vec2 offset;
        float scale;
    };
    const Row rows[] = {
        {BossType::Tank, {30.f, 62.f}, 2.f},   {BossType::Factory, {22.f, 52.f}, 2.f},
        {BossType::Helicopter, {20.f, 60.f}, 2.f}, {BossType::Train, {20.f, 50.f}, 2.f},
        {BossType::Marine, {10.f, 28.f}, 1.f}, {BossType::FixedTurret, {14.f, 18.f}, 1.f},
        {BossType::None, {8.f, 12.f}, 2.f},  // the turret's centre (16 x 24)
    };
    for (const Row& row : rows) {
        HitPointBoss* turret = turretOn(level_, row.kind, 7);
        EXPECT_EQ(turret->getExplodeSprite(), nullptr);
        // Damage equal to the health leaves exactly 0, and 0 already counts as dead.
        turret->bulletImpact(7);
        EXPECT_EQ(turret->getHealth(), 0);
        EXPECT_EQ(turret->getState(), HitPointState::Dead);
        engine::Sprite* wreck = turret->getExplodeSprite();
        ASSERT_NE(wreck, nullptr);
        // The wreck is a child of the turret, so the offsets in the table are measured in the
        // turret's own space and the wreck turns and moves with it.
        EXPECT_EQ(wreck->getParent(), turret);
        EXPECT_EQ(wreck->getPosition(), row.offset) << static_cast<int>(row.kind);
        EXPECT_FLOAT_EQ(wreck->getScale(), row.scale);
        EXPECT_TRUE(shows(*wreck, "hit-point-explode-1.png"));
        // The wreck burns on: three frames over 0.4 s, for ever.
        run(0.2f);
        EXPECT_TRUE(shows(*wreck, "hit-point-explode-2.png"));
        // 0.4 s later is exactly one round on, so seeing the second frame again shows that the
        // animation repeats.
        run(0.4f);
        EXPECT_TRUE(shows(*wreck, "hit-point-explode-2.png"));
        // A dead turret stops swinging.
        const float rotation = turret->getRotation();
        run(0.2f);
        EXPECT_EQ(turret->getRotation(), rotation);
    }
}

TEST_F(BossTest, TheTankBossesBarrelTurnsWithTheTurret) {
    HitPointBoss* turret = turretOn(level_, BossType::Tank, 5, {200.f, 200.f});
    // The rows set the angle themselves, and no frame may change it in between.
    turret->unscheduleUpdate();  // no swing
    struct Row {
        float rotation;
        engine::Vec2 at;
        engine::Rect rect;
        bool hit;
    };
    // In order: each row turns or moves the turret from the last one's pose.
    const Row rows[] = {
        {0.f, {200.f, 200.f}, {196.f, 140.f, 8.f, 4.f}, true},    // the muzzle (0, -58) below at rest
        {0.f, {200.f, 200.f}, {140.f, 198.f, 4.f, 4.f}, false},   // left at rest
        {90.f, {200.f, 200.f}, {140.f, 198.f, 4.f, 4.f}, true},   // turned by 90: the muzzle is left
        {90.f, {200.f, 200.f}, {196.f, 140.f, 8.f, 4.f}, false},  // and no longer below
        {90.f, {200.f, 200.f}, {142.f, 212.f, 0.f, 0.f}, true},   // the corner (-12, -58) on an empty rectangle's edge
        {90.f, {200.f, 100.f}, {142.f, 212.f, 0.f, 0.f}, false},  // moved down, the barrel with it
        {90.f, {200.f, 100.f}, {140.f, 98.f, 4.f, 4.f}, true},
        {180.f, {200.f, 200.f}, {196.f, 256.f, 8.f, 4.f}, true},  // up
        {0.f, {200.f, 200.f}, {199.f, 199.f, 2.f, 2.f}, false},   // over the turret's own position: no barrel point
    };
    // Barrel points are turned with the turret and then added to its position. At rest (0, -58)
    // from (200, 200) is (200, 142); turned by 90 degrees it becomes (-58, 0), so the muzzle is at
    // (142, 200). The corner (-12, -58) becomes (-58, 12), which gives (142, 212).
    for (const Row& row : rows) {
        turret->setRotation(row.rotation);
        turret->setPosition(row.at);
        EXPECT_EQ(turret->hasCollisionWithOther(row.rect), row.hit)
            << row.rotation << " from " << row.at.y << " at " << row.rect.origin.x << "," << row.rect.origin.y;
    }
    // Other kinds use their box, strictly.
    HitPointBoss* box = turretOn(level_, BossType::Helicopter, 5, {300.f, 300.f});  // 292..308 x 288..312
    // The first rectangle overlaps the box by 3 in x. The second begins exactly at its right edge,
    // x 308, and a shared edge is no hit here, unlike for the barrel.
    EXPECT_TRUE(box->hasCollisionWithOther({305.f, 305.f, 10.f, 10.f}));
    EXPECT_FALSE(box->hasCollisionWithOther({308.f, 300.f, 10.f, 10.f}));
}

TEST_F(BossTest, ATurretWithoutAHealthBarStillTakesHitsAndDies) {
    // With only the maps folder to search, the bar's layout is not found. The turret must still be
    // made, with a null bar that later hits have to allow for.
    engine::FileUtils::getInstance()->setSearchPaths({maps_.path()});  // no bar layout
    HitPointBoss* turret = turretOn(level_, BossType::Marine, 2);
    EXPECT_EQ(turret->getHealthBar(), nullptr);
    turret->bulletImpact(1);
    turret->bulletImpact(1);
    EXPECT_EQ(turret->getState(), HitPointState::Dead);
}

TEST_F(BossTest, TheTurretRecordRoundTripsAndADeadTurretShowsItsWreck) {
    HitPointBoss* source = turretOn(level_, BossType::Train, 9, {120.f, 330.f});
    // 12.5 and 20.25 have exact binary forms, so the record can be compared for equality without a
    // tolerance.
    source->setRotateOld(12.5f);
    source->setRotation(20.25f);
    source->bulletImpact(9);
    const nlohmann::json record = source->save();
    // Here a0 is the state (1 for dead), a1 the health, a2 the swing speed, a3 the kind, a4 the
    // centre of the swing, a5 and a6 the position, and a7 the present angle.
    EXPECT_EQ(record, (nlohmann::json{{"a0", 1}, {"a1", 0}, {"a2", source->getRotateSpeed_()}, {"a3", 3},
                                       {"a4", 12.5f}, {"a5", 120.f}, {"a6", 330.f}, {"a7", 20.25f}}));
    HitPointBoss* copy = turretOn(level_, BossType::Train, 9);
    // The source's death has already played 19, so the log is emptied to show that loading a dead
    // turret plays it once more.
    played_.clear();
    ASSERT_TRUE(copy->load(record));
    EXPECT_EQ(copy->save(), record);
    ASSERT_NE(copy->getExplodeSprite(), nullptr);
    EXPECT_EQ(copy->getExplodeSprite()->getPosition(), engine::Vec2(20.f, 50.f));
    EXPECT_EQ(played_, std::vector<int>{19});
    // Bad records change nothing.
    HitPointBoss* other = turretOn(level_, BossType::Train, 9);
    const nlohmann::json before = other->save();
    // Each key is tried first with a wrong type and then missing, on the same turret, so a value
    // left behind by any failed load would show in the comparison at the end.
    for (const char* key : {"a0", "a4", "a7"}) {
        nlohmann::json broken = record;
        broken[key] = "x";
        EXPECT_FALSE(other->load(broken)) << key;
        broken.erase(key);
        EXPECT_FALSE(other->load(broken)) << key;
    }
    nlohmann::json badState = record;
    // The type is right but 2 is not accepted as a state, so the range is checked as well.
    badState["a0"] = 2;
    EXPECT_FALSE(other->load(badState));
    // No frame has run since the first save, so the swing cannot have changed the angle and the
    // two records must match exactly.
    EXPECT_EQ(other->save(), before);
}

}  // namespace
}  // namespace fortara::testing
