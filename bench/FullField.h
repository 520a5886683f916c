// The battle screen of the tests' fixture over the build's own stage maps and boss sheets, run
// inside one GoogleTest case so its set-up (saved data, search paths, frames, the HUD) holds for
// the whole benchmark run; and the full field the battlefield benchmarks measure: stage 10 in
// campaign mode on hard, the factory alive with its three turrets, two players' tanks, four
// enemies, eight kamikaze tanks, forty bullets in flight of every side, one pickup.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "fortara/sprites/battlefield/BossSheets.h"
#include "fortara/sprites/battlefield/GameFixture.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bosses/FactoryBoss.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara::bench {

using Clock = std::chrono::steady_clock;

// The factory's first stage.
constexpr std::int32_t kFieldStage = 10;
constexpr std::size_t kFieldPlayers = 2;
constexpr std::size_t kFieldEnemies = 4;
constexpr std::size_t kFieldBoomTanks = 8;
constexpr std::size_t kFieldBullets = 40;
constexpr std::size_t kFieldPickups = 1;
// Lives enough that the players stay on the field.
constexpr int kFieldLives = 999;
// One level step.
constexpr float kStepSeconds = 1.f / 60.f;
// A stage that does not start playing within this many frames cannot be measured.
constexpr int kMostOpeningFrames = 600;

inline double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0.0;
    }
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

inline double seconds(Clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

class FullField : public testing::GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        useGeneratedMaps();
        DataManager::getInstance().clearData();
        ASSERT_TRUE(testing::addBossSheets(FORTARA_GENERATED_RESOURCES));
    }
    void TearDown() override {
        closeGame();
        GameTest::TearDown();
    }

    // A screen of `stage` in campaign mode on `difficulty`, started under auto-play; its own
    // fixed step stays on when `screenSteps`, else the benchmark steps the level itself.
    bool openStage(std::int32_t stage, Difficulty difficulty, bool screenSteps, std::uint64_t lives) {
        closeGame();
        seedAll(seed_);
        std::srand(seed_);
        ++seed_;
        qv::set<saved::ChosenDifficulty>(difficulty);
        qv::set<saved::Lives>(lives);
        game_ = startedAutoPlay(stage);
        if (game_ == nullptr || game_->getLevel() == nullptr) {
            return false;
        }
        level_ = game_->getLevel();
        // The gate opens first; the stage plays once it has.
        for (int i = 0; i < kMostOpeningFrames && level_->getState() != Level::Playing; ++i) {
            frame();
        }
        if (!screenSteps) {
            game_->unscheduleUpdate();
        }
        return level_->getState() == Level::Playing;
    }
    void closeGame() {
        if (game_ != nullptr) {
            game_->removeFromParent();
            game_ = nullptr;
            level_ = nullptr;
            factory_ = nullptr;
            director_->stepFrame(0.f);
        }
    }

    // The full field opened anew: the stage, the second player, then topped up.
    bool openField(bool screenSteps) {
        if (!openStage(kFieldStage, Difficulty::Hard, screenSteps, kFieldLives)) {
            return false;
        }
        BossManager* manager = level_->getBossManager();
        factory_ = manager != nullptr ? dynamic_cast<FactoryBoss*>(manager->getBoss()) : nullptr;
        if (factory_ == nullptr) {
            return false;
        }
        Player* second = addPlayer(level_, kFieldLives, 0);
        if (second == nullptr) {
            return false;
        }
        second->setAutoPlay(true);
        level_->respawnPlayer(second);
        return fieldStands();
    }

    // Whatever the last steps took away, put back; a field that cannot be kept (the stage over,
    // the base or a turret down) is opened anew.
    void topUp(bool screenSteps) {
        if (!fieldStands() && !openField(screenSteps)) {
            return;
        }
        ClassicTMXMap* map = level_->getMap();
        const std::vector<engine::Vec2>& entries = level_->getEntryPoints();
        for (std::size_t i = aliveEnemies(); i < kFieldEnemies && !entries.empty(); ++i) {
            const engine::Vec2 at = entries[next_++ % entries.size()] + engine::Vec2(16.f, 16.f);
            const int kind = std::max(0, level_->getEnemyIndex(static_cast<std::int32_t>(next_ % 4)));
            Enemy* enemy = Enemy::create(map, level_, kind, at, Direction::Down, level_->getBots());
            if (enemy == nullptr) {
                break;
            }
            enemy->setStateLive(TankState::Alive);
            level_->getEnemies().push_back(enemy);
        }
        for (std::size_t i = aliveBoomTanks(); i < kFieldBoomTanks; ++i) {
            const float shift = static_cast<float>(next_++ % 9) * 24.f - 96.f;
            factory_->addBoomTank(static_cast<int>(next_) + 100000,
                                  factory_->getPosition() + engine::Vec2(shift, -60.f),
                                  factory_->getMoveSpeed(), FactoryBoss::kBoomTankPower);
        }
        topUpBullets();
        if (activePickups() < kFieldPickups) {
            if (Bonus* bonus = Bonus::create(BonusType::Money500)) {
                bonus->setPosition(engine::Vec2(64.f + static_cast<float>(next_++ % 9) * 32.f, 200.f));
                bonus->setActive(true);
                level_->addBonus(bonus);
            }
        }
    }

    bool fieldStands() const {
        if (level_ == nullptr || factory_ == nullptr || level_->getState() != Level::Playing ||
            game_->getLevel() != level_ || factory_->getState() == BossState::Dead) {
            return false;
        }
        if (level_->getCastle() != nullptr && level_->getCastle()->getState() == CastleState::Destroyed) {
            return false;
        }
        for (const HitPointBoss* turret : factory_->getHitPoints()) {
            if (turret->getState() == HitPointState::Dead) {
                return false;
            }
        }
        return true;
    }

    std::size_t aliveEnemies() const {
        return static_cast<std::size_t>(std::count_if(
            level_->getEnemies().begin(), level_->getEnemies().end(),
            [](const Enemy* e) { return e != nullptr && e->getStateLive() != TankState::Dead; }));
    }
    std::size_t aliveBoomTanks() const {
        return static_cast<std::size_t>(std::count_if(
            level_->getBoomTanks().begin(), level_->getBoomTanks().end(),
            [](const BoomTank* t) { return t != nullptr && t->getState() != TankState::Dead; }));
    }
    std::size_t flyingBullets() const {
        return static_cast<std::size_t>(std::count_if(
            level_->getBullets().begin(), level_->getBullets().end(),
            [](const Bullet* b) { return b != nullptr && b->getState() == BulletState::Flying; }));
    }
    std::size_t activePickups() const {
        return static_cast<std::size_t>(
            std::count_if(level_->getBonuses().begin(), level_->getBonuses().end(),
                          [](const Bonus* b) { return b != nullptr && b->getActive(); }));
    }
    std::size_t alivePlayers() const {
        return static_cast<std::size_t>(std::count_if(
            level_->getPlayers().begin(), level_->getPlayers().end(),
            [](const Player* p) { return p != nullptr && p->getStateLive() != TankState::Dead; }));
    }

    // What is on the field now, as the counts name it.
    struct Counts {
        std::size_t players = 0, enemies = 0, kamikaze = 0, bullets = 0, pickups = 0, turrets = 0;
    };
    Counts counts() const {
        return {alivePlayers(),  aliveEnemies(),  aliveBoomTanks(),
                flyingBullets(), activePickups(), factory_ != nullptr ? factory_->getHitPoints().size() : 0};
    }

    // Sums of the counts taken before each timed step, reported as averages.
    struct CountSums {
        double players = 0, enemies = 0, kamikaze = 0, bullets = 0, pickups = 0, turrets = 0, samples = 0;
        void add(const Counts& c) {
            players += static_cast<double>(c.players);
            enemies += static_cast<double>(c.enemies);
            kamikaze += static_cast<double>(c.kamikaze);
            bullets += static_cast<double>(c.bullets);
            pickups += static_cast<double>(c.pickups);
            turrets += static_cast<double>(c.turrets);
            samples += 1;
        }
        void report(benchmark::State& state) const {
            const double n = samples > 0 ? samples : 1;
            state.counters["players"] = players / n;
            state.counters["enemies"] = enemies / n;
            state.counters["kamikaze"] = kamikaze / n;
            state.counters["bullets"] = bullets / n;
            state.counters["pickups"] = pickups / n;
            state.counters["turrets"] = turrets / n;
        }
    };

    // One frame of the manual clock and the director: timers, actions, updates, the queue.
    void frame() {
        clock_.advance(kFrame);
        director_->stepFrame(kFrame);
    }

    Game* game() const { return game_; }
    Level* level() const { return level_; }
    FactoryBoss* factory() const { return factory_; }

