// The build's generated sheets read through the engine: the resources folder as the only
// search path, one resolution folder and its content scale, and the build's texture key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/PackedTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/engine/EngineFixture.h"
#include "fortara/BuildSettings.h"

namespace fortara::testing {

inline const std::string kResources = FORTARA_GENERATED_RESOURCES;

inline engine::PackedTexture::Key buildKey() {
    return {static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_0),
            static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_1),
            static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_2),
            static_cast<std::uint32_t>(settings::FORTARA_TEXTURE_KEY_3)};
}

// The loading scene's packed sheets, then the one the launch loads.
inline const std::vector<std::string>& allSheets() {
    static const std::vector<std::string> sheets = {
        "bonus-sheet",  "button-sheet",  "common-sheet", "explosion-sheet",        "flash-sheet",
        "iap-sheet",    "joystick-sheet", "loading-sheet", "tank-0-sheet",         "tank-1-sheet",
        "tank-2-sheet", "dialog-sheet",  "terrain-sheet", "boss-sheet",           "boss-marine-anim-sheet",
        "bullet-sheet", "shop-sheet",    "rank-sheet",   "ui-sheet",             "help-sheet"};
    return sheets;
}

struct ResolutionFolder {
    const char* folder;
    float scale;
};
inline constexpr ResolutionFolder kResolutionFolders[] = {{"iphone", 1.f}, {"iphonehd", 2.f}, {"ipadhd", 4.f}};

class SheetsTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({kResources});
        useResolution(kResolutionFolders[2]);
        // The launch hands the parts over in the order 0 to 3.
        const engine::PackedTexture::Key key = buildKey();
        for (int part = 0; part < 4; ++part) {
            engine::PackedTexture::setKeyPart(part, key[static_cast<std::size_t>(part)]);
        }
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        director_->getTextureCache()->removeAllTextures();
        engine::PackedTexture::clearKey();
        director_->setContentScaleFactor(1.f);
        engine::FileUtils::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }

    void useResolution(const ResolutionFolder& resolution) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        director_->getTextureCache()->removeAllTextures();
        director_->setContentScaleFactor(resolution.scale);
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({resolution.folder});
    }

    // As the launch and the loading scene load a sheet.
    static bool loadSheet(const std::string& sheet) {
        return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet + ".plist", sheet + ".pvr.ccz");
    }
};

}  // namespace fortara::testing
