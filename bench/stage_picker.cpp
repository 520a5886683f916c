// What opening the developer stage picker costs: its layout, the live preview of the shown
// stage and the page view of 150 stage thumbnails, each reading its layout file and building a
// still preview of its stage from the generated tile map.
//
// BM_StagePicker: StageLayer::scene() over the build's generated resources at the small-phone
// resolution, headless. Reported as the median of the repetitions.
#include <benchmark/benchmark.h>

#include "HeadlessScreen.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "scenes/StageLayer.h"

namespace {

void BM_StagePicker(benchmark::State& state) {
    static fortara::bench::HeadlessScreen screen("picker");
    if (!screen.ready) {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state) {
        engine::RefPtr<engine::Scene> scene(fortara::StageLayer::scene());
        if (!scene) {
            state.SkipWithError("no stage picker");
            return;
        }
        benchmark::DoNotOptimize(scene->getChildrenCount());
        scene = nullptr;
        engine::AutoreleasePool::current().clear();
    }
}

}  // namespace

BENCHMARK(BM_StagePicker)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
