// The screens' ad paths over the full game's ads back-end and the ad networks' Java stand-ins in
// the real JVM, the director on the manual clock: the end-of-stage rule over one battle scene's
// stage ends, the result scene after each, the free revive, the double reward, the banner
// component and the pause panel's native-ad call. AdMob is the only network listed; its ads
// fill at once and stay on screen until the test ends them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "android/jvm/JavaAdControl.h"
#include "android/jvm/JavaTestControl.h"
#include "dialogs/ReviveDialog.h"
#include "engine/ui/Button.h"
#include "fixtures/ads/CleanGuard.h"
#include "fortara/BuildSettings.h"
#include "fortara/scenes/ResultSceneFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "services/BannerAdComponent.h"
#include "qv/core/PlatformBridge.h"
#include "services/ConfigDefaults.h"
#include "services/MultiAdsSDK.h"
#include "services/NullConfig.h"

namespace fortara_test {
namespace {

using android::JavaAdControl;
using android::JavaTestControl;
using fortara::GameLayer;
using fortara::GameMode;
using fortara::ResultLayer;
namespace remote = fortara::config::remote;
namespace saved = fortara::saved;
using Strings = std::vector<std::string>;

std::string adMobId(const char* id) {
    return std::string(fortara::settings::FORTARA_ADMOB_PUBLISHER_PREFIX) + id;
}

const std::string kInterstitialId = adMobId(fortara::settings::FORTARA_ADMOB_INTERSTITIAL_ID);
const std::string kVideoId = adMobId(fortara::settings::FORTARA_ADMOB_REWARDED_ID);

class ScreenAdsJvmTest : public ResultSceneTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr float kStageEnd =
        GameLayer::kResultWaitSeconds + GameLayer::kGateSeconds + GameLayer::kSlideSeconds + 2 * kFrame;

    void SetUp() override {
        ResultSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The ads speak to the Java part in the JVM, not to the seam.
        qv::core::setPlatformBridge(nullptr);
        JavaTestControl::reset();
        qv_test::CleanGuard::settle();
        auto config = std::make_unique<fortara::NullConfig>();
        config_ = config.get();
        fortara::ServiceLocator::registerConfig(std::move(config));
        config_->setDefaultString(remote::kAdsInterstitialPriority, "ADMOB");
        config_->setDefaultString(remote::kAdsVideoPriority, "ADMOB");
        config_->setDefaultLong(remote::kInterstitialRewardedInterval, 4);
        qv::set<saved::LastInterstitialTime>(std::int64_t{0});
    }

    void TearDown() override {
        // The back-end goes while the screens that hold its components are still there.
        fortara::ServiceLocator::deregisterAds();
        settle();
        JavaTestControl::reset();
        qv_test::CleanGuard::settle();
        fortara::ServiceLocator::deregisterConfig();
        qv::core::setPlatformBridge(&javaSide());
        ResultSceneTest::TearDown();
    }

    // The back-end in the locator; AdMob's ads fill at once and stay until ended, or never fill.
    void useAds(bool fill) {
        for (const char* network : {"AdMob", "FacebookAds", "UnityAds", "IronSource"}) {
            JavaAdControl::script(network, JavaAdControl::kAnyAd, R"({"load":"silent","load_seconds":3600})");
        }
        if (fill) {
            JavaAdControl::script("AdMob", JavaAdControl::kAnyAd, R"({"load":"loaded","load_seconds":0,"show":"stays"})");
        }
        fortara::ServiceLocator::registerAds(std::make_unique<fortara::MultiAdsSDK>());
        settle();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            JavaTestControl::awaitUiThread();
        }
    }

