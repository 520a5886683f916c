/*
 * Collects ad ids through chained setters and makes a back-end, reading only the type when it
 * builds.
 */
#include "services/AdsBuilder.h"

#include "services/NullAds.h"

namespace fortara {

AdsBuilder::AdsBuilder(Type type) : type_(type) {}

AdsBuilder& AdsBuilder::setBannerAdId(const std::string& id) {
    bannerAdId_ = id;
    return *this;
}

AdsBuilder& AdsBuilder::setNativeExpressAdId(const std::string& id) {
    nativeAdId_ = id;
    return *this;
}

AdsBuilder& AdsBuilder::setInterstitialAdId(const std::vector<std::string>& ids) {
    interstitialAdIds_ = ids;
    return *this;
}

AdsBuilder& AdsBuilder::setRewardedVideoId(const std::vector<std::string>& ids) {
    rewardedVideoIds_ = ids;
    return *this;
}

std::unique_ptr<AdsInterface> AdsBuilder::build() const {
    // Placeholder gets the same NullAds as Null, while None gives a null pointer, so a caller
    // using None must test the result.
    if (type_ == Type::None) {
        return nullptr;
    }
    return std::make_unique<NullAds>();
}

}  // namespace fortara
