// The game's one advertising service: every ad the game shows or asks about goes through it,
// naming an ad place. The service locator owns the registered back-end. Engine thread only.
//
// Contract of every back-end:
// - a has-operation answers whether the place holds a loaded ad of that kind (false for a
//   place that does not exist); a load asks the place's ad to load (nothing for no place);
// - the interstitial callback runs once per show: when the ad has closed, or at once when
//   no ad is shown; the rewarded callback runs once per show with true only when the video
//   was watched to its reward;
// - positions and sizes are design points; a place without a banner has the zero size.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Geometry.h"

namespace fortara {

class AdsInterface {
public:
    // Ad places; several screens may share one. Only 2 to 5 are built at start-up.
    enum class AdSpaceId : std::int32_t {
        Banner = 0,
        Interstitial = 1,
        EndGameInterstitial = 2,
        DoubleRewardVideo = 3,
        InGameVideo = 4,
        FreeRewardVideo = 5,
        Native = 6,
    };
    using InterstitialCallback = std::function<void()>;
    // True when the reward was earned.
    using RewardedVideoCallback = std::function<void(bool earned)>;

    virtual ~AdsInterface() {}

    // banner
    virtual void showBannerAd(AdSpaceId place, const engine::Vec2& position) = 0;
    virtual void hideBannerAd(AdSpaceId place) = 0;
    virtual bool hasBannerAd(AdSpaceId place) const = 0;
    virtual void loadBannerAd(AdSpaceId place) const = 0;

    // interstitial
    virtual void showInterstitialAd(AdSpaceId place, const InterstitialCallback& callback) = 0;
    virtual bool hasInterstitialAd(AdSpaceId place) const = 0;
    virtual void loadInterstitialAd(AdSpaceId place) = 0;

    // rewarded video
    virtual void showRewardedVideoAd(AdSpaceId place, const RewardedVideoCallback& callback) = 0;
    virtual bool hasRewardedVideoAd(AdSpaceId place) const = 0;
    virtual void loadRewardedVideoAd(AdSpaceId place) = 0;

    // native
    virtual void showNativeAd(AdSpaceId place, const engine::Vec2& position, const engine::Size& size) = 0;
    virtual void hideNativeAd(AdSpaceId place) = 0;
    virtual bool hasNativeAd(AdSpaceId place) const = 0;
    virtual void loadNativeAd(AdSpaceId place) = 0;

    // In design points.
    virtual engine::Size getBannerAdSize(AdSpaceId place) const = 0;
};

}  // namespace fortara
