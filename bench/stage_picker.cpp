// What opening the developer stage picker costs: its layout, the live preview of the shown
// stage and the page view of 150 stage thumbnails, each reading its layout file and building a
// still preview of its stage from the generated tile map.
//
// BM_StagePicker: StageLayer::scene() over the build's generated resources at the small-phone
// resolution, headless. Reported as the median of the repetitions.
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
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "fortara/BuildSettings.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"
#include "scenes/StageLayer.h"

namespace {

struct Fixture {
    std::unique_ptr<qv_test::FakePlatformBridge> bridge;
    std::unique_ptr<fortara::Preferences> store;
    bool ready = false;
    std::filesystem::path folder;

    Fixture() {
        bridge = std::make_unique<qv_test::FakePlatformBridge>();
        bridge->answer("Utils_isInstantApp", "false");
        folder = std::filesystem::temp_directory_path() / ("fortara-bench-picker-" + std::to_string(::getpid()));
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
        // The background tile.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui-sheet.plist", "ui-sheet.pvr.ccz");
        store = std::make_unique<fortara::Preferences>();
        store->initialize();
        fortara::LanguageSwitcher::getInstance().initialize();
        fortara::LanguageSwitcher::getInstance().changeLanguage(fortara::LanguageSwitcher::English);
        ready = true;
    }
    ~Fixture() {
        engine::AutoreleasePool::current().clear();
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_StagePicker(benchmark::State& state) {
    static Fixture fixture;
    if (!fixture.ready) {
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