    // The AdMob showings started since the last clear: "interstitial" or "video".
    static Strings shown() {
        Strings found;
        for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
            if (entry.what == "call" && entry.answer == "true" && entry.tag.rfind("AdMob", 0) == 0 &&
                entry.tag.find("_show") != std::string::npos) {
                found.push_back(entry.tag.find("Reward") != std::string::npos ? "video" : "interstitial");
            }
        }
        return found;
    }

    // The player closes the showing ad; a video is watched to its end or skipped. The end
    // comes back through the engine's queue and the screen's own next frame.
    void closeInterstitial() {
        JavaAdControl::inject("AdMobInterstitialAd_onClosed_" + kInterstitialId, "");
        settle();
        frames(4);
    }
    void endVideo(bool watched) {
        if (watched) {
            JavaAdControl::inject("AdMobRewardVideoAd_onReward_" + kVideoId, "");
        }
        JavaAdControl::inject("AdMobRewardVideoAd_onClosed_" + kVideoId, "");
        settle();
        frames(4);
    }

    ResultLayer* resultOnTop() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<ResultLayer*>(running->getChildByTag(ResultLayer::kRootTag)) : nullptr;
    }

    // Back from the result scene into the same battle with the stage opened again.
    void replay(GameLayer* battle) {
        battle->getGameWidget()->openLevel(1);
        director_->popScene();
        frames(1);
        run(kSlideSeconds + kGateSeconds + 0.2f);
    }

    fortara::NullConfig* config_ = nullptr;
};

// With k = 4 the stage ends at counter values 0 to 2 show the interstitial and the one at 3 the
// video; the result scene waits for the ad and comes once per stage end. With nothing filling,
// every stage end goes to the result scene at once and the counter stays.
TEST_F(ScreenAdsJvmTest, TheEndOfStageCycle) {
    const struct {
        const char* name;
        bool fill;
        Strings shows;  // per stage end: "interstitial", "video" or "" for none
    } cases[] = {
        {"ads always there", true, {"interstitial", "interstitial", "interstitial", "video", "interstitial"}},
        {"nothing loaded", false, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fortara::ServiceLocator::deregisterAds();
        useAds(c.fill);
        GameLayer* battle = pushRunning(GameMode::Campaign, 1);
        ASSERT_NE(battle, nullptr);
        const std::size_t battleDepth = director_->getSceneStackSize();
        int counter = 0;
        for (size_t end = 0; end < c.shows.size(); ++end) {
            SCOPED_TRACE("stage end " + std::to_string(end));
            if (end > 0) {
                replay(battle);
                ASSERT_EQ(director_->getSceneStackSize(), battleDepth);
            }
            qv::set<saved::LastInterstitialTime>(std::int64_t{0});
            settle();  // the ads asked for after the last showing have filled
            JavaAdControl::clearRecord();
            battle->onPassClicked(nullptr, 0);
            run(kStageEnd);
            settle();
            const std::string& expected = c.shows[end];
            EXPECT_EQ(shown(), expected.empty() ? Strings{} : Strings{expected});
            if (!expected.empty()) {
                ++counter;
                frames(2);
                EXPECT_EQ(resultOnTop(), nullptr) << "the result waits for the ad to close";
                if (expected == "video") {
                    endVideo(end % 2 == 0);
                } else {
                    closeInterstitial();
                }
            }
            ASSERT_NE(resultOnTop(), nullptr);
            run(1.f);
            EXPECT_EQ(director_->getSceneStackSize(), battleDepth + 1) << "exactly one result scene";
            EXPECT_EQ(battle->getAdCounter(), counter);
        }
        director_->popToRootScene();
        frames(2);
    }
}

// The free revive of a lost stage: a watched video continues the stage, a skipped one leaves
// the offer counting down.
TEST_F(ScreenAdsJvmTest, TheFreeRevive) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "skipped");
        fortara::ServiceLocator::deregisterAds();
        useAds(true);
        GameLayer* battle = pushRunning(GameMode::Campaign, 1);
        ASSERT_NE(battle, nullptr);
        battle->onFailClicked(nullptr, 0);
        run(1.f);
        settle();
        auto* offer = findIn<fortara::ReviveDialog>(director_->getRunningScene());
        ASSERT_NE(offer, nullptr);
        JavaAdControl::clearRecord();
        offer->onFreeClicked();
        settle();
        EXPECT_EQ(shown(), Strings{"video"});
        endVideo(watched);
        run(0.5f);
        EXPECT_EQ(findIn<fortara::ReviveDialog>(director_->getRunningScene()) == nullptr, watched);
        EXPECT_EQ(battle->isStageEnding(), !watched);
        if (watched) {
            EXPECT_EQ(battle->getGameWidget()->getLevel()->getState(), fortara::Level::Playing);
        } else {
            EXPECT_FALSE(offer->isCountdownPaused()) << "the countdown goes on";
        }
        director_->popToRootScene();
        frames(2);
    }
}

