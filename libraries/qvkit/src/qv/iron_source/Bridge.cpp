/*
 * Turns the ads' calls into tagged messages to the Java side, and the Java side's events into the
 * end of a showing. A show call marks its kind as on screen before it sends its message; a failed
 * or closed event, a refusal by the Java side or the release of the ad takes the mark away. Only
 * finish() reports an end to MediationManager, and only when it took the mark away itself. The ad
 * maps, the last placement and the marks are shared between threads and are touched under the one
 * lock in Showings.
 */
#include "qv/iron_source/Bridge.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "qv/ads/MediationManager.h"
#include "qv/ads/NetworkMessages.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/StringUtils.h"
#include "qv/core/UiThread.h"
#include "qv/iron_source/InterstitialAd.h"
#include "qv/iron_source/RewardedVideo.h"

namespace qv {
namespace iron_source {

namespace {
// The shortest wait between a closed event and the end of the showing, once one is set.
constexpr float kMinCloseTimeoutSeconds = 1.0f;
}  // namespace

// Kept apart from the plug-in so that finish() can work from this alone. Its lock also guards the
// maps and currentPlacementId_, which stay in the plug-in itself.
struct Bridge::Showings {
    core::SpinLock lock;
    // Null once the plug-in is gone: a closing still pending then does nothing.
    core::Logger* logger = nullptr;
    // Set by the reward event, cleared by every show call, the opened and the failed event.
    bool rewarded = false;
    // Which kinds this plug-in put on screen and has not ended yet: an end reported by this
    // network ends only its own showing, never another network's ad held at the guard.
    bool interstitialOnScreen = false;
    bool rewardedOnScreen = false;
    float closeTimeoutSeconds = 0.0f;

