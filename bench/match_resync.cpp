// A resync of a full companion field: the answerer's save and compact dump, then the asker's
// bounded parse, whole check and load into a new level of the stage. The field: stage 10 with
// the factory, two players' tanks, four enemies, forty bullets, 300 tile edits. Reports the
// median of a whole resync and the record's size; the match is paused meanwhile, so the
// target is a few milliseconds.
#include <benchmark/benchmark.h>

#include <vector>

#include "FullField.h"
#include "online/ServerConnector.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/online/BoundedJson.h"
#include "sprites/online/LevelCompanion.h"

namespace fortara::bench {
namespace {

constexpr int kMe = 7;
constexpr int kPartner = 8;
constexpr std::size_t kTileEdits = 300;

class CompanionField : public FullField {
public:
    void SetUp() override {
        FullField::SetUp();
        Sfs2X::Util::ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        ServerConnector::GetInstance()->myUserId = kMe;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        DataManager::getInstance().master = true;
    }
    void TearDown() override {
        if (game_ != nullptr) {
            game_->removeFromParent();
            game_ = nullptr;
        }
        DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
        DataManager::getInstance().master = false;
        ServerConnector::DestroyInstance();
        Sfs2X::Util::ClientTestControl::ClearEndpointOverride();
        FullField::TearDown();
    }

    // The field built by hand on a companion screen of stage 10; false when it cannot be.
    bool build() {
        game_ = readGame(GameMode::Companion, kFieldStage);
        auto* level = game_ != nullptr ? dynamic_cast<LevelCompanion*>(game_->getLevel()) : nullptr;
        if (level == nullptr || level->getBossManager() == nullptr || level->getBossManager()->getBoss() == nullptr) {
            return false;
        }
        level->startGame();
        Player* partner = level->addPlayer(kPartner, 1);
        if (partner == nullptr) {
            return false;
        }
        std::vector<Tank*> owners(level->getPlayers().begin(), level->getPlayers().end());
        ClassicTMXMap* map = level->getMap();
        const std::vector<engine::Vec2>& entries = level->getEntryPoints();
        for (std::size_t i = 0; i < kFieldEnemies && !entries.empty(); ++i) {
            Enemy* enemy = Enemy::create(map, level, level->getEnemyIndex(static_cast<std::int32_t>(i % 4)),
                                         entries[i % entries.size()] + engine::Vec2(16.f, 16.f), Direction::Down,
                                         level->getBots());
            if (enemy == nullptr) {
                return false;
            }
            enemy->setId(static_cast<int>(5000 + i));
            enemy->setStateLive(TankState::Alive);
            level->getEnemies().push_back(enemy);
            owners.push_back(enemy);
        }
        for (std::size_t i = 0; i < kFieldBullets; ++i) {
            Tank* owner = owners[i % owners.size()];
            const engine::Vec2 at(32.f + static_cast<float>((i * 37) % 352), 32.f + static_cast<float>((i * 53) % 320));
            Bullet* bullet = Bullet::create(level, owner, at, static_cast<Direction>(i % 4), BulletType::Tank, 1.f,
                                            190.f, 0.f, 0.f);
            if (bullet == nullptr) {
                return false;
            }
            level->getBullets().push_back(bullet);
        }
        const engine::Size cells = map->getMapSize();
        for (std::size_t i = 0; i < kTileEdits; ++i) {
            const GameCell cell{static_cast<float>(i % static_cast<std::size_t>(cells.width)),
                                static_cast<float>((i * 7) % static_cast<std::size_t>(cells.height))};
            map->removeTileAt(cell, map->getWallsLayer());
        }
        level->setNumberOfDefeatedEnemies(level->getEnemyIndex(0), 3, false);
        level->setNumberOfDefeatedEnemies(level->getEnemyIndex(1), 2, true);
        return map->getEditLog().size() == kTileEdits;
    }

    Game* game_ = nullptr;
};

CompanionField* field = nullptr;

void BM_MatchResync(benchmark::State& state) {
    if (field == nullptr || !field->build()) {
        state.SkipWithError("the companion field cannot be built");
        return;
    }
    Game* game = field->game_;
    std::vector<double> samples, answers, parses;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto* asking = dynamic_cast<LevelCompanion*>(game->getLevel());
        if (asking == nullptr) {
            state.SkipWithError("the online level is gone");
            return;
        }
        asking->startResync();
        const auto start = Clock::now();
        const std::string text = game->save().dump();
        const auto answered = Clock::now();
        BoundedJson::Fault fault = BoundedJson::Fault::None;
        const nlohmann::json record =
            BoundedJson::parse(text, LevelCompanion::kMaxStateBytes, LevelCompanion::kMaxStateDepth, fault);
        const auto parsed = Clock::now();
        const bool loaded = game->load(record);
        const double spent = seconds(Clock::now() - start);
        if (!loaded) {
            state.SkipWithError("the record was refused");
            return;
        }
        state.SetIterationTime(spent);
        samples.push_back(spent);
        answers.push_back(seconds(answered - start));
        parses.push_back(seconds(parsed - answered));
        bytes = text.size();
        // The replaced level goes as a frame would take it.
        field->frame();
    }
    state.counters["resync_median_ms"] = median(samples) * 1e3;
    // Of it: the answerer's save and dump, and the bounded parse; the rest is the check and
    // the new level with its load.
    state.counters["save_dump_median_ms"] = median(answers) * 1e3;
    state.counters["parse_median_ms"] = median(parses) * 1e3;
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_MatchResync)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

TEST_F(CompanionField, MatchResync) {
    field = this;
    benchmark::RunSpecifiedBenchmarks();
    field = nullptr;
}

}  // namespace fortara::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