private:
    // Bullets of every side: a third anywhere (the walls meet them), a third just short of a
    // tank and flying at it, a third in pairs of a player's and a boss bullet flying at each
    // other.
    void topUpBullets() {
        std::vector<Tank*> tanks;
        for (Player* p : level_->getPlayers()) {
            if (p != nullptr && p->getStateLive() == TankState::Alive) {
                tanks.push_back(p);
            }
        }
        for (Enemy* e : level_->getEnemies()) {
            if (e != nullptr && e->getStateLive() == TankState::Alive) {
                tanks.push_back(e);
            }
        }
        if (tanks.empty()) {
            return;
        }
        for (std::size_t flying = flyingBullets(); flying < kFieldBullets;) {
            const std::size_t pattern = next_++ % 3;
            Tank* owner = tanks[next_ % tanks.size()];
            if (pattern == 0) {
                const engine::Vec2 at(16.f + static_cast<float>(std::rand() % 384),
                                      16.f + static_cast<float>(std::rand() % 384));
                flying += tankBullet(owner, at, static_cast<Direction>(std::rand() % 4)) ? 1 : 0;
            } else if (pattern == 1) {
                Tank* target = tanks[(next_ + 1) % tanks.size()];
                flying += tankBullet(owner, target->getPosition() + engine::Vec2(0.f, -24.f), Direction::Up)
                              ? 1
                              : 0;
            } else {
                const engine::Vec2 at(32.f + static_cast<float>(std::rand() % 352),
                                      32.f + static_cast<float>(std::rand() % 320));
                Player* player = level_->getPlayers().front();
                flying += tankBullet(player, at, Direction::Up) ? 1 : 0;
                flying += factory_->createBullet(at + engine::Vec2(0.f, 12.f), Direction::Down, 1.f, 120.f,
                                                 0.f, 1.f, false, 1) != nullptr
                              ? 1
                              : 0;
            }
        }
    }
    bool tankBullet(Tank* owner, const engine::Vec2& at, Direction heading) {
        Bullet* bullet = Bullet::create(level_, owner, at, heading, BulletType::Tank, 1.f, 190.f, 0.f, 0.f);
        if (bullet == nullptr) {
            return false;
        }
        level_->getBullets().push_back(bullet);
        return true;
    }

    Game* game_ = nullptr;
    Level* level_ = nullptr;
    FactoryBoss* factory_ = nullptr;
    std::uint32_t seed_ = 64u;
    std::size_t next_ = 0;
};

}  // namespace fortara::bench
