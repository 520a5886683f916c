// What the screen benchmarks run over: a seam Java side of the full edition, saved data in a
// folder of its own, a headless view at the small-phone resolution, the build's generated
// resources (with the texture key and the background tile's sheet) and English strings.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/EGLView.h"
#include "engine/render/PackedTexture.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "fortara/BuildSettings.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"

namespace fortara::bench {

struct HeadlessScreen {
    std::unique_ptr<qv_test::FakePlatformBridge> bridge;
    std::unique_ptr<fortara::Preferences> store;
    std::filesystem::path folder;
    // False when no headless GL context could be made.
    bool ready = false;

    // NAME tells the saved-data folders of two benchmarks apart.
    explicit HeadlessScreen(const std::string& name) {
        bridge = std::make_unique<qv_test::FakePlatformBridge>();
        bridge->answer("Utils_isInstantApp", "false");
        folder = std::filesystem::temp_directory_path() /
                 ("fortara-bench-" + name + "-" + std::to_string(::getpid()));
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
        // The screens' background tile.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui-sheet.plist", "ui-sheet.pvr.ccz");
        store = std::make_unique<fortara::Preferences>();
        store->initialize();
        fortara::LanguageSwitcher::getInstance().initialize();
        fortara::LanguageSwitcher::getInstance().changeLanguage(fortara::LanguageSwitcher::English);
        ready = true;
    }
    ~HeadlessScreen() {
        engine::AutoreleasePool::current().clear();
        store.reset();
        std::filesystem::remove_all(folder);
    }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;
};

}  // namespace fortara::bench
