#include "qv/unity_ads/InterstitialAd.h"

#include <utility>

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
    ads::MediationManager& guard = ads::MediationManager::getInstance();
    if (guard.isShowingInterstitialAd()) {
        logger_.warn("%s: another interstitial is on screen", __PRETTY_FUNCTION__);
        return false;
    }
    if (!plugin_->showRewardedVideo(placementId_, Bridge::Kind::Interstitial)) {
        return false;
    }
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId_.c_str());
    if (!guard.startInterstitialAd([this] { setDone(); })) {
        logger_.warn("%s: another interstitial started meanwhile; this showing goes unreported",
                     __PRETTY_FUNCTION__);
        return false;
    }
    return true;
}

}  // namespace unity_ads
}  // namespace qv
