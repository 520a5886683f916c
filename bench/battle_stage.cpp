// Whole frames of the battle over the full field of the level-step benchmark, and whole
// campaign stages played headless by auto-play.
//
// BM_DirectorFrame: one director frame over the full field (timers, actions, the bosses'
// hooks, the battle screen's fixed step; nothing is drawn), the field topped up between frames,
// untimed; the median frame as a counter.
// BM_HeadlessStage/<stage>/<won>: the stage played by auto-play from its start to its end (at
// most 30 simulated minutes), frame after frame of 1/60 s: simulated seconds per wall-clock
// second as "x_real_time" (the goals: 1,000 or more for stage 10, 2,000 or more for stage 1).
// Lost (won 0): easy, three lives, as a new player starts. Won (won 1): the player has lives to
// spare, a lost base is brought back as the revive offer does, and a boss's turrets take one
// hit each, so auto-play plays the stage to its win.
#include <benchmark/benchmark.h>

#include "FullField.h"

namespace fortara::bench {
namespace {

FullField* field = nullptr;

// The headless stages' cap: 30 simulated minutes.
constexpr int kMostStageFrames = 30 * 60 * 60;

void BM_DirectorFrame(benchmark::State& state) {
    if (field == nullptr || !field->openField(true)) {
        state.SkipWithError("the full field cannot be opened");
        return;
    }
    std::vector<double> frames;
    FullField::CountSums sums;
    for (auto _ : state) {
        field->topUp(true);
        sums.add(field->counts());
        const auto start = Clock::now();
        field->frame();
        const double spent = seconds(Clock::now() - start);
        state.SetIterationTime(spent);
        frames.push_back(spent);
    }
    sums.report(state);
    state.counters["frame_median_us"] = median(frames) * 1e6;
}
BENCHMARK(BM_DirectorFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Lives for the won runs: auto-play loses many tanks on the way.
constexpr std::uint64_t kSpareLives = 999;

// A boss's turrets left one hit each, so that auto-play, which aims at no turret, brings the
// boss down within the run.
void weakenBoss(Level& level) {
    BossManager* manager = level.getBossManager();
    BaseBoss* boss = manager != nullptr ? manager->getBoss() : nullptr;
    if (boss == nullptr) {
        return;
    }
    for (HitPointBoss* turret : boss->getHitPoints()) {
        turret->setHealth(1);
    }
}

void BM_HeadlessStage(benchmark::State& state) {
    const auto stage = static_cast<std::int32_t>(state.range(0));
    const bool toWin = state.range(1) != 0;
    double simulated = 0.0;
    double wall = 0.0;
    int frames = 0;
    int won = 0;
    for (auto _ : state) {
        if (field == nullptr || !field->openStage(stage, Difficulty::Easy, true, toWin ? kSpareLives : 3)) {
            state.SkipWithError("the stage cannot be opened");
            return;
        }
        Level* level = field->level();
        if (toWin) {
            weakenBoss(*level);
        }
        int played = 0;
        const auto start = Clock::now();
        while (played < kMostStageFrames && field->game()->getLevel() == level) {
            if (level->getState() == Level::Ended) {
                if (level->getDone() || !toWin || !level->reviveWithLives(static_cast<int>(kSpareLives))) {
                    break;
                }
                field->game()->resumeGame();
            }
            field->frame();
            ++played;
        }
        const double spent = seconds(Clock::now() - start);
        state.SetIterationTime(spent);
        won += level->getDone() ? 1 : 0;
        simulated += played / 60.0;
        wall += spent;
        frames += played;
    }
    state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["won"] = benchmark::Counter(won, benchmark::Counter::kAvgIterations);
    state.counters["frame_mean_us"] = frames > 0 ? wall / frames * 1e6 : 0.0;
    state.counters["x_real_time"] = wall > 0.0 ? simulated / wall : 0.0;
}
BENCHMARK(BM_HeadlessStage)
    ->ArgNames({"stage", "won"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

TEST_F(FullField, BattleStage) {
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
