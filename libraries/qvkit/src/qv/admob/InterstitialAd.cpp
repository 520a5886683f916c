/*
 * Runs one interstitial from creation to the report of its end, leaving the messages and load
 * state to the channel and the one-at-a-time rule to the mediation manager. A showing passes three
 * gates: the ad is loaded, the guard is free, and the Java side started it; only then is the
 * completion handed to the guard. The close event makes the guard run that completion, which
 * leaves a fresh ad that needs a new load.
 */
#include "qv/admob/InterstitialAd.h"

#include "qv/admob/Bridge.h"
#include "qv/ads/MediationManager.h"

namespace qv {
namespace admob {

namespace {
constexpr const char* kPrefix = "AdMobInterstitialAd";
}  // namespace

InterstitialAd::InterstitialAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin,
                               const std::string& adId)
    : logger_(logger), plugin_(plugin), channel_(bridge, logger, kPrefix, adId) {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // The handlers capture this object, so the destructor has to remove them. They are registered
    // before the Java-side ad is created, so no event of it can come too early.
    channel_.addHandler("onLoaded", [this](const std::string&) { onLoaded(); });
    channel_.addHandler("onFailedToLoad", [this](const std::string& message) { onFailedToLoad(message); });
    channel_.addHandler("onFailedToShow", [this](const std::string&) { onFailedToShow(); });
    channel_.addHandler("onClosed", [this](const std::string&) { onClosed(); });
    channel_.addHandler("onClicked", [this](const std::string&) { onClicked(); });
    createInternalAd();
}

InterstitialAd::~InterstitialAd() {
    // First, while the ad is whole: a completion held for it sends its messages and reports.
    ads::MediationManager::getInstance().destroyInterstitialAd();
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // Follows the guard's call, because a completion run there creates a new Java-side object that
    // must be destroyed too.
    destroyInternalAd();
    channel_.removeHandlers();
    plugin_->destroyInterstitialAd(channel_.adId());
}

bool InterstitialAd::isLoaded() const {
    return channel_.isLoaded();
}

void InterstitialAd::load() {
    channel_.load(__PRETTY_FUNCTION__);
}

bool InterstitialAd::show() {
    if (!isLoaded()) {
        return false;
    }
    ads::MediationManager& guard = ads::MediationManager::getInstance();
    if (guard.isShowingInterstitialAd()) {
        // Its end would reach the held completion, and this caller would never hear of it.
        logger_.warn("%s: another interstitial is on screen", __PRETTY_FUNCTION__);
        return false;
    }
    if (!channel_.requestShow(__PRETTY_FUNCTION__)) {
        return false;
    }
    // Handed over only after a started showing, so a failed one leaves the guard free. The
    // completion holds a bare pointer to this ad, which is why the destructor turns to the guard
    // first.
    if (!guard.startInterstitialAd([this] { complete(); })) {
        logger_.warn("%s: another interstitial started meanwhile; this showing goes unreported", __PRETTY_FUNCTION__);
        return false;
    }
    return true;
}

bool InterstitialAd::createInternalAd() {
    return channel_.sendLogged("createInternalAd", __PRETTY_FUNCTION__);
}

bool InterstitialAd::destroyInternalAd() {
    return channel_.sendLogged("destroyInternalAd", __PRETTY_FUNCTION__);
}

void InterstitialAd::onLoaded() {
    channel_.onLoaded(__PRETTY_FUNCTION__);
}

void InterstitialAd::onFailedToLoad(const std::string& message) {
    channel_.onFailedToLoad(__PRETTY_FUNCTION__, message);
}

void InterstitialAd::onFailedToShow() {
    channel_.onFailedToShow(__PRETTY_FUNCTION__);
}

void InterstitialAd::onClosed() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    ads::MediationManager::getInstance().finishInterstitialAd();
}

void InterstitialAd::onClicked() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    performClick();
}

// Destroys before creating, as both messages name the same ad id, and reports last, so whoever is
// told finds the fresh object in place.
void InterstitialAd::complete() {
    destroyInternalAd();
    createInternalAd();
    setDone();
}

}  // namespace admob
}  // namespace qv