    // Gives a reference for both reading and writing, so the caller must hold the lock for as long
    // as it uses the result.
    bool& onScreen(Kind kind) { return kind == Kind::Interstitial ? interstitialOnScreen : rewardedOnScreen; }
};

Bridge::Bridge() : Bridge(core::Logger::getSystemLogger()) {}

Bridge::Bridge(core::Logger& logger) : Bridge(core::getPlatformBridge(), logger) {}

Bridge::Bridge(core::IMessageBridge& bridge, core::Logger& logger)
    : bridge_(bridge), logger_(logger), showings_(std::make_shared<Showings>()), handlers_(bridge) {
    // Set before the handlers go in: an event may arrive as soon as they are registered, and
    // finish() takes a null logger to mean that the plug-in is gone.
    showings_->logger = &logger_;
    // The handlers capture this, so they must not stay registered beyond the plug-in's life. Only
    // the reward event uses its message; the others ignore theirs.
    handlers_.add("IronSource_onRewarded", [this](const std::string& message) { onRewarded(message); });
    handlers_.add("IronSource_onFailed", [this](const std::string&) { onFailed(); });
    handlers_.add("IronSource_onOpened", [this](const std::string&) { onOpened(); });
    handlers_.add("IronSource_onClosed", [this](const std::string&) { onClosed(); });
    handlers_.add("IronSource_onRewardClicked", [this](const std::string&) { onRewardClicked(); });
    handlers_.add("IronSource_onInterstitialOpened", [this](const std::string&) { onInterstitialOpened(); });
    handlers_.add("IronSource_onInterstitialFailed", [this](const std::string&) { onInterstitialFailed(); });
    handlers_.add("IronSource_onInterstitialClosed", [this](const std::string&) { onInterstitialClosed(); });
    handlers_.add("IronSource_onInterstitialClicked", [this](const std::string&) { onInterstitialClicked(); });
}

Bridge::~Bridge() {
    // The handlers go first, so that events stop being routed here before the state is cleared.
    handlers_.removeAll();
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    // finish() logs while it holds this lock, so the logger cannot be taken away in the middle of
    // its line; a closing that gets the lock later sees null and returns.
    showings_->logger = nullptr;
    showings_->interstitialOnScreen = false;
    showings_->rewardedOnScreen = false;
}

void Bridge::initialize(const std::string& appKey) {
    logger_.debug("%s: gameId = %s", __PRETTY_FUNCTION__, appKey.c_str());
    ads::callNetwork(bridge_, "IronSource_initialize", appKey, __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IRewardedVideo> Bridge::createRewardedVideo(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    {
        std::lock_guard<core::SpinLock> guard(showings_->lock);
        // The first ad keeps its entry. A second real ad for the placement would replace that
        // entry, and its destructor would then remove it while another ad still relied on it.
        if (rewardedVideos_.count(placementId) != 0) {
            return std::make_shared<ads::NullRewardedVideo>(logger_);
        }
    }
    // Built with the lock released. The check above and the insertion below are separate holds, so
    // creations must stay on one thread to keep one ad per placement.
    auto video = std::make_shared<RewardedVideo>(logger_, this, placementId);
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    // The map does not own the ad: the caller's shared_ptr does, and the ad must take its entry
    // out before it dies, or a click would reach a dead object.
    rewardedVideos_[placementId] = video.get();
    return video;
}

bool Bridge::destroyRewardedVideo(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    // The mark and the map entry go in one hold of the lock, so no event sees one without the
    // other.
    forgetShowing(Kind::RewardedVideo, placementId);
    return rewardedVideos_.erase(placementId) != 0;
}

std::shared_ptr<ads::IInterstitialAd> Bridge::createInterstitialAd(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    {
        std::lock_guard<core::SpinLock> guard(showings_->lock);
        if (interstitialAds_.count(placementId) != 0) {
            return std::make_shared<ads::NullInterstitialAd>();
        }
    }
    auto ad = std::make_shared<InterstitialAd>(logger_, this, placementId);
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    interstitialAds_[placementId] = ad.get();
    return ad;
}

bool Bridge::destroyInterstitialAd(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    forgetShowing(Kind::Interstitial, placementId);
    return interstitialAds_.erase(placementId) != 0;
}

// The guard has ended the showing of a released ad already; a late end event of it must not
// reach whatever the guard holds by then.
void Bridge::forgetShowing(Kind kind, const std::string& placementId) {
    // One placement is remembered for both kinds, that of the last show. If that was "a",
    // releasing the ad of "b" changes nothing, while releasing that of "a" clears the mark of the
    // released kind only.
    if (placementId == currentPlacementId_) {
        showings_->onScreen(kind) = false;
    }
}

void Bridge::loadInterstitial() {
    ads::callNetwork(bridge_, "IronSource_loadInterstitial", std::string(), __PRETTY_FUNCTION__);
}

bool Bridge::hasInterstitial() const {
    return core::toBool(ads::callNetwork(bridge_, "IronSource_hasInterstitial", std::string(), __PRETTY_FUNCTION__));
}

bool Bridge::showInterstitial(const std::string& placementId) {
    // The function's name is passed down so that the log lines written in show() name the public
    // call.
    return show(Kind::Interstitial, "IronSource_showInterstitial", placementId, __PRETTY_FUNCTION__);
}

bool Bridge::hasRewardedVideo() const {
    return core::toBool(ads::callNetwork(bridge_, "IronSource_hasRewardedVideo", std::string(), __PRETTY_FUNCTION__));
}

bool Bridge::showRewardedVideo(const std::string& placementId) {
    return show(Kind::RewardedVideo, "IronSource_showRewardedVideo", placementId, __PRETTY_FUNCTION__);
}

bool Bridge::show(Kind kind, const char* tag, const std::string& placementId, const char* operation) {
    // Asked before anything is marked, so a call with no ad ready leaves the reward mark and the
    // last placement as they were.
    const bool ready = kind == Kind::Interstitial ? hasInterstitial() : hasRewardedVideo();
    if (!ready) {
        return false;
    }
    {
        std::lock_guard<core::SpinLock> guard(showings_->lock);
        showings_->rewarded = false;
        currentPlacementId_ = placementId;
        // Marked before the message is sent, because a failure may be reported before the answer
        // comes back. finish() then clears the mark and ends the showing, and the check below
        // returns false even if the answer was "true". Marked afterwards, that failure would be
        // ignored and the mark would stay.
        showings_->onScreen(kind) = true;
    }
    // Sent without the lock, since an event that arrives during the call needs it.
    const bool started = core::toBool(ads::callNetwork(bridge_, tag, placementId, operation));
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    bool& onScreen = showings_->onScreen(kind);
    if (!onScreen) {
        // A failure reported while the Java side answered ended the showing already.
        logger_.warn("%s: the showing failed as it started", operation);
        return false;
    }
    if (!started) {
        // Without this, a Java side that neither shows nor reports would hold the caller for good.
        onScreen = false;
        logger_.warn("%s: the Java side did not start the showing", operation);
        return false;
    }
    return true;
}

void Bridge::setCloseTimeout(float seconds) {
    // std::max would let NaN through, as it compares false with everything, and an infinite wait
    // would never end the showing.
    if (!std::isfinite(seconds)) {
        logger_.error("%s: refused a timeout that is not a finite number", __PRETTY_FUNCTION__);
        return;
    }
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    // 0.2 becomes 1 and 5 stays 5. Zero and negative values also become 1, so the initial 0 cannot
    // be set again.
    showings_->closeTimeoutSeconds = std::max(seconds, kMinCloseTimeoutSeconds);
}

float Bridge::getCloseTimeout() const {
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    return showings_->closeTimeoutSeconds;
}

void Bridge::onRewarded(const std::string& placementId) {
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    // There is one mark for the whole plug-in; the placement is only logged. finish() reads the
    // mark when the showing ends.
    showings_->rewarded = true;
}

void Bridge::onFailed() {
    // Ends at once, without the close timeout, as there is no reward left to wait for.
    finish(showings_, Kind::RewardedVideo, true);
}

void Bridge::onOpened() {
    std::lock_guard<core::SpinLock> guard(showings_->lock);
    // A mark left from before the video opened must not count for it.
    showings_->rewarded = false;
}

// The end waits for a later turn of the UI thread, so a reward event sent just after the
// closed event still counts.
void Bridge::onClosed() {
    float delay = 0.0f;
    {
        std::lock_guard<core::SpinLock> guard(showings_->lock);
        delay = showings_->closeTimeoutSeconds;
    }
    // The task holds the shared state and not this, so it can still run after the plug-in is
    // destroyed. With a timeout of 1, a reward event 0.3 seconds after the closed event is still
    // seen by finish().
    std::shared_ptr<Showings> showings = showings_;
    core::runOnUiThreadDelayed([showings] { finish(showings, Kind::RewardedVideo); }, delay);
}

void Bridge::onRewardClicked() {
    RewardedVideo* video = nullptr;
    {
        std::lock_guard<core::SpinLock> guard(showings_->lock);
        auto found = rewardedVideos_.find(currentPlacementId_);
        video = found == rewardedVideos_.end() ? nullptr : found->second;
    }
    // Called after the lock is released, as the click may lead back into the plug-in. If the ad of
    // the last placement was released, the lookup finds nothing and the click is dropped.
    if (video != nullptr) {
        video->doOnClicked();
    }
}

void Bridge::onInterstitialOpened() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
}

void Bridge::onInterstitialFailed() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // A failed interstitial ends just like a closed one; the guard is not told the difference.
    onInterstitialClosed();
}

void Bridge::onInterstitialClosed() {
    finish(showings_, Kind::Interstitial);
}

void Bridge::onInterstitialClicked() {
    InterstitialAd* ad = nullptr;
    {
        std::lock_guard<core::SpinLock> guard(showings_->lock);
        auto found = interstitialAds_.find(currentPlacementId_);
        ad = found == interstitialAds_.end() ? nullptr : found->second;
    }
    if (ad != nullptr) {
        ad->doOnClicked();
    }
}

void Bridge::finish(const std::shared_ptr<Showings>& showings, Kind kind, bool failed) {
    bool earned = false;
    {
        std::lock_guard<core::SpinLock> guard(showings->lock);
        // Done before the on-screen check, so a failure drops the reward mark even when no showing
        // is left to end.
        if (failed) {
            showings->rewarded = false;
        }
        bool& onScreen = showings->onScreen(kind);
        if (!onScreen || showings->logger == nullptr) {
            return;
        }
        // Taking the mark away under the lock lets one caller through: if a failed and a closed
        // event both come for one showing, the second returns above and the guard hears of a
        // single end.
        onScreen = false;
        earned = showings->rewarded;
        showings->logger->debug("%s: %s rewarded = %s", __PRETTY_FUNCTION__,
                                kind == Kind::Interstitial ? "interstitial" : "rewarded video",
                                core::toString(earned).c_str());
    }
    // The lock is released first: the completion may come back into the plug-in.
    ads::MediationManager& guard = ads::MediationManager::getInstance();
    if (kind == Kind::Interstitial) {
        guard.setInterstitialAdDone();
    } else {
        guard.finishRewardedVideo(earned);
    }
}

}  // namespace iron_source
}  // namespace qv
