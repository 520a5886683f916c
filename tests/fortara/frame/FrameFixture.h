// The saved data of one launch (see PreferencesFixture) with the build's resources folder as the
// resource root, "fonts" and "configs" on the search paths, and an application object whose
// device language a test sets.
#pragma once

#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "fortara/managers/PreferencesFixture.h"
#include "managers/LanguageSwitcher.h"

namespace fortara_test {

class TestApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class FrameTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        previousRoot_ = files->getDefaultResourceRootPath();
        files->setDefaultResourceRootPath(FORTARA_TEST_RESOURCES);
        files->setSearchPaths({"fonts", "configs"});
        application_.setCurrentLanguageCode("en");
        launch();
        frame();  // what the launch changed is in the file, so a test may leave its own
    }
    void TearDown() override {
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({});
        files->setDefaultResourceRootPath(previousRoot_);
        files->purgeCachedEntries();
        PreferencesTest::TearDown();
    }

    // The game's switcher with its tables, on English, as the launch leaves it.
    fortara::LanguageSwitcher& gameSwitcher() {
        auto& switcher = fortara::LanguageSwitcher::getInstance();
        switcher.initialize();
        switcher.changeLanguage(fortara::LanguageSwitcher::English);
        return switcher;
    }

    TestApplication application_;
    std::string previousRoot_;
};

}  // namespace fortara_test

#include <cstdint>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace fortara_test {

// A 4 x 4 white picture registered in the sprite-frame cache under `name`.
inline engine::SpriteFrame* cacheFrame(const std::string& name) {
    constexpr int kSide = 4;
    std::vector<std::uint8_t> pixels(kSide * kSide * 4, 255);
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    image->initWithPixels(std::move(pixels), kSide, kSide, engine::PixelFormat::RGBA8888, false);
    engine::RefPtr<engine::Texture2D> texture(engine::Texture2D::create());
    texture->initWithImage(image.get());
    engine::SpriteFrame* frame =
        engine::SpriteFrame::createWithTexture(texture.get(), engine::Rect(0, 0, kSide, kSide));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    return frame;
}

}  // namespace fortara_test
