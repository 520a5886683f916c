// The AdMob plug-in's own messages against the Java part's stand-in: refused creations give
// null ads that send and register nothing, the view payloads, the test-device messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qv/admob/BannerAd.h"
#include "qv/admob/NativeAd.h"
#include "qv/ads/NullAdView.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/MessageBridge.h"
#include "qv/admob/jvm/AdMobJvmFixture.h"

namespace {

using android::JavaAdControl;
using android::JavaTestControl;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class AdMobBridgeJvmTest : public qv_test::AdMobJvmFixture {};

// Looks in the process-wide message bridge for "prefix_event_U" and stops at the first hit. The id
// is fixed, so handlers of ads with ids such as "R" or "N" are not found.
bool anyHandler(const char* prefix, const std::vector<const char*>& events) {
    for (const char* event : events) {
        if (qv::core::MessageBridge::getInstance().findHandler(std::string(prefix) + "_" + event + "_U")) {
            return true;
        }
    }
    return false;
}

TEST_F(AdMobBridgeJvmTest, ARefusedCreationGivesANullAdThatNeverLoadsOrShows) {
    struct Case {
        const char* kind;
        const char* refusal;  // the creation's answer, or nullptr: the stand-in's scripted refusal
    };
    // Only the exact text "true" counts as acceptance: other case or a trailing space is a
    // refusal.
    const Case cases[] = {
        {"interstitial", nullptr}, {"interstitial", "TRUE"}, {"interstitial", "true "},
        {"interstitial", ""},      {"rewarded", nullptr},    {"rewarded", "false"},
        {"rewarded", "TRUE"},      {"rewarded", "true "},
    };
    for (const Case& c : cases) {
        const bool interstitial = std::string(c.kind) == "interstitial";
        SCOPED_TRACE(std::string(c.kind) + " answered " + (c.refusal ? "\"" + std::string(c.refusal) + "\"" : "by script"));
        // Drops the record and the fixed answer of the case before, which would otherwise leak
        // into this one.
        JavaTestControl::reset();
        JavaAdControl::script(kNetwork, "U", R"({"create":"refuse","load_seconds":0})");
        const char* createTag = interstitial ? "AdMob_createInterstitialAd" : "AdMob_createRewardVideoAd";
        if (c.refusal != nullptr) {
            JavaTestControl::answer(createTag, c.refusal);
        }
        // All three start at the opposite of what is expected, so the checks fail if the work
        // below does not set them.
        bool isNull = false;
        bool loaded = true;
        bool shown = true;
        // Capturing by reference is sound because onUi returns only after the work has run.
        onUi([&] {
            if (interstitial) {
                auto ad = plugin_->createInterstitialAd("U");
                isNull = dynamic_cast<qv::ads::NullInterstitialAd*>(ad.get()) != nullptr;
                ad->load();
                loaded = ad->isLoaded();
                shown = ad->show();
            } else {
                auto ad = plugin_->createRewardedVideo("U");
                isNull = dynamic_cast<qv::ads::NullRewardedVideo*>(ad.get()) != nullptr;
                ad->load();
                loaded = ad->isLoaded();
                shown = ad->show();
            }
            EXPECT_FALSE(anyHandler(interstitial ? "AdMobInterstitialAd" : "AdMobRewardVideoAd",
                                    {"onLoaded", "onFailedToLoad", "onFailedToShow", "onClosed", "onClicked",
                                     "onReward"}));
        });
        // Lets events that are due run first, so that a message sent by mistake would still get
        // into the trace.
        settle();
        EXPECT_TRUE(isNull);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(shown);
        const std::vector<std::string> expected =
            c.refusal ? std::vector<std::string>{} : std::vector<std::string>{std::string(createTag) + " U -> false"};
        EXPECT_EQ(trace(), expected) << "nothing is sent for a null ad";
        EXPECT_EQ(JavaAdControl::state(kNetwork, c.kind, "U"), "");
    }
}

TEST_F(AdMobBridgeJvmTest, AnAcceptedCreationMirrorsTheJavaSideAdUntilItIsReleased) {
    onUi([&] {
        // Both ads are locals of this lambda, so they are released on the UI thread before onUi
        // returns. The checks after it see the state after release.
        auto interstitial = plugin_->createInterstitialAd("U");
        auto rewarded = plugin_->createRewardedVideo("R");
        EXPECT_FALSE(dynamic_cast<qv::ads::NullInterstitialAd*>(interstitial.get()));
        EXPECT_FALSE(dynamic_cast<qv::ads::NullRewardedVideo*>(rewarded.get()));
        EXPECT_TRUE(anyHandler("AdMobInterstitialAd", {"onLoaded"}));
        // Creation has already made the inner Java-side ad, while nothing has been loaded or shown
        // yet.
        EXPECT_EQ(JavaAdControl::state(kNetwork, "interstitial", "U"),
                  R"({"inner":true,"loaded":false,"loading":false,"on_screen":false})");
        EXPECT_EQ(JavaAdControl::state(kNetwork, "rewarded", "R"),
                  R"({"inner":true,"loaded":false,"loading":false,"on_screen":false})");
    });
    EXPECT_EQ(JavaAdControl::state(kNetwork, "interstitial", "U"), "");
    EXPECT_EQ(JavaAdControl::state(kNetwork, "rewarded", "R"), "");
    EXPECT_FALSE(anyHandler("AdMobInterstitialAd", {"onLoaded", "onFailedToLoad", "onFailedToShow", "onClosed",
                                                    "onClicked"}));
}

TEST_F(AdMobBridgeJvmTest, ViewPayloadsAreCompactWithTheirKeysInOrder) {
    struct Case {
        const char* script;  // of both views
        bool views;          // the answer is a network view, else a null view
        std::vector<std::string> trace;
    };
    // Keys are expected in alphabetical order whatever order the caller used: the test passes
    // "headline" before "body", and the payload has "body" first. The ad_size of 2 is what
    // SmartBanner is sent as.
    const std::string banner = R"(AdMob_createBannerAd {"ad_id":"U","ad_size":2})";
    const std::string native =
        R"(AdMob_createNativeAd {"ad_id":"N","identifiers":{"body":"body_view","headline":"title_view"},)"
        R"("layout_name":"native_layout"})";
    // An accepted view sends a create and later a destroy message; a refused one sends only the
    // create, since a null view has nothing to release.
    const Case cases[] = {
        {"{}", true,
         {banner + " -> true", native + " -> true", "AdMob_destroyBannerAd U -> true",
          "AdMob_destroyNativeAd N -> true"}},
        {R"({"create":"refuse"})", false, {banner + " -> false", native + " -> false"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        JavaTestControl::reset();
        JavaAdControl::script(kNetwork, JavaAdControl::kAnyAd, c.script);
        onUi([&] {
            auto view = plugin_->createBannerAd("U", qv::admob::BannerAdSize::SmartBanner);
            auto nativeView = plugin_->createNativeAd("N", "native_layout",
                                                      {{"headline", "title_view"}, {"body", "body_view"}});
            // Checks both ways: the view is of the network class or of the null class, according
            // to the script, and never both.
            EXPECT_EQ(dynamic_cast<qv::admob::BannerAd*>(view.get()) != nullptr, c.views);
            EXPECT_EQ(dynamic_cast<qv::admob::NativeAd*>(nativeView.get()) != nullptr, c.views);
            EXPECT_EQ(dynamic_cast<qv::ads::NullAdView*>(view.get()) != nullptr, !c.views);
            EXPECT_EQ(dynamic_cast<qv::ads::NullAdView*>(nativeView.get()) != nullptr, !c.views);
            // Released by hand to fix the order in the trace, banner first. Left to the end of the
            // scope, the locals would go in reverse order and the native view would be first.
            view.reset();
            nativeView.reset();
        });
        EXPECT_EQ(trace(), c.trace);
    }
}

TEST_F(AdMobBridgeJvmTest, TestDevicesAndTheApplicationIdArePassedOn) {
    std::string hash;
    onUi([&] {
        plugin_->initialize("ca-app-pub-0000000000000000~0000000000");
        hash = plugin_->getEmulatorTestDeviceHash();
        plugin_->addTestDevice("B0A5");
        // Feeds the answer back in, to show that the hash can be used as a test device just as it
        // was received.
        plugin_->addTestDevice(hash);
    });
    // Stops here on a wrong hash, as the expected trace below is built from it.
    ASSERT_EQ(hash.size(), 32u) << "the stand-in's hash: 32 hexadecimal digits";
    // Entries without " -> " are calls whose recorded answer was empty, which shortForm leaves
    // out.
    EXPECT_EQ(trace(), (std::vector<std::string>{"AdMob_initialize ca-app-pub-0000000000000000~0000000000",
                                                 "AdMob_getEmulatorTestDeviceHash -> " + hash,
                                                 "AdMob_addTestDevice B0A5", "AdMob_addTestDevice " + hash}));
}

}  // namespace
