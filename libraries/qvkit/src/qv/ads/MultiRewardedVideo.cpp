#include "qv/ads/MultiRewardedVideo.h"

#include "qv/ads/FullScreenFallback.h"
#include "qv/ads/MediationManager.h"

namespace qv {
namespace ads {

MultiRewardedVideo::MultiRewardedVideo() : MultiRewardedVideo(core::Logger::getSystemLogger()) {}

MultiRewardedVideo::MultiRewardedVideo(const core::Logger& logger)
    : IRewardedVideo(logger),
      fallback_(std::make_shared<detail::FullScreenFallback<IRewardedVideo, bool>>(
          [this](bool earned) { setResult(earned); })) {}

// The delivered completion of a child on screen would otherwise reach this form through its
// relay while the base destructor runs, after this part is gone.
MultiRewardedVideo::~MultiRewardedVideo() {
    fallback_->detach();
    MediationManager::getInstance().destroyRewardedVideo();
}

void MultiRewardedVideo::addItem(const std::shared_ptr<IRewardedVideo>& item) {
    fallback_->addItem(item);
}

bool MultiRewardedVideo::isLoaded() const {
    return fallback_->isLoaded();
}

void MultiRewardedVideo::load() {
    fallback_->load();
}

bool MultiRewardedVideo::show() {
    return fallback_->show(MediationManager::getInstance().isShowingRewardedVideo());
}

void MultiRewardedVideo::setOnClickedCallback(const ClickedCallback& callback) {
    fallback_->setOnClickedCallback(callback);
}

}  // namespace ads
}  // namespace qv
