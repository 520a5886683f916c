// What one level step of 1/60 s costs over the full field (stage 10 on hard: the factory with
// its three turrets, two players, four enemies, eight kamikaze tanks, forty bullets in flight,
// one pickup), kept full for the whole run: between steps, untimed, the field is topped up and
// the director runs the rest of the frame (timers, actions, the bosses' hooks).
// Targets: a median step of at most 16 microseconds in a Release build without sanitizers, and
// at most 4 times its floor.
//
// The floor is the step's own work over flat arrays (FlatField.h), taken from the same field
// just before each step: BM_LevelStep reports the median step, the median floor and the ratio
// of the two ("step_to_floor"), and the allocations the steps made ("allocations_per_step",
// every operator new inside a timed step; the target is none in the steady state).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "FlatField.h"
#include "FullField.h"

namespace fortara::bench {
namespace {

// Counted only while a step is timed; the benchmark runs on one thread.
bool countingAllocations = false;
long allocations = 0;

FullField* field = nullptr;

void BM_LevelStep(benchmark::State& state) {
    if (field == nullptr || !field->openField(false)) {
        state.SkipWithError("the full field cannot be opened");
        return;
    }
    std::vector<double> steps;
    std::vector<double> floors;
    FullField::CountSums sums;
    FlatField flat;
    int events = 0;
    // The library calls this more than once (a short run first to size the real one).
    allocations = 0;
    for (auto _ : state) {
        field->frame();
        field->topUp(false);
        sums.add(field->counts());
        Level* level = field->level();
        flat.copy(*level, field->factory());
        const auto floorStart = Clock::now();
        events += flat.step(kStepSeconds);
        floors.push_back(seconds(Clock::now() - floorStart));
        const auto start = Clock::now();
        countingAllocations = true;
        level->update(kStepSeconds);
        countingAllocations = false;
        const double spent = seconds(Clock::now() - start);
        state.SetIterationTime(spent);
        steps.push_back(spent);
    }
    benchmark::DoNotOptimize(events);
    sums.report(state);
    const double step = median(steps);
    const double floor = median(floors);
    state.counters["step_median_us"] = step * 1e6;
    state.counters["floor_median_us"] = floor * 1e6;
    state.counters["step_to_floor"] = floor > 0.0 ? step / floor : 0.0;
    state.counters["allocations_per_step"] =
        steps.empty() ? 0.0 : static_cast<double>(allocations) / static_cast<double>(steps.size());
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

}  // namespace

TEST_F(FullField, LevelStep) {
    field = this;
    benchmark::RunSpecifiedBenchmarks();
    field = nullptr;
}

}  // namespace fortara::bench

// Every other form of new and delete ends in these: the array and no-throw forms in the plain
// ones, the over-aligned ones (a bullet) in the aligned ones. GCC takes the malloc it inlines
// into a new-expression for a mismatch with the delete that frees it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (fortara::bench::countingAllocations) {
        ++fortara::bench::allocations;
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    if (fortara::bench::countingAllocations) {
        ++fortara::bench::allocations;
    }
    // aligned_alloc takes a whole number of alignments.
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* block = std::aligned_alloc(align, rounded)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
