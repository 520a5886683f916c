// The saved data of one launch in a folder of the test's own, on the manual clock, with the
// build's resources: the crate layout, the string tables and the shop sheet.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/PackedTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fortara/BuildSettings.h"
#include "fortara/frame/FrameFixture.h"
#include "managers/Preferences.h"

namespace fortara_test {

// 2023-11-14: a day whose epoch seconds fit 32 bits, as the saved records of today do.
constexpr std::int64_t kToday = 1'700'000'000;

class CrateTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gameSwitcher();
        setNow(kToday);
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({"iphone"});
        const engine::PackedTexture::Key key = {static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_0),
                                                static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_1),
                                                static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_2),
                                                static_cast<std::uint32_t>(fortara::settings::FORTARA_TEXTURE_KEY_3)};
        for (int part = 0; part < 4; ++part) {
            engine::PackedTexture::setKeyPart(part, key[static_cast<std::size_t>(part)]);
        }
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        director_->getTextureCache()->removeAllTextures();
        engine::PackedTexture::clearKey();
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({});
        FrameTest::TearDown();
    }

    void setNow(std::int64_t seconds) { clock_.setWallClockMicros(seconds * 1'000'000 + 250'000); }

    // The three items as they are stored.
    struct Items {
        std::string crates, keys, slots;
        bool operator==(const Items& o) const { return crates == o.crates && keys == o.keys && slots == o.slots; }
    };
    static Items items() {
        using namespace fortara::saved;
        return {qv::get<Crates>(), qv::get<CrateKeys>(), qv::get<CrateSlots>()};
    }
    static void store(const Items& i) {
        using namespace fortara::saved;
        qv::set<Crates>(i.crates);
        qv::set<CrateKeys>(i.keys);
        qv::set<CrateSlots>(i.slots);
    }
};

}  // namespace fortara_test
