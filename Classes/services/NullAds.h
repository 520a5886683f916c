// The ads back-end that never has an ad: every show calls back at once, on the caller's
// thread, as if no ad could be shown. Stateless; any number may exist.
#pragma once

#include "services/AdsInterface.h"

namespace fortara {

class NullAds : public AdsInterface {
public:
    void showBannerAd(AdSpaceId place, const engine::Vec2& position) override;
    void hideBannerAd(AdSpaceId place) override;
    bool hasBannerAd(AdSpaceId place) const override;
    void loadBannerAd(AdSpaceId place) const override;

    // Runs the callback before returning (an empty one is refused with an assertion line).
    void showInterstitialAd(AdSpaceId place, const InterstitialCallback& callback) override;
    bool hasInterstitialAd(AdSpaceId place) const override;
    void loadInterstitialAd(AdSpaceId place) override;

    // Runs the callback with false before returning (an empty one is refused with an assertion line).
    void showRewardedVideoAd(AdSpaceId place, const RewardedVideoCallback& callback) override;
    bool hasRewardedVideoAd(AdSpaceId place) const override;
    void loadRewardedVideoAd(AdSpaceId place) override;

    void showNativeAd(AdSpaceId place, const engine::Vec2& position, const engine::Size& size) override;
    void hideNativeAd(AdSpaceId place) override;
    bool hasNativeAd(AdSpaceId place) const override;
    void loadNativeAd(AdSpaceId place) override;

    engine::Size getBannerAdSize(AdSpaceId place) const override;
};

}  // namespace fortara
