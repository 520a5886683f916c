/*
 * Drives one placement's rewarded video through tagged messages to the Java side and the events
 * that come back. A load sets a mark that the loaded or failed event clears. A show goes through
 * the ads guard, which holds the completion until the close event finishes it with the reward
 * mark. That completion, complete(), replaces the Java-side object and only then reports the
 * result.
 */
#include "qv/facebook_ads/RewardedVideo.h"

#include "qv/ads/GuardedShow.h"
#include "qv/ads/MediationManager.h"

namespace qv {
namespace facebook_ads {

RewardedVideo::RewardedVideo(core::IMessageBridge& bridge, core::Logger& logger, const std::string& placementId)
    : ads::IRewardedVideo(logger), logger_(logger), messages_(bridge, placementId) {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // The handlers capture this object's bare address, which is why the destructor removes them
    // before the members they use are gone.
    messages_.addHandler("FacebookAds_Video_onRewarded_", [this](const std::string&) { onReward(); });
    messages_.addHandler("FacebookAds_Video_onFailedToLoad_",
                         [this](const std::string& message) { onFailedToLoad(message); });
    messages_.addHandler("FacebookAds_Video_onLoaded_", [this](const std::string&) { onLoaded(); });
    messages_.addHandler("FacebookAds_Video_onOpened_", [this](const std::string&) { onOpened(); });
    messages_.addHandler("FacebookAds_Video_onClosed_", [this](const std::string&) { onClosed(); });
}

RewardedVideo::~RewardedVideo() {
    // First, while the video is whole: a completion held for it sends its messages and reports.
    ads::MediationManager::getInstance().destroyRewardedVideo();
    logger_.debug("%s", __PRETTY_FUNCTION__);
    messages_.removeHandlers();
}

bool RewardedVideo::isLoaded() const {
    return messages_.ask("FacebookAds_hasRewardedVideo_", __PRETTY_FUNCTION__);
}

void RewardedVideo::load() {
    if (loading_) {
        return;
    }
    // Marked before the message goes out, so that an outcome reported while the call is still
    // running clears the mark instead of being overwritten by it.
    loading_ = true;
    logger_.debug("%s", __PRETTY_FUNCTION__);
    messages_.call("FacebookAds_loadRewardedVideo_", __PRETTY_FUNCTION__);
}

bool RewardedVideo::show() {
    const char* const operation = __PRETTY_FUNCTION__;
    auto networkShow = [this, operation] {
        if (!isLoaded()) {
            return false;
        }
        logger_.debug("%s", operation);
        return messages_.ask("FacebookAds_showRewardedVideo_", operation);
    };
    // The guard decides whether networkShow runs at all; onScreen_ is set only after a true
    // answer, so a refused show does not make a later close event count.
    if (!ads::GuardedShow::rewardedVideo(logger_, operation, networkShow, [this](bool earned) { complete(earned); })) {
        return false;
    }
    onScreen_ = true;
    return true;
}

void RewardedVideo::createInternalVideo() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    messages_.call("FacebookAds_createInternalVideo_", __PRETTY_FUNCTION__);
}

void RewardedVideo::destroyInternalVideo() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    messages_.call("FacebookAds_destroyInternalVideo_", __PRETTY_FUNCTION__);
}

void RewardedVideo::onReward() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    rewarded_ = true;
}

void RewardedVideo::onFailedToLoad(const std::string&) {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    loading_ = false;
    destroyInternalVideo();
    createInternalVideo();
}

void RewardedVideo::onLoaded() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    loading_ = false;
}

void RewardedVideo::onOpened() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    rewarded_ = false;
}

void RewardedVideo::onClosed() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    if (!onScreen_) {
        logger_.warn("%s: no showing of this video is held; ignored", __PRETTY_FUNCTION__);
        return;
    }
    ads::MediationManager::getInstance().finishRewardedVideo(rewarded_);
}

void RewardedVideo::complete(bool earned) {
    // Cleared first, so a repeated close event for the same showing is ignored and the result is
    // not reported twice.
    onScreen_ = false;
    destroyInternalVideo();
    createInternalVideo();
    setResult(earned);
}

}  // namespace facebook_ads
}  // namespace qv
