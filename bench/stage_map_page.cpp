// What one page of the stage map costs: the map rebuilds its twelve thumbnails, each reading
// its layout file and building a still preview of its stage from the generated tile map, as
// the first page is drawn and as every page turn draws it again behind the shut gate.
//
// BM_StageMapPage: drawMaps() on a map read once, over the build's generated resources at the
// small-phone resolution, headless. Reported as the median of the repetitions.
#include <benchmark/benchmark.h>

#include "HeadlessScreen.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"
#include "scenes/MapLayer.h"

namespace {

// The screen first, so the map goes before the screen's saved data and folder.
struct Fixture {
    fortara::bench::HeadlessScreen screen{"map"};
    engine::RefPtr<fortara::MapLayer> map;

    Fixture() {
        if (screen.ready) {
            map = fortara::MapLayer::openNode(1);
        }
    }
    ~Fixture() {
        map = nullptr;
        engine::AutoreleasePool::current().clear();
    }
};

void BM_StageMapPage(benchmark::State& state) {
    static Fixture fixture;
    if (!fixture.map) {
        state.SkipWithError("no headless GL context or no stage map");
        return;
    }
    for (auto _ : state) {
        fixture.map->drawMaps();
        benchmark::DoNotOptimize(fixture.map->getMapsWidget()->getChildrenCount());
        // The old page goes where the frame's end lets it go.
        engine::AutoreleasePool::current().clear();
    }
}

}  // namespace

BENCHMARK(BM_StageMapPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
