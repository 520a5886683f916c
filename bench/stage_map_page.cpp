// What one page of the stage map costs: the map rebuilds its twelve thumbnails, each reading
// its layout file and building a still preview of its stage from the generated tile map, as
// the first page is drawn and as every page turn draws it again behind the shut gate.
//
// BM_StageMapPage: drawMaps() on a map read once, over the build's generated resources at the
// small-phone resolution, headless. Reported as the median of the repetitions.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/EGLView.h"
#include "engine/render/PackedTexture.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Widget.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "fortara/BuildSettings.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"
#include "scenes/MapLayer.h"

namespace {

struct Fixture {
    std::unique_ptr<qv_test::FakePlatformBridge> bridge;
    std::unique_ptr<fortara::Preferences> store;
    engine::RefPtr<fortara::MapLayer> map;
    std::filesystem::path folder;

    Fixture() {
        bridge = std::make_unique<qv_test::FakePlatformBridge>();
        bridge->answer("Utils_isInstantApp", "false");
        folder = std::filesystem::temp_directory_path() / ("fortara-bench-map-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(folder.string() + "/");
        engine::EGLView* view = engine::EGLView::createWithFrameSize("bench", engine::Size(480, 320));
        if (!view) {
            return;
        }
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::FIXED_HEIGHT);
        files->setDefaultResourceRootPath(FORTARA_GENERATED_RESOURCES);
        files->setSearchPaths({"fonts", "configs", "map", "interfaces"});
        files->setSearchResolutionsOrder({"iphone"});
        namespace s = fortara::settings;
        const std::uint32_t key[] = {static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_0),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_1),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_2),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_3)};
        for (int part = 0; part < 4; ++part) {
            engine::PackedTexture::setKeyPart(part, key[part]);
        }
        // The map's background tile.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui-sheet.plist", "ui-sheet.pvr.ccz");
        store = std::make_unique<fortara::Preferences>();
        store->initialize();
        fortara::LanguageSwitcher::getInstance().initialize();
        fortara::LanguageSwitcher::getInstance().changeLanguage(fortara::LanguageSwitcher::English);
        map = fortara::MapLayer::openNode(1);
    }
    ~Fixture() {
        map = nullptr;
        engine::AutoreleasePool::current().clear();
        store.reset();
        std::filesystem::remove_all(folder);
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
