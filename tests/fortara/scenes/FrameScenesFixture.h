// The gate and the start-up scenes over the build's generated assets: the resources folder and
// its "interfaces" and "sounds" folders as search paths (a test may put a folder of its own
// first), the ipadhd sheets with the build's key, a spy audio service and the Java side of a
// full-edition developer build.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/PackedTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fortara/scenes/ScreenFixture.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"

namespace fortara_test {

inline const std::string kResources = FORTARA_GENERATED_RESOURCES;

// Records the effects asked for, in order; everything else does nothing.
class SpyAudio : public fortara::AudioInterface {
public:
    explicit SpyAudio(std::vector<int>& effects) : effects_(effects) {}
    bool isSoundEffectEnabled() const override { return true; }
    void setSoundEffectEnabled(bool) override {}
    std::int32_t playSoundEffect(fortara::SoundEffect effect) override {
        effects_.push_back(static_cast<int>(effect));
        return 1;
    }
    void stopEffect(fortara::SoundEffect) override {}
    void stopEffect(int) override {}
    void stopAllSoundEffects() override {}
    void pauseAllSoundEffects() override {}
    void resumeAllSoundEffects() override {}
    bool isBackgroundMusicEnabled() const override { return true; }
    void setBackgroundMusicEnabled(bool) override {}
    void playBackgroundMusic(fortara::BackgroundMusic, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void pause() override {}
    void resume() override {}
    void preloadEffects(const std::vector<std::string>&) override {}
    void preloadBackgroundMusics(const std::vector<std::string>&) override {}
    void update(float) override {}

private:
    std::vector<int>& effects_;
};

class FrameScenesTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        namespace fs = std::filesystem;
        own_ = fs::temp_directory_path() / ("fortara-frame-scenes-" + std::to_string(::getpid()));
        fs::remove_all(own_);
        fs::create_directories(own_ / "interfaces");
        useSearchPaths(false);
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({"ipadhd"});
        director_->setContentScaleFactor(4.f);
        const std::uint32_t key[] = {static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_0),
                                     static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_1),
                                     static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_2),
                                     static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_3)};
        for (int part = 0; part < 4; ++part) {
            engine::PackedTexture::setKeyPart(part, key[part]);
        }
        javaSide().answer("Utils_getVersionName", "2.7.1");
        javaSide().answer("Utils_getVersionCode", "58");
        fortara::ServiceLocator::registerAudio(std::make_unique<SpyAudio>(effects_));
    }
    void TearDown() override {
        cache()->holdLoaderForTesting(false);
        fortara::ServiceLocator::deregisterAudio();
        fortara::ServiceLocator::deregisterAnalytics();
        fortara::ServiceLocator::deregisterMessage();
        javaSide().answer("Utils_isInstantApp", "false");
        ScreenTest::TearDown();
        // Loads the test left pending are dropped with their completions.
        cache()->waitForQuit();
        cache()->unbindAllImageAsync();
        engine::AnimationCache::getInstance()->removeAnimation("loading_animation");
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        cache()->removeAllTextures();
        engine::PackedTexture::clearKey();
        director_->setContentScaleFactor(1.f);
        engine::FileUtils::getInstance()->resetForTesting();
        std::filesystem::remove_all(own_);
    }

    // The test's own folder first when asked, so its files hide the generated ones.
    void useSearchPaths(bool ownFirst) {
        std::vector<std::string> paths = {kResources, kResources + "interfaces", kResources + "sounds",
                                          kResources + "fonts"};
        if (ownFirst) {
            paths.insert(paths.begin(), own_.string() + "/");
        }
        engine::FileUtils::getInstance()->setSearchPaths(paths);
    }
    // Writes a file under the test's own folder and puts that folder first.
    void writeOwnFile(const std::string& relative, const std::string& text) {
        std::ofstream(own_ / relative) << text;
        useSearchPaths(true);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    static bool loadSheet(const std::string& sheet) {
        return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet + ".plist", sheet + ".pvr.ccz");
    }
    engine::TextureCache* cache() { return director_->getTextureCache(); }
    // One frame, after which every load requested so far has been decoded and waits for the
    // next frame's engine-thread queue.
    void frame() {
        director_->stepFrame(engine::testing::kFrame);
        cache()->waitForLoaderForTesting();
    }

    std::vector<int> effects_;
    std::filesystem::path own_;
};

}  // namespace fortara_test
