#include "services/NullAds.h"

#include "qv/core/Assert.h"

namespace fortara {

void NullAds::showBannerAd(AdSpaceId /*place*/, const engine::Vec2& /*position*/) {}

void NullAds::hideBannerAd(AdSpaceId /*place*/) {}

bool NullAds::hasBannerAd(AdSpaceId /*place*/) const {
    return false;
}

void NullAds::loadBannerAd(AdSpaceId /*place*/) const {}

void NullAds::showInterstitialAd(AdSpaceId /*place*/, const InterstitialCallback& callback) {
    // Calling an empty function object throws, and nothing may throw on the engine thread.
    if (!callback) {
        QV_ASSERT_FAILED();
        return;
    }
    callback();
}

bool NullAds::hasInterstitialAd(AdSpaceId /*place*/) const {
    return false;
}

void NullAds::loadInterstitialAd(AdSpaceId /*place*/) {}

void NullAds::showRewardedVideoAd(AdSpaceId /*place*/, const RewardedVideoCallback& callback) {
    if (!callback) {
        QV_ASSERT_FAILED();
        return;
    }
    callback(false);
}

bool NullAds::hasRewardedVideoAd(AdSpaceId /*place*/) const {
    return false;
}

void NullAds::loadRewardedVideoAd(AdSpaceId /*place*/) {}

void NullAds::showNativeAd(AdSpaceId /*place*/, const engine::Vec2& /*position*/,
                           const engine::Size& /*size*/) {}

void NullAds::hideNativeAd(AdSpaceId /*place*/) {}

bool NullAds::hasNativeAd(AdSpaceId /*place*/) const {
    return false;
}

void NullAds::loadNativeAd(AdSpaceId /*place*/) {}

engine::Size NullAds::getBannerAdSize(AdSpaceId /*place*/) const {
    return engine::Size();
}

}  // namespace fortara