// The result scene's double reward: a skipped video pays nothing and leaves the button, a
// watched one pays the total once more.
TEST_F(ScreenAdsJvmTest, TheDoubleReward) {
    useAds(true);
    ResultLayer* layer = finish(101, true, {4, 0, 0, 0});
    ASSERT_NE(layer, nullptr);
    runTo(6.f);
    settle();
    const int total = layer->getTotalDollars();
    ASSERT_GT(total, 0);
    auto dollars = [] {
        return fortara::IAPManager::getInstance().getItemBalance(std::string(fortara::GStoreAssets::DollarItemId));
    };
    const int before = dollars();
    const struct {
        bool watched;
        int paid;
        bool buttonAfter;
    } rows[] = {{false, 0, true}, {true, total, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.watched ? "watched" : "skipped");
        settle();
        JavaAdControl::clearRecord();
        layer->onDoubleRewardClicked();
        settle();
        EXPECT_EQ(shown(), Strings{"video"});
        endVideo(r.watched);
        EXPECT_EQ(dollars(), before + r.paid);
        EXPECT_EQ(layer->getDoubleRewardButton()->isVisible(), r.buttonAfter);
    }
}

// The banner component over the back-end's banner place: not shown before the first poll, 3 s
// after attaching, shown at the first poll after the place has loaded; never with the ad-free flag.
TEST_F(ScreenAdsJvmTest, TheBannerComponent) {
    const std::string bannerId = adMobId(fortara::settings::FORTARA_ADMOB_BANNER_ID);
    auto visibleCalls = [&] {
        Strings found;
        for (const android::AdRecordEntry& entry : JavaAdControl::record()) {
            if (entry.what == "call" && entry.tag == "AdMobBannerAd_setVisible_" + bannerId) {
                found.push_back(entry.message);
            }
        }
        return found;
    };
    for (const bool adFree : {false, true}) {
        SCOPED_TRACE(adFree ? "ad-free" : "ads on");
        fortara::ServiceLocator::deregisterAds();
        qv::set<saved::AdFree>(adFree);
        useAds(true);
        JavaAdControl::clearRecord();
        auto* ads = dynamic_cast<fortara::MultiAdsSDK*>(fortara::ServiceLocator::getAds());
        ASSERT_NE(ads, nullptr);
        engine::RefPtr<engine::Node> owner = engine::Node::create();
        base_->addChild(owner.get());
        auto* banner =
            fortara::BannerAdComponent::create(fortara::AdsInterface::AdSpaceId::Banner, engine::Vec2(10, 20));
        owner->addComponent(banner);
        run(2.9f);
        ads->buildPlace(fortara::AdsInterface::AdSpaceId::Banner);
        settle();
        ASSERT_TRUE(ads->hasBannerAd(fortara::AdsInterface::AdSpaceId::Banner));
        EXPECT_EQ(visibleCalls(), Strings{"false"}) << "built hidden; not shown before the first poll";
        run(0.2f);
        settle();
        EXPECT_EQ(visibleCalls(), adFree ? Strings{"false"} : (Strings{"false", "false", "true"}));
        owner->removeComponent(banner);
        settle();
        EXPECT_EQ(visibleCalls().back(), "false") << "hidden when the component goes";
        base_->removeChild(owner.get());
    }
    qv::set<saved::AdFree>(false);
}

// The pause panel hides the native place as its scene leaves; the back-end has no such place,
// so nothing reaches the Java side.
TEST_F(ScreenAdsJvmTest, ThePausePanelsNativeAdCallSendsNothing) {
    useAds(true);
    GameLayer* battle = pushRunning(GameMode::Campaign, 1);
    ASSERT_NE(battle, nullptr);
    settle();
    JavaAdControl::clearRecord();
    const size_t crumbsBefore = crashLines().size();
    director_->pushScene(engine::Scene::create());
    frames(2);
    settle();
    const Strings crumbs = crashLines();
    EXPECT_NE(std::find_if(crumbs.begin() + static_cast<std::ptrdiff_t>(crumbsBefore), crumbs.end(),
                           [](const std::string& line) {
                               return line.find("PauseLayer::onExitTransitionDidStart") != std::string::npos;
                           }),
              crumbs.end())
        << "the panel's scene left";
    EXPECT_EQ(JavaAdControl::record().size(), 0u);
}

}  // namespace
}  // namespace fortara_test
