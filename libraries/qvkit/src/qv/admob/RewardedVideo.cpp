/*
 * Runs one rewarded video, carrying the reward from the Java side's event to the final result. The
 * reward event only sets a mark; the close event passes the mark to the guard, which hands it to
 * the completion, and that renews the Java-side ad and reports. Loading and message state stay in
 * the channel, while the guard keeps rewarded videos from overlapping. Each new Java-side object
 * starts with the mark cleared.
 */
#include "qv/admob/RewardedVideo.h"

#include "qv/admob/Bridge.h"
#include "qv/ads/MediationManager.h"

namespace qv {
namespace admob {

namespace {
constexpr const char* kPrefix = "AdMobRewardVideoAd";
}  // namespace

RewardedVideo::RewardedVideo(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin,
                             const std::string& adId)
    : ads::IRewardedVideo(logger), logger_(logger), plugin_(plugin), channel_(bridge, logger, kPrefix, adId) {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // Registered before the Java-side ad is created, so that its first event already finds a
    // handler.
    channel_.addHandler("onLoaded", [this](const std::string&) { onLoaded(); });
    channel_.addHandler("onFailedToLoad", [this](const std::string& message) { onFailedToLoad(message); });
    channel_.addHandler("onFailedToShow", [this](const std::string&) { onFailedToShow(); });
    channel_.addHandler("onReward", [this](const std::string&) { onReward(); });
    channel_.addHandler("onClosed", [this](const std::string&) { onClosed(); });
    createInternalAd();
}

RewardedVideo::~RewardedVideo() {
    // First, while the ad is whole: a completion held for it sends its messages and reports.
    ads::MediationManager::getInstance().destroyRewardedVideo();
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // Comes after the guard's call, since a completion run there has just created another
    // Java-side object.
    destroyInternalAd();
    channel_.removeHandlers();
    plugin_->destroyRewardedVideo(channel_.adId());
}

bool RewardedVideo::isLoaded() const {
    return channel_.isLoaded();
}

void RewardedVideo::load() {
    channel_.load(__PRETTY_FUNCTION__);
}

bool RewardedVideo::show() {
    if (!isLoaded()) {
        return false;
    }
    ads::MediationManager& guard = ads::MediationManager::getInstance();
    // Asked before the show message, while refusing still costs nothing on screen.
    if (guard.isShowingRewardedVideo()) {
        // Its end would reach the held completion, and this caller would never hear of it.
        logger_.warn("%s: another rewarded video is on screen", __PRETTY_FUNCTION__);
        return false;
    }
    if (!channel_.requestShow(__PRETTY_FUNCTION__)) {
        return false;
    }
    // The guard can refuse even after the check above, because the show message runs Java code in
    // between. The value it passes on is the mark given at the close.
    if (!guard.startRewardedVideo([this](bool earned) { complete(earned); })) {
        logger_.warn("%s: another rewarded video started meanwhile; this showing goes unreported",
                     __PRETTY_FUNCTION__);
        return false;
    }
    return true;
}

bool RewardedVideo::createInternalAd() {
    rewarded_ = false;
    return channel_.sendLogged("createInternalAd", __PRETTY_FUNCTION__);
}

bool RewardedVideo::destroyInternalAd() {
    return channel_.sendLogged("destroyInternalAd", __PRETTY_FUNCTION__);
}

void RewardedVideo::onLoaded() {
    channel_.onLoaded(__PRETTY_FUNCTION__);
}

void RewardedVideo::onFailedToLoad(const std::string& message) {
    channel_.onFailedToLoad(__PRETTY_FUNCTION__, message);
}

void RewardedVideo::onFailedToShow() {
    channel_.onFailedToShow(__PRETTY_FUNCTION__);
}

void RewardedVideo::onReward() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // Nothing is reported yet: the viewer is still in the ad, and the result goes out once, at the
    // close.
    rewarded_ = true;
}

void RewardedVideo::onClosed() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    ads::MediationManager::getInstance().finishRewardedVideo(rewarded_);
}

// The result comes as a copy because recreating the ad clears the mark: after a reward and a
// close, earned is true, rewarded_ falls to false, and true is still reported. A close without a
// reward reports false.
void RewardedVideo::complete(bool earned) {
    destroyInternalAd();
    createInternalAd();
    setResult(earned);
}

}  // namespace admob
}  // namespace qv
