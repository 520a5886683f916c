// The AdMob plug-in behind a seam bridge: a bridge that fails, a second ad for one id, an
// event whose callback throws and a payload the writer refuses.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qv/admob/Bridge.h"
#include "qv/ads/NullAdView.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/Logger.h"
#include "fixtures/qv/FakePlatformBridge.h"

namespace {

// Answers "true" to the listed tags; every other call fails as a missing Java method does.
class FailingBridge : public qv_test::FakePlatformBridge {
public:
    // With an empty set every call fails, creations included.
    explicit FailingBridge(std::set<std::string> accepted) : accepted_(std::move(accepted)) {}

    std::string call(const std::string& tag, const std::string& message) override {
        // The base class runs first, and its answer is dropped, so that the message is recorded
        // even when the call goes on to throw. The tests rely on this when they look for a refused
        // destroy message in sent().
        FakePlatformBridge::call(tag, message);
        if (accepted_.count(tag) > 0) {
            return "true";
        }
        throw std::runtime_error("Method not found!");
    }

private:
    std::set<std::string> accepted_;
};

TEST(AdMobBridgeSeamTest, AFailingBridgeGivesNullAdsAndFalseAnswersWithoutThrowing) {
    qv::core::Logger logger = qv::core::Logger::nullLogger();
    {
        FailingBridge bridge({});
        qv::admob::Bridge plugin(bridge, logger);
        EXPECT_NO_THROW(plugin.initialize("app"));
        EXPECT_EQ(plugin.getEmulatorTestDeviceHash(), "");
        // The casts only test the type: a null result would mean that the factory returned some
        // other class. Each temporary ad lives until the end of its statement.
        EXPECT_TRUE(dynamic_cast<qv::ads::NullInterstitialAd*>(plugin.createInterstitialAd("U").get()));
        EXPECT_TRUE(dynamic_cast<qv::ads::NullRewardedVideo*>(plugin.createRewardedVideo("U").get()));
        EXPECT_TRUE(dynamic_cast<qv::ads::NullAdView*>(plugin.createBannerAd("U", qv::admob::BannerAdSize::SmartBanner).get()));
    }
    {
        // Created, and then the Java side is gone.
        FailingBridge bridge({"AdMob_createInterstitialAd", "AdMob_createRewardVideoAd"});
        // Only the two create tags are accepted, so the factories return real ads while every
        // later message of those ads throws inside the bridge. The ads have to turn this into
        // false answers.
        qv::admob::Bridge plugin(bridge, logger);
        auto interstitial = plugin.createInterstitialAd("U");
        auto rewarded = plugin.createRewardedVideo("U");
        EXPECT_FALSE(dynamic_cast<qv::ads::NullInterstitialAd*>(interstitial.get()));
        EXPECT_NO_THROW(interstitial->load());
        EXPECT_FALSE(interstitial->isLoaded());
        EXPECT_FALSE(interstitial->show());
        EXPECT_NO_THROW(rewarded->load());
        EXPECT_FALSE(rewarded->show());
        // Destructors are noexcept by default, so an exception that left the ad's destructor would
        // end the process. The failure of the destroy call has to be caught before that.
        EXPECT_NO_THROW(interstitial.reset());
        EXPECT_NO_THROW(rewarded.reset());
        // The destroy message was attempted exactly once although the bridge threw on it.
        EXPECT_EQ(bridge.sent("AdMob_destroyInterstitialAd"), std::vector<std::string>{"U"});
    }
    {
        // A view made, and then the Java side is gone: not loaded, at (0, 0), nothing thrown.
        FailingBridge bridge({"AdMob_createBannerAd", "AdMob_createNativeAd"});
        qv::admob::Bridge plugin(bridge, logger);
        std::vector<std::shared_ptr<qv::ads::IAdView>> views = {
            plugin.createBannerAd("U", qv::admob::BannerAdSize::SmartBanner), plugin.createNativeAd("U", "layout", {})};
        // Iterates by reference and keeps no copies, so the vector stays the only owner and
        // clear() below really destroys both views.
        for (const auto& view : views) {
            EXPECT_FALSE(dynamic_cast<qv::ads::NullAdView*>(view.get()));
            EXPECT_NO_THROW(view->load());
            EXPECT_FALSE(view->isLoaded());
            EXPECT_EQ(view->getPosition(), std::make_pair(0, 0));
            EXPECT_EQ(view->getSize(), std::make_pair(0, 0));
            EXPECT_NO_THROW(view->setAnchor(0.5F, 0.5F));
            EXPECT_NO_THROW(view->setSize(10, 10));
            EXPECT_NO_THROW(view->setVisible(true));
        }
        EXPECT_NO_THROW(views.clear());
        EXPECT_EQ(bridge.sent("AdMob_destroyBannerAd"), std::vector<std::string>{"U"});
        EXPECT_EQ(bridge.sent("AdMob_destroyNativeAd"), std::vector<std::string>{"U"});
    }
}

TEST(AdMobBridgeSeamTest, ASecondAdForOneIdGetsNoEventsAndLeavesTheFirstOnesHandlers) {
    qv_test::FakePlatformBridge bridge;
    bridge.answer("AdMob_createInterstitialAd", "true");
    qv::core::Logger logger = qv::core::Logger::nullLogger();
    qv::admob::Bridge plugin(bridge, logger);
    int firstClicks = 0;
    int secondClicks = 0;
    auto first = plugin.createInterstitialAd("U");
    first->setOnClickedCallback([&] { ++firstClicks; });
    {
        // The inner scope ends the second ad's life before the second click. Handlers are named by
        // ad id, so if its destructor removed them, the first ad would stop hearing its events.
        auto second = plugin.createInterstitialAd("U");
        second->setOnClickedCallback([&] { ++secondClicks; });
        bridge.callCpp("AdMobInterstitialAd_onClicked_U", "");
    }
    bridge.callCpp("AdMobInterstitialAd_onClicked_U", "");
    // One click came while both ads lived and one after the second was gone: both went to the
    // first ad, giving 2 and 0.
    EXPECT_EQ(firstClicks, 2);
    EXPECT_EQ(secondClicks, 0);
    for (const char* event : {"onLoaded", "onFailedToLoad", "onFailedToShow", "onClosed", "onClicked"}) {
        EXPECT_TRUE(bridge.hasHandler(std::string("AdMobInterstitialAd_") + event + "_U")) << event;
    }
    // The first ad owns the handlers, so only its release takes them away.
    first.reset();
    EXPECT_FALSE(bridge.hasHandler("AdMobInterstitialAd_onClicked_U"));
}

TEST(AdMobBridgeSeamTest, ACallbackThatThrowsStaysInsideTheEventHandler) {
    qv_test::FakePlatformBridge bridge;
    bridge.answer("AdMob_createInterstitialAd", "true");
    qv::core::Logger logger = qv::core::Logger::nullLogger();
    qv::admob::Bridge plugin(bridge, logger);
    auto ad = plugin.createInterstitialAd("U");
    ad->setOnClickedCallback([] { throw std::runtime_error("game fault"); });
    // The starting value shows whether the assignment below took place: it would remain if callCpp
    // threw.
    std::string answer = "unset";
    EXPECT_NO_THROW(answer = bridge.callCpp("AdMobInterstitialAd_onClicked_U", ""));
    EXPECT_EQ(answer, "");
}

// The game may drop its last hold on a view from inside the view's own callback.
TEST(AdMobBridgeSeamTest, AViewReleasedByItsOwnCallbackIsDestroyedWhole) {
    for (const char* prefix : {"AdMobBannerAd", "AdMobNativeAd"}) {
        for (const char* event : {"onLoaded", "onFailedToLoad", "onClicked"}) {
            SCOPED_TRACE(std::string(prefix) + " " + event);
            // Each of the six pairs of view kind and event gets a new bridge and plug-in, because
            // the view is gone after a single event.
            qv_test::FakePlatformBridge bridge;
            bridge.answer("AdMob_createBannerAd", "true");
            bridge.answer("AdMob_createNativeAd", "true");
            qv::core::Logger logger = qv::core::Logger::nullLogger();
            qv::admob::Bridge plugin(bridge, logger);
            std::shared_ptr<qv::ads::IAdView> view = std::string(prefix) == "AdMobBannerAd"
                                                         ? plugin.createBannerAd("U", qv::admob::BannerAdSize::SmartBanner)
                                                         : plugin.createNativeAd("U", "layout", {});
            view->load();
            // The callbacks capture the variable by reference; a captured copy of the pointer
            // would keep the view alive. reset() therefore drops the last hold while the view's
            // own handler is still running, and the handler must not touch a destroyed view
            // afterwards. Loaded and failed events both end in the load callback, clicks in the
            // other one.
            view->setLoadCallback([&view](bool) { view.reset(); });
            view->setOnClickedCallback([&view] { view.reset(); });
            EXPECT_EQ(bridge.callCpp(std::string(prefix) + "_" + event + "_U", "No fill"), "");
            EXPECT_FALSE(view);
            // The destructor also removed the handler it was called from.
            EXPECT_FALSE(bridge.hasHandler(std::string(prefix) + "_" + event + "_U"));
        }
    }
}

TEST(AdMobBridgeSeamTest, APayloadTheWriterRefusesIsNotSent) {
    qv_test::FakePlatformBridge bridge;
    bridge.answer("AdMob_createBannerAd", "true");
    bridge.answer("AdMob_createNativeAd", "true");
    qv::core::Logger logger = qv::core::Logger::nullLogger();
    qv::admob::Bridge plugin(bridge, logger);
    // Neither byte can occur in valid UTF-8 text.
    const std::string broken = "\xff\xfe";
    EXPECT_TRUE(dynamic_cast<qv::ads::NullAdView*>(
        plugin.createBannerAd(broken, qv::admob::BannerAdSize::SmartBanner).get()));
    // Here the id is fine and the bad text sits deeper, in a value of the identifier map; it must
    // stop the whole message all the same.
    EXPECT_TRUE(dynamic_cast<qv::ads::NullAdView*>(plugin.createNativeAd("N", "layout", {{"body", broken}}).get()));
    // The bridge would have answered "true" to both creations, so the null views come from the
    // refused payload. Without a Java-side view there is nothing to destroy either.
    EXPECT_TRUE(bridge.sent("AdMob_createBannerAd").empty());
    EXPECT_TRUE(bridge.sent("AdMob_createNativeAd").empty());
    EXPECT_TRUE(bridge.sent("AdMob_destroyBannerAd").empty());
}

}  // namespace
