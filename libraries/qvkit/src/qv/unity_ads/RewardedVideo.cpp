#include "qv/unity_ads/RewardedVideo.h"

#include <utility>

#include "qv/ads/GuardedShow.h"
#include "qv/ads/MediationManager.h"
#include "qv/unity_ads/Bridge.h"

namespace qv {
namespace unity_ads {

RewardedVideo::RewardedVideo(core::Logger& logger, Bridge* plugin, std::string placementId)
    : ads::IRewardedVideo(logger), logger_(logger), plugin_(plugin), placementId_(std::move(placementId)) {}

RewardedVideo::~RewardedVideo() {
    // First, while the video is whole: a completion held for it reports through it.
    ads::MediationManager::getInstance().destroyRewardedVideo();
    logger_.debug("%s: begin", __PRETTY_FUNCTION__);
    plugin_->destroyRewardedVideo(placementId_);
    logger_.debug("%s: end", __PRETTY_FUNCTION__);
}

bool RewardedVideo::isLoaded() const {
    return plugin_->isRewardedVideoReady(placementId_);
}

// The SDK loads its placements by itself.
void RewardedVideo::load() {}

bool RewardedVideo::show() {
    return ads::GuardedShow::rewardedVideo(
        logger_, __PRETTY_FUNCTION__, [this] { return plugin_->showRewardedVideo(placementId_, Bridge::Kind::RewardedVideo); },
        [this](bool earned) { setResult(earned); });
}

}  // namespace unity_ads
}  // namespace qv
