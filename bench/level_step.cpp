// What one level step of 1/60 s costs over the full field (stage 10 on hard: the factory with
// its three turrets, two players, four enemies, eight kamikaze tanks, forty bullets in flight,
// one pickup), kept full for the whole run: between steps, untimed, the field is topped up and
// the director runs the rest of the frame (timers, actions, the bosses' hooks).
// Target: a median step of at most 50 microseconds in a Release build without sanitizers.
//
// BM_LevelStep reports the median step and, as a floor, the median cost of setting the
// position of the field's nodes once each, and the ratio of the two. BM_SetPositionFloor is the
// floor alone under the library's own timing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "FullField.h"

namespace fortara::bench {
namespace {

FullField* field = nullptr;

// Moves every node a hair and back; only the way there is timed.
double timeSetPositions(const std::vector<engine::Node*>& nodes) {
    std::vector<engine::Vec2> before;
    before.reserve(nodes.size());
    for (engine::Node* node : nodes) {
        before.push_back(node->getPosition());
    }
    const auto start = Clock::now();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->setPosition(before[i] + engine::Vec2(0.25f, 0.f));
    }
    const double spent = seconds(Clock::now() - start);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->setPosition(before[i]);
    }
    return spent;
}

void BM_LevelStep(benchmark::State& state) {
    if (field == nullptr || !field->openField(false)) {
        state.SkipWithError("the full field cannot be opened");
        return;
    }
    std::vector<double> steps;
    std::vector<double> floors;
    std::size_t nodes = 0;
    FullField::CountSums sums;
    for (auto _ : state) {
        field->frame();
        field->topUp(false);
        const std::vector<engine::Node*> listed = field->fieldNodes();
        nodes = listed.size();
        sums.add(field->counts());
        floors.push_back(timeSetPositions(listed));
        Level* level = field->level();
        const auto start = Clock::now();
        level->update(kStepSeconds);
        const double spent = seconds(Clock::now() - start);
        state.SetIterationTime(spent);
        steps.push_back(spent);
    }
    sums.report(state);
    const double step = median(steps);
    const double floor = median(floors);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["step_median_us"] = step * 1e6;
    state.counters["floor_median_us"] = floor * 1e6;
    state.counters["step_to_floor"] = floor > 0.0 ? step / floor : 0.0;
}
// LEVEL_STEP_COUNT=<n> runs exactly n steps from the same seeded field, so that instruction
// counts (valgrind --tool=callgrind) compare between builds; otherwise two seconds of steps.
benchmark::internal::Benchmark* const levelStep = [] {
    auto* bench = benchmark::RegisterBenchmark("BM_LevelStep", BM_LevelStep)
                      ->UseManualTime()
                      ->Unit(benchmark::kMicrosecond);
    const char* count = std::getenv("LEVEL_STEP_COUNT");
    const long steps = count != nullptr ? std::strtol(count, nullptr, 10) : 0;
    return steps > 0 ? bench->Iterations(steps) : bench->MinTime(2.0);
}();

void BM_SetPositionFloor(benchmark::State& state) {
    if (field == nullptr || !field->openField(false)) {
        state.SkipWithError("the full field cannot be opened");
        return;
    }
    field->topUp(false);
    const std::vector<engine::Node*> nodes = field->fieldNodes();
    for (auto _ : state) {
        state.SetIterationTime(timeSetPositions(nodes));
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_SetPositionFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

TEST_F(FullField, LevelStep) {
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
