/*
 * Drives one interstitial through load, show, close and renewal. load() sends a request and
 * loading_ stays set until a loaded or failed event arrives; show() goes through the shared guard,
 * which holds complete() until the showing ends. A close event does not call complete() directly
 * but asks the mediation manager to finish the held showing. The event handlers and the held
 * completion capture this, so the destructor has to release both.
 */
#include "qv/facebook_ads/InterstitialAd.h"

#include "qv/ads/GuardedShow.h"
#include "qv/ads/MediationManager.h"
#include "qv/core/StringUtils.h"
#include "qv/facebook_ads/Bridge.h"

namespace qv {
namespace facebook_ads {

InterstitialAd::InterstitialAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin,
                               const std::string& placementId)
    : logger_(logger), plugin_(plugin), messages_(bridge, placementId) {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    messages_.addHandler("FacebookInterstitialAd_onLoaded_", [this](const std::string&) { onLoaded(); });
    messages_.addHandler("FacebookInterstitialAd_onFailedToLoad_",
                         [this](const std::string& message) { onFailedToLoad(message); });
    messages_.addHandler("FacebookInterstitialAd_onClosed_", [this](const std::string&) { onClosed(); });
    messages_.addHandler("FacebookInterstitialAd_onClicked_", [this](const std::string&) { onClicked(); });
}

InterstitialAd::~InterstitialAd() {
    // First, while the ad is whole: a completion held for it sends its messages and reports.
    ads::MediationManager::getInstance().destroyInterstitialAd();
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // The handlers go before the Java-side object is destroyed, so an event raised by that
    // destruction finds no handler pointing into this half-destroyed ad.
    messages_.removeHandlers();
    plugin_->destroyInterstitialAd(messages_.placementId());
}

bool InterstitialAd::isLoaded() const {
    return messages_.ask("FacebookInterstitialAd_isLoaded_", __PRETTY_FUNCTION__);
}

void InterstitialAd::load() {
    if (isLoaded()) {
        return;
    }
    logger_.debug("%s: loading = %s", __PRETTY_FUNCTION__, core::toString(loading_).c_str());
    // Only onLoaded() and onFailedToLoad() clear the flag; until one of them runs, further calls
    // return here without sending a load.
    if (loading_) {
        return;
    }
    loading_ = true;
    messages_.call("FacebookInterstitialAd_load_", __PRETTY_FUNCTION__);
}

bool InterstitialAd::show() {
    // Taken outside the lambda, where __PRETTY_FUNCTION__ would name the lambda's call operator
    // and not show().
    const char* const operation = __PRETTY_FUNCTION__;
    auto networkShow = [this, operation] {
        if (!isLoaded()) {
            return false;
        }
        logger_.debug("%s", operation);
        if (!messages_.ask("FacebookInterstitialAd_show_", operation)) {
            // Taken as shown, the completion would stay held at the guard for good.
            logger_.warn("%s: the Java side did not start the showing", operation);
            return false;
        }
        return true;
    };
    // networkShow decides whether the showing starts; complete() is what the guard keeps for its
    // end. When this returns false, onScreen_ stays as it was, so a refused second show does not
    // disown a showing that is still running.
    if (!ads::GuardedShow::interstitial(logger_, operation, networkShow, [this] { complete(); })) {
        return false;
    }
    onScreen_ = true;
    return true;
}

bool InterstitialAd::createInternalAd() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    return messages_.ask("FacebookInterstitialAd_createInternalAd_", __PRETTY_FUNCTION__);
}

bool InterstitialAd::destroyInternalAd() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    return messages_.ask("FacebookInterstitialAd_destroyInternalAd_", __PRETTY_FUNCTION__);
}

void InterstitialAd::onLoaded() {
    logger_.debug("%s: loading = %s", __PRETTY_FUNCTION__, core::toString(loading_).c_str());
    loading_ = false;
}

void InterstitialAd::onFailedToLoad(const std::string& message) {
    logger_.debug("%s: message = %s loading = %s", __PRETTY_FUNCTION__, message.c_str(),
                  core::toString(loading_).c_str());
    loading_ = false;
}

void InterstitialAd::onClosed() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // After complete() has cleared the flag, a second close event for the same showing ends here.
    if (!onScreen_) {
        logger_.warn("%s: no showing of this ad is held; ignored", __PRETTY_FUNCTION__);
        return;
    }
    ads::MediationManager::getInstance().finishInterstitialAd();
}

void InterstitialAd::onClicked() {
    performClick();
}

// The used object is destroyed before a new one is created, as both go by the same placement id.
// Done is reported last, so code that answers it with a new load() reaches the fresh object. The
// answers of both calls are ignored: done is reported whatever the Java side says.
void InterstitialAd::complete() {
    onScreen_ = false;
    destroyInternalAd();
    createInternalAd();
    setDone();
}

}  // namespace facebook_ads
}  // namespace qv
