/*
 * Stores a video's click and result callbacks and runs them on request, and ties the video's
 * destruction to the full-screen guard. Setters replace the earlier callback, and an empty one
 * makes the later report do nothing.
 */
#include "qv/ads/IRewardedVideo.h"

#include "qv/ads/MediationManager.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace ads {

IRewardedVideo::~IRewardedVideo() {
    // The destructor body runs before the members are destroyed, so a completion run from here
    // still finds both callbacks.
    MediationManager::getInstance().destroyRewardedVideo();
}

void IRewardedVideo::setOnClickedCallback(const ClickedCallback& callback) {
    clickedCallback_ = callback;
}

void IRewardedVideo::setResultCallback(const ResultCallback& callback) {
    resultCallback_ = callback;
}

// Each callback runs from a copy: a relay empties the callback that is running.
void IRewardedVideo::setResult(bool result) {
    const ResultCallback callback = resultCallback_;
    // Written before the callback check, so a result that nobody receives is logged too.
    logger_.debug("%s: this = %p result = %s has callback = %s", __PRETTY_FUNCTION__,
                  static_cast<const void*>(this), core::toString(result).c_str(),
                  core::toString(static_cast<bool>(callback)).c_str());
    if (callback) {
        callback(result);
    }
}

void IRewardedVideo::doOnClicked() {
    const ClickedCallback callback = clickedCallback_;
    if (callback) {
        callback();
    }
}

}  // namespace ads
}  // namespace qv
