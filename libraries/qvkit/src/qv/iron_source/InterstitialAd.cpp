/*
 * Joins one placement's interstitial to the shared plug-in and to the full-screen guard. show()
 * goes through GuardedShow, which gets the network call and the completion to run at the end.
 */
#include "qv/iron_source/InterstitialAd.h"

#include <utility>

#include "qv/ads/GuardedShow.h"
#include "qv/ads/MediationManager.h"
#include "qv/iron_source/Bridge.h"

namespace qv {
namespace iron_source {

InterstitialAd::InterstitialAd(core::Logger& logger, Bridge* plugin, std::string placementId)
    : logger_(logger), plugin_(plugin), placementId_(std::move(placementId)) {}

InterstitialAd::~InterstitialAd() {
    // First, while the ad is whole: a completion held for it asks for the next one and reports.
    ads::MediationManager::getInstance().destroyInterstitialAd();
    logger_.debug("%s: begin", __PRETTY_FUNCTION__);
    // The plug-in must still be alive here. Its entry for this ad goes after the guard's, because
    // the completion still uses the plug-in.
    plugin_->destroyInterstitialAd(placementId_);
    logger_.debug("%s: end", __PRETTY_FUNCTION__);
}

bool InterstitialAd::isLoaded() const {
    return plugin_->hasInterstitial();
}

void InterstitialAd::load() {
    plugin_->loadInterstitial();
}

bool InterstitialAd::show() {
    // Taken outside the lambda, where the macro would name the lambda instead.
    const char* const operation = __PRETTY_FUNCTION__;
    auto networkShow = [this, operation] {
        if (!plugin_->showInterstitial(placementId_)) {
            return false;
        }
        logger_.debug("%s: placementId = %s", operation, placementId_.c_str());
        return true;
    };
    return ads::GuardedShow::interstitial(logger_, operation, networkShow, [this] {
        // The next load is requested before done is reported.
        load();
        setDone();
    });
}

}  // namespace iron_source
}  // namespace qv
