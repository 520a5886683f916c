/*
 * Exercises a back-end that has no ads, calling it through the AdsInterface reference as a screen
 * would. Load requests must leave each place empty, and a full-screen show must answer its
 * callback inside the call, so no frames or waits are needed here. Another test hands over empty
 * callbacks and reads the captured log for the complaint. The last one walks the builder's type
 * values and uses dynamic_cast to tell the null back-end from no back-end.
 */
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "services/AdsBuilder.h"
#include "services/NullAds.h"

namespace {

using fortara::AdsBuilder;
using fortara::AdsInterface;
using fortara::NullAds;
using Place = AdsInterface::AdSpaceId;

const Place kPlaces[] = {Place::Banner,
                         Place::Interstitial,
                         Place::EndGameInterstitial,
                         Place::DoubleRewardVideo,
                         Place::InGameVideo,
                         Place::FreeRewardVideo,
                         Place::Native};

TEST(NullAdsTest, EveryPlaceIsEmptyAndEveryShowCallsBackAtOnce) {
    NullAds nullAds;
    AdsInterface& ads = nullAds;
    for (const Place place : kPlaces) {
        const int id = static_cast<int>(place);
        // The loads and shows come before the checks, so emptiness is proved after requests and
        // not just for a fresh object.
        ads.loadBannerAd(place);
        ads.loadInterstitialAd(place);
        ads.loadRewardedVideoAd(place);
        ads.loadNativeAd(place);
        ads.showBannerAd(place, {10, 20});
        ads.showNativeAd(place, {10, 20}, {300, 250});
        EXPECT_FALSE(ads.hasBannerAd(place)) << id;
        EXPECT_FALSE(ads.hasInterstitialAd(place)) << id;
        EXPECT_FALSE(ads.hasRewardedVideoAd(place)) << id;
        EXPECT_FALSE(ads.hasNativeAd(place)) << id;
        EXPECT_EQ(ads.getBannerAdSize(place), engine::Size(0, 0)) << id;
        ads.hideBannerAd(place);
        ads.hideNativeAd(place);

        const auto caller = std::this_thread::get_id();
        // The lambda captures loop locals by reference, which holds only because it runs inside
        // the call. A deferred callback would leave the count at 0, a doubled one would make it 2.
        int closed = 0;
        ads.showInterstitialAd(place, [&] {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            ++closed;
        });
        EXPECT_EQ(closed, 1) << id << ": once, before the show returned";

        std::vector<bool> rewards;
        ads.showRewardedVideoAd(place, [&](bool earned) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            rewards.push_back(earned);
        });
        // Comparing the whole vector checks count and value together: a second call would give two
        // entries, a granted reward would give true.
        EXPECT_EQ(rewards, std::vector<bool>{false}) << id << ": once, unearned, before the show returned";
    }
}

TEST(NullAdsTest, AnEmptyCallbackIsRefusedWithAnAssertionLine) {
    NullAds ads;
    android::ScopedLogCapture capture(false);
    EXPECT_NO_THROW(ads.showInterstitialAd(Place::EndGameInterstitial, AdsInterface::InterstitialCallback()));
    EXPECT_NO_THROW(ads.showRewardedVideoAd(Place::FreeRewardVideo, AdsInterface::RewardedVideoCallback()));
    const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
    // Stops the test here on a wrong count, because the next lines index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].text.find("showInterstitialAd"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[1].text.find("showRewardedVideoAd"), std::string::npos) << errors[1].text;
}

TEST(AdsBuilderTest, TypesZeroAndOneBuildTheNullBackEndAndTwoBuildsNone) {
    const struct {
        int type;
        bool builds;
    } types[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& t : types) {
        // Each type is built with and without ids, to show that ids do not change which back-end
        // is chosen.
        for (const bool withIds : {false, true}) {
            AdsBuilder builder(static_cast<AdsBuilder::Type>(t.type));
            if (withIds) {
                builder.setBannerAdId("banner-1")
                    .setNativeExpressAdId("native-1")
                    .setInterstitialAdId({"interstitial-1", "interstitial-2"})
                    .setRewardedVideoId({"video-1"});
            }
            const std::unique_ptr<AdsInterface> ads = builder.build();
            EXPECT_EQ(ads != nullptr, t.builds) << "type " << t.type << (withIds ? " with ids" : "");
            EXPECT_EQ(dynamic_cast<NullAds*>(ads.get()) != nullptr, t.builds) << "type " << t.type;
            if (t.builds) {
                // The first back-end is still owned by ads, so the second cannot reuse its address
                // and the pointers must differ.
                EXPECT_NE(builder.build(), ads) << "each build makes a new back-end";
            }
        }
    }
}

}  // namespace
