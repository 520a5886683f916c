#include "qv/unity_ads/InterstitialAd.h"

#include <utility>

#include "qv/ads/GuardedShow.h"
#include "qv/ads/MediationManager.h"
#include "qv/unity_ads/Bridge.h"

namespace qv {
namespace unity_ads {

InterstitialAd::InterstitialAd(core::Logger& logger, Bridge* plugin, std::string placementId)
    : logger_(logger), plugin_(plugin), placementId_(std::move(placementId)) {}

InterstitialAd::~InterstitialAd() {
    // First, while the ad is whole: a completion held for it reports through it.
    ads::MediationManager::getInstance().destroyInterstitialAd();
    logger_.debug("%s: begin", __PRETTY_FUNCTION__);
    plugin_->destroyInterstitialAd(placementId_);
    logger_.debug("%s: end", __PRETTY_FUNCTION__);
}

bool InterstitialAd::isLoaded() const {
    return plugin_->isRewardedVideoReady(placementId_);
}

// The SDK loads its placements by itself.
void InterstitialAd::load() {}

bool InterstitialAd::show() {
    const char* const operation = __PRETTY_FUNCTION__;
    auto networkShow = [this, operation] {
        if (!plugin_->showRewardedVideo(placementId_, Bridge::Kind::Interstitial)) {
            return false;
        }
        logger_.debug("%s: placementId = %s", operation, placementId_.c_str());
        return true;
    };
    return ads::GuardedShow::interstitial(logger_, operation, networkShow, [this] { setDone(); });
}

}  // namespace unity_ads
}  // namespace qv
