// What the online level's handling of one in-match command costs on a full field (two players'
// tanks, four enemies, forty bullets of every side): the dispatch, every check and the change
// applied, for the commonest commands of a match. Each event is made before its timing starts
// and what it changed is put back after it ends.
// Target: a median of at most 10 microseconds for each, in a Release build without sanitizers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "fortara/sprites/online/LevelCompanionFixture.h"

namespace fortara::bench {
namespace {

using Clock = std::chrono::steady_clock;
using testing::LevelCompanionTest;
using testing::OpenCompanion;
using testing::Params;

constexpr int kEnemyId = 10050;
constexpr int kPartnersBulletId = 20001;
constexpr int kEnemysBulletId = 20002;
constexpr std::size_t kFieldEnemies = 4;
constexpr std::size_t kFieldBullets = 40;

class OnlineField : public LevelCompanionTest {
public:
    void open() {
        online_ = online(GameMode::Companion, false, {kBasicKind});
        online_->putState(Level::Playing);
        deliver(online_, "cmd_player_spawn", playerSpawnParams(kPartner), kPartner);
        for (Player* player : online_->getPlayers()) {
            player->setStateLive(TankState::Alive);
        }
        partner_ = playerWithId(online_, kPartner);
        partner_->setPosition(engine::Vec2(300, 60));
        for (std::size_t i = 0; i < kFieldEnemies; ++i) {
            Enemy* enemy = enemyOn(online_, engine::Vec2(60.f + 90.f * static_cast<float>(i), 300.f),
                                   kEnemyId + static_cast<int>(i));
            enemies_.push_back(enemy);
        }
        // The bullets the hit reports name come last, so every look-up walks the whole list.
        for (std::size_t i = 0; i + 2 < kFieldBullets; ++i) {
            Tank* owner = i % 2 == 0 ? static_cast<Tank*>(partner_) : enemies_[i % kFieldEnemies];
            owner->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, 30000 + static_cast<int>(i));
        }
        partnersBullet_ = partner_->addBullet(engine::Vec2(), Direction::Up, 1.f, 0.f, kPartnersBulletId);
        enemysBullet_ = enemies_[0]->addBullet(engine::Vec2(), Direction::Down, 1.f, 0.f, kEnemysBulletId);
    }

    // Times one command: `make` builds its event, `undo` puts the field back.
    void measure(benchmark::State& state, const std::function<LevelCompanion::Event()>& make,
                 const std::function<void()>& undo) {
        std::vector<double> samples;
        for (auto _ : state) {
            const LevelCompanion::Event event = make();
            const auto start = Clock::now();
            online_->handleExtensionResponse(event);
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(spent);
            samples.push_back(spent);
            undo();
        }
        std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2),
                         samples.end());
        state.counters["median_us"] = samples.empty() ? 0.0 : samples[samples.size() / 2] * 1e6;
        state.counters["refused"] = static_cast<double>(online_->getRefusalLog().getRefusedCount());
    }

    void TestBody() override {}

    OpenCompanion* online_ = nullptr;
    Player* partner_ = nullptr;
    std::vector<Enemy*> enemies_;
    Bullet* partnersBullet_ = nullptr;
    Bullet* enemysBullet_ = nullptr;
};

OnlineField* field = nullptr;

Params fresh(const std::function<void(Sfs2X::ISFSObject&)>& fill) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", 5);
    fill(*params);
    return params;
}

void revive(Bullet* bullet) {
    bullet->setState(BulletState::Flying);
    bullet->setVisible(true);
}

void BM_PlayerUpdatePosition(benchmark::State& state) {
    field->measure(
        state,
        [] {
            return LevelCompanionTest::event("cmd_player_update_position", fresh([](Sfs2X::ISFSObject& p) {
                                                 p.PutInt("id", LevelCompanionTest::kPartner);
                                                 p.PutFloat("x", 300.f);
                                                 p.PutFloat("y", 60.f);
                                                 p.PutInt("dir", 1);
                                             }),
                                             LevelCompanionTest::kPartner);
        },
        [] {});
}
BENCHMARK(BM_PlayerUpdatePosition)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PlayerFire(benchmark::State& state) {
    field->measure(
        state,
        [] {
            return LevelCompanionTest::event("cmd_player_fire", fresh([](Sfs2X::ISFSObject& p) {
                                                 p.PutInt("id", LevelCompanionTest::kPartner);
                                                 p.PutFloat("x", 300.f);
                                                 p.PutFloat("y", 60.f);
                                                 p.PutInt("dir", 0);
                                                 p.PutFloat("damage", 1.f);
                                                 p.PutFloat("speed", 190.f);
                                                 p.PutInt("bullet_id", 40000);
                                             }),
                                             LevelCompanionTest::kPartner);
        },
        [] {
            std::vector<Bullet*>& bullets = field->online_->getBullets();
            if (bullets.size() > kFieldBullets) {
                bullets.back()->removeFromParent();
                bullets.pop_back();
            }
        });
}
BENCHMARK(BM_PlayerFire)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EnemyUpdatePosition(benchmark::State& state) {
    field->measure(
        state,
        [] {
            return LevelCompanionTest::event("cmd_enemy_update_position", fresh([](Sfs2X::ISFSObject& p) {
                                                 p.PutInt("id", kEnemyId + 3);
                                                 p.PutFloat("x", 330.f);
                                                 p.PutFloat("y", 300.f);
                                                 p.PutInt("dir", 2);
                                                 p.PutBool("turn_around", false);
                                             }),
                                             LevelCompanionTest::kPartner);
        },
        [] {});
}
BENCHMARK(BM_EnemyUpdatePosition)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BulletHitEnemy(benchmark::State& state) {
    field->measure(
        state,
        [] {
            return LevelCompanionTest::event("cmd_bullet_enemy", fresh([](Sfs2X::ISFSObject& p) {
                                                 p.PutInt("bullet_id", kPartnersBulletId);
                                                 p.PutInt("bullet_owner_id", LevelCompanionTest::kPartner);
                                                 p.PutInt("enemy_id", kEnemyId + 3);
                                                 p.PutInt("side", 0);
                                                 p.PutFloat("damage", 0.f);
                                                 p.PutBool("dead", false);
                                             }),
                                             LevelCompanionTest::kPartner);
        },
        [] { revive(field->partnersBullet_); });
}
BENCHMARK(BM_BulletHitEnemy)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BulletHitPlayer(benchmark::State& state) {
    field->measure(
        state,
        [] {
            return LevelCompanionTest::event("cmd_bullet_player", fresh([](Sfs2X::ISFSObject& p) {
                                                 p.PutInt("bullet_id", kEnemysBulletId);
                                                 p.PutInt("player_id", LevelCompanionTest::kPartner);
                                                 p.PutInt("side", 1);
                                                 p.PutFloat("damage", 1.f);
                                                 p.PutBool("shield", true);
                                             }),
                                             LevelCompanionTest::kPartner);
        },
        [] { revive(field->enemysBullet_); });
}
BENCHMARK(BM_BulletHitPlayer)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

TEST(OnlineCommand, FullField) {
    OnlineField fixture;
    fixture.SetUp();
    if (!::testing::Test::HasFatalFailure()) {
        fixture.open();
        field = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        field = nullptr;
    }
    fixture.TearDown();
}

}  // namespace fortara::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
