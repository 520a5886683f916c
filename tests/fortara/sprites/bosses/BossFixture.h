// The battlefield with a small test boss: one body (64 x 48 at (208, 300), drawing order 6) and
// two turrets of a chosen kind at (188, 290) and (228, 290), stats from the tank boss's tables
// at a chosen configuration index, its per-frame hook counting frames. Levels of any stage
// number come from the same stage map, and the boss manager makes test bosses on them.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../battlefield/PlayerFixture.h"
#include "constants/BossTables.h"
#include "sprites/Explosion.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/bullets/Bullet.h"

namespace fortara::testing {

class TestBoss : public BaseBoss {
public:
    static constexpr const char* kTurretFrame = "test-boss-turret.png";
    static constexpr float kBodyWidth = 64.f;
    static constexpr float kBodyHeight = 48.f;
    static inline const engine::Vec2 kBodyPosition{208.f, 300.f};
    static inline const engine::Vec2 kTurretPositions[2] = {{188.f, 290.f}, {228.f, 290.f}};

    static TestBoss* create(Level* level, BossType kind, int index, BossType turretKind = BossType::Factory) {
        auto* boss = new TestBoss();
        if (!boss->setUp(level, kind, index, turretKind)) {
            delete boss;
            return nullptr;
        }
        boss->autorelease();
        return boss;
    }

    void update(float) override { ++frames; }

    HitPointBoss* turret(std::size_t index) const { return getHitPoints().at(index); }
    using BaseBoss::isLevelPaused;

    int frames = 0;

private:
    bool setUp(Level* level, BossType kind, int index, BossType turretKind) {
        if (!init(kind)) {
            return false;
        }
        indexConfig_ = index;
        level_ = level;
        map_ = level->getMap();
        setupInfoBoss(TankBossTables, getReward());
        setContentSize(engine::Size(kBodyWidth, kBodyHeight));
        setPosition(kBodyPosition);
        prePosition_ = kBodyPosition;
        map_->addChild(this, 6);
        for (const engine::Vec2& at : kTurretPositions) {
            HitPointBoss* turret = HitPointBoss::create(kTurretFrame, healthHitPoint_, turretKind);
            if (turret == nullptr) {
                return false;
            }
            turret->setPosition(at);
            map_->addChild(turret, 8);
            addHitPoint(turret);
        }
        startHook();
        return true;
    }
};

// A level of any stage number over the fixture's stage map.
class StageLevel : public OpenLevel {
public:
    static StageLevel* make(std::int32_t number, GameMode mode = GameMode::Campaign) {
        auto* level = new StageLevel();
        level->autorelease();
        return level->initWithParams(number, mode, nullptr) ? level : nullptr;
    }
};

class BossTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        fortara_test::addSolidFrame(TestBoss::kTurretFrame, 16, 24);
        for (int n = 1; n <= HitPointBoss::kWreckFrameCount; ++n) {
            fortara_test::addSolidFrame("hit-point-explode-" + std::to_string(n) + ".png", 12, 12);
        }
        BossManager::setCreatorForTesting([](BossType type, ClassicTMXMap*, Level* level, int index) {
            return TestBoss::create(level, type, index);
        });
    }
    void TearDown() override {
        BossManager::setCreatorForTesting(nullptr);
        PlayerTest::TearDown();
    }

    // The fixture's level replaced by one of stage `number`, entered (so its manager and boss
    // exist) and quietened like the fixture's own.
    StageLevel* stageLevel(std::int32_t number, GameMode mode = GameMode::Campaign) {
        const std::string map = maps_.path() + "maps/1.tmx";
        std::ifstream in(map);
        std::stringstream text;
        text << in.rdbuf();
        maps_.put("maps/" + std::to_string(number) + ".tmx", text.str());
        level_->removeFromParent();
        StageLevel* level = StageLevel::make(number, mode);
        EXPECT_NE(level, nullptr);
        scene_->addChild(level);
        quieten(level);
        level_ = level;
        return level;
    }
    // The stage's boss (made by the manager).
    TestBoss* managedBoss() const {
        BossManager* manager = level_->getBossManager();
        return manager != nullptr ? static_cast<TestBoss*>(manager->getBoss()) : nullptr;
    }
    // A test boss on the fixture's level (stage 1, no reward), outside the manager.
    TestBoss* looseBoss(BossType kind = BossType::Tank, int index = 0, BossType turretKind = BossType::Factory) {
        TestBoss* boss = TestBoss::create(level_, kind, index, turretKind);
        EXPECT_NE(boss, nullptr);
        return boss;
    }

    // Frames of 1/60 s for about `seconds`.
    void run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < frames; ++i) {
            director_->stepFrame(kStep);
        }
    }
    // Boss bullets on the level's list.
    std::size_t bossBullets() const {
        std::size_t count = 0;
        for (Bullet* bullet : level_->getBullets()) {
            count += bullet->getBulletType() == BulletType::Boss ? 1 : 0;
        }
        return count;
    }
    std::size_t timesPlayed(int effect) const {
        return static_cast<std::size_t>(std::count(played_.begin(), played_.end(), effect));
    }
    // A small rectangle centred on a point.
    static engine::Rect around(const engine::Vec2& at, float half = 2.f) {
        return engine::Rect(at.x - half, at.y - half, 2.f * half, 2.f * half);
    }
};

}  // namespace fortara::testing
