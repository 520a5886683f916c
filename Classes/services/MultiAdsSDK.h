// The ads back-end of the full game: one plug-in per ad network (AdMob, the audience network,
// Unity Ads, ironSource) and, per ad place, a multi-network ad whose networks are tried in the
// order the remote configuration gives. Places share one network ad per ad id.
//
// Threads: made, called and destroyed on the engine thread. Everything that touches a plug-in,
// an ad or the tables runs on the Android UI thread, each operation posted there behind the
// start-up task; the has operations wait for the UI thread's answer. Interstitial callbacks
// come back on the engine thread, rewarded callbacks on the thread that delivers the result.
#pragma once

#include <memory>

#include "services/AdsInterface.h"

namespace qv {
namespace admob {
class Bridge;
}
namespace facebook_ads {
class Bridge;
}
namespace iron_source {
class Bridge;
}
namespace unity_ads {
class Bridge;
}
}  // namespace qv

namespace fortara {

class MultiAdsSDK : public AdsInterface {
public:
    // Creates the plug-ins and queues the start-up task (initialisation, test devices in
    // developer builds, places 2, 5, 4 and 3), reading the priority lists now.
    MultiAdsSDK();
    // The UI thread delivers the completions the full-screen ad guard holds, then tears
    // everything down; the destructor waits for that a bounded time (an exit whose UI thread
    // is gone is not held up: the task keeps what it needs).
    ~MultiAdsSDK() override;

    MultiAdsSDK(const MultiAdsSDK&) = delete;
    MultiAdsSDK& operator=(const MultiAdsSDK&) = delete;

    // banner
    void showBannerAd(AdSpaceId place, const engine::Vec2& position) override;
    void hideBannerAd(AdSpaceId place) override;
    bool hasBannerAd(AdSpaceId place) const override;
    void loadBannerAd(AdSpaceId place) const override;

    // interstitial
    // While the place's ad is on screen the callback is posted at once and the first
    // caller's stays in place.
    void showInterstitialAd(AdSpaceId place, const InterstitialCallback& callback) override;
    bool hasInterstitialAd(AdSpaceId place) const override;
    void loadInterstitialAd(AdSpaceId place) override;

    // rewarded video
    // While the place's video is on screen the callback gets false at once.
    void showRewardedVideoAd(AdSpaceId place, const RewardedVideoCallback& callback) override;
    bool hasRewardedVideoAd(AdSpaceId place) const override;
    void loadRewardedVideoAd(AdSpaceId place) override;

    // native
    void showNativeAd(AdSpaceId place, const engine::Vec2& position, const engine::Size& size) override;
    void hideNativeAd(AdSpaceId place) override;
    bool hasNativeAd(AdSpaceId place) const override;
    void loadNativeAd(AdSpaceId place) override;

    engine::Size getBannerAdSize(AdSpaceId place) const override;

    // Builds a place behind every task queued so far, from the list the configuration gives
    // now: the banner (0: AdMob's smart banner, loaded and hidden), the menu interstitial (1: no
    // network) and the native place (6: no network) are built by nothing at start-up; the others
    // are those of start-up. A place that exists already stays as it is.
    void buildPlace(AdSpaceId place);

    // The owner slot of one network's plug-in: one of the four bridges above. Like the
    // plug-ins, for the UI thread only.
    template <typename Plugin>
    std::unique_ptr<Plugin>& getAdService();

    // Every place's click: the analytics conversion "conversion_clicked_ad", sent from the
    // engine thread (the service locator's thread).
    static void trackAdClicked();

private:
    // The plug-ins, the network-ad caches and the places: UI thread only after the
    // constructor. Every task holds it, so a task that runs late still finds it whole.
    struct State;

    std::shared_ptr<State> state_;
};

template <>
std::unique_ptr<qv::admob::Bridge>& MultiAdsSDK::getAdService<qv::admob::Bridge>();
template <>
std::unique_ptr<qv::facebook_ads::Bridge>& MultiAdsSDK::getAdService<qv::facebook_ads::Bridge>();
template <>
std::unique_ptr<qv::unity_ads::Bridge>& MultiAdsSDK::getAdService<qv::unity_ads::Bridge>();
template <>
std::unique_ptr<qv::iron_source::Bridge>& MultiAdsSDK::getAdService<qv::iron_source::Bridge>();

}  // namespace fortara
