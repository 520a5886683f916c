// The main menu's status row over the menu fixture: the wallet and saved data in the test's
// folder, the social session logged out unless a test says otherwise, and the profile-picture
// endpoint answered by a loopback HTTP server of the test's own. Helpers set balances, stars
// and the rank, and count the status redraws by their crash-log breadcrumbs.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "constants/Achievements.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/network/LoopbackHttpServer.h"
#include "fortara/scenes/MenuFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/SavedTables.h"

namespace fortara_test {

class MenuStatusTest : public MenuTest {
protected:
    static inline const std::string kCoins{fortara::GStoreAssets::CoinCurrencyItemId};
    static inline const std::string kDollars{fortara::GStoreAssets::DollarItemId};

    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
        server_ = std::make_unique<engine::testing::LoopbackHttpServer>();
        // The picture addresses the game builds from its setting reach this test's server.
        engine::network::HttpClient::getInstance()->setOriginForTesting(fortara::settings::FORTARA_PICTURE_BASE_URL,
                                                                        server_->url(""));
        fortara::DataManager::getInstance().getMyInfo()->id = "42";
    }

    void TearDown() override {
        menuScene_ = nullptr;
        frames(2);
        // No transfer of this test may answer into the next one.
        server_.reset();
        waitForTransfers();
        frames(3);
        engine::network::HttpClient::getInstance()->setOriginForTesting("", "");
        fortara::DataManager::getInstance().getMyInfo()->id.clear();
        MenuTest::TearDown();
    }

    static void setBalance(const std::string& item, std::int32_t amount) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.takeItemBalance(item, wallet.getItemBalance(item));
        wallet.giveItemBalance(item, amount);
    }

    // The collect-stars achievement's progress, written as the battle writes it (item 35).
    static void setStars(std::int64_t stars) {
        nlohmann::json table = fortara::Preferences::getInstance().getDataAchievements();
        table[3][std::string(fortara::KeyProcessPresent)] = stars;
        qv::set<fortara::saved::Achievements>(fortara::SavedTables::store(table));
    }

    static void setRank(std::int64_t rank) { qv::set<fortara::saved::MilitaryRank>(rank); }

    static const std::string& picturePath() {
        static const std::string path = "/42/picture?type=square";
        return path;
    }
    std::string pictureUrl() const {
        return std::string(fortara::settings::FORTARA_PICTURE_BASE_URL) + picturePath();
    }

    // A w x h opaque picture as PNG bytes.
    static std::string pngPicture(int w, int h) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0xff);
        engine::RefPtr<engine::Image> image(new engine::Image());
        image->release();
        image->initWithPixels(pixels, w, h, engine::PixelFormat::RGBA8888, false);
        const std::vector<std::uint8_t> bytes = image->encodePng(false);
        return std::string(bytes.begin(), bytes.end());
    }

    static void waitForTransfers() {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (engine::network::HttpClient::getInstance()->getActiveTransferCount() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // Every transfer done and its answer handed over.
    void settle() {
        waitForTransfers();
        frames(3);
    }

    // How many times the menu's operation has written its breadcrumb so far.
    static std::size_t ran(const std::string& operation) {
        const std::string line = "void fortara::MenuLayer::" + operation + "()";
        std::size_t count = 0;
        for (const std::string& sent : javaSide().sent(kCrashLogTag)) {
            count += sent.find(line) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    static bool shows(engine::Sprite* sprite, const std::string& frameName) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    }

    std::unique_ptr<engine::testing::LoopbackHttpServer> server_;
};

}  // namespace fortara_test
