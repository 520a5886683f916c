/*
 * Turns ad requests into named text messages for the Java side, and turns the three event messages
 * that come back into results for the mediation guard. A show call notes which placement is on
 * screen for its kind; a later event naming that placement is matched against the note in finish,
 * which clears it and tells the guard. The error and showing flags decide whether an error event
 * means a failed start or the end of a running showing. Two maps allow one ad of each kind per
 * placement, and an entry goes when its ad is destroyed.
 */
#include "qv/unity_ads/Bridge.h"

#include <nlohmann/json.hpp>

#include "qv/ads/MediationManager.h"
#include "qv/ads/NetworkMessages.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/StringUtils.h"
#include "qv/unity_ads/InterstitialAd.h"
#include "qv/unity_ads/RewardedVideo.h"

namespace qv {
namespace unity_ads {

Bridge::Bridge() : Bridge(core::Logger::getSystemLogger()) {}

Bridge::Bridge(core::Logger& logger) : Bridge(core::getPlatformBridge(), logger) {}

Bridge::Bridge(core::IMessageBridge& bridge, core::Logger& logger)
    : bridge_(bridge), logger_(logger), handlers_(bridge) {
    // The callbacks capture this, so they must not outlive the object; the destructor removes them
    // before the members they use are gone.
    handlers_.add("UnityAds_onError", [this](const std::string& message) { onError(message); });
    handlers_.add("UnityAds_onSkipped", [this](const std::string& message) { onSkipped(message); });
    handlers_.add("UnityAds_onFinished", [this](const std::string& message) { onFinished(message); });
}

Bridge::~Bridge() {
    handlers_.removeAll();
}

void Bridge::initialize(const std::string& gameId, bool testModeEnabled) {
    const std::string test = core::toString(testModeEnabled);
    logger_.debug("%s: gameId = %s test = %s", __PRETTY_FUNCTION__, gameId.c_str(), test.c_str());
    // Both values travel as JSON strings. A game id that is not UTF-8 is sent with its bad
    // bytes replaced rather than not at all.
    const nlohmann::json message = {{"gameId", gameId}, {"testModeEnabled", test}};
    // An indent of -1 gives compact JSON on one line. The library's default error handler would
    // throw on bad UTF-8.
    ads::callNetwork(bridge_, "UnityAds_initialize", message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                     __PRETTY_FUNCTION__);
}

void Bridge::setDebugModeEnabled(bool enabled) {
    ads::callNetwork(bridge_, "UnityAds_setDebugModeEnabled", core::toString(enabled), __PRETTY_FUNCTION__);
}

std::shared_ptr<ads::IRewardedVideo> Bridge::createRewardedVideo(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    if (rewardedVideos_.count(placementId) != 0) {
        // The null ad is not entered in the map, so the first ad keeps its entry.
        return std::make_shared<ads::NullRewardedVideo>(logger_);
    }
    auto video = std::make_shared<RewardedVideo>(logger_, this, placementId);
    rewardedVideos_[placementId] = video.get();
    return video;
}

bool Bridge::destroyRewardedVideo(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    // The guard has ended a released ad's showing already; a late end of it must not reach
    // whatever the guard holds by then.
    if (rewardedOnScreen_ == placementId) {
        rewardedOnScreen_.clear();
    }
    return rewardedVideos_.erase(placementId) != 0;
}

std::shared_ptr<ads::IInterstitialAd> Bridge::createInterstitialAd(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    if (interstitialAds_.count(placementId) != 0) {
        return std::make_shared<ads::NullInterstitialAd>();
    }
    auto ad = std::make_shared<InterstitialAd>(logger_, this, placementId);
    // A plain pointer, because a shared one here would keep the ad alive and its destructor, which
    // erases this entry, would never run.
    interstitialAds_[placementId] = ad.get();
    return ad;
}

bool Bridge::destroyInterstitialAd(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    if (interstitialOnScreen_ == placementId) {
        interstitialOnScreen_.clear();
    }
    return interstitialAds_.erase(placementId) != 0;
}

bool Bridge::isRewardedVideoReady(const std::string& placementId) const {
    return core::toBool(
        ads::callNetwork(bridge_, "UnityAds_isRewardedVideoReady", placementId, __PRETTY_FUNCTION__));
}

bool Bridge::showRewardedVideo(const std::string& placementId, Kind kind) {
    if (!isRewardedVideoReady(placementId)) {
        return false;
    }
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    // Both flags must be down before the call, since onError reads them while it is answered. A
    // showing flag left from an earlier showing would send a failed start to onSkipped, and error_
    // would stay false.
    error_ = false;
    showing_ = false;
    // The Java side reports a failure to start through the error event before it answers.
    const bool started =
        core::toBool(ads::callNetwork(bridge_, "UnityAds_showRewardedVideo", placementId, __PRETTY_FUNCTION__));
    // Checked before the answer, so a reported error counts even when the answer is "true".
    if (error_) {
        return false;
    }
    if (!started) {
        // Without this, a Java side that neither shows nor reports would hold the caller for good.
        logger_.warn("%s: the Java side did not start the showing", __PRETTY_FUNCTION__);
        return false;
    }
    showing_ = true;
    (kind == Kind::Interstitial ? interstitialOnScreen_ : rewardedOnScreen_) = placementId;
    return true;
}

void Bridge::finish(const std::string& placementId, bool result) {
    ads::MediationManager& guard = ads::MediationManager::getInstance();
    // An empty note means nothing is on screen, so an event with an empty id must not match it.
    // The note is cleared before the guard is told: a repeated event then finds no match, and a
    // showing started from the guard's report would keep its own note.
    if (!placementId.empty() && rewardedOnScreen_ == placementId) {
        rewardedOnScreen_.clear();
        guard.finishRewardedVideo(result);
    } else if (!placementId.empty() && interstitialOnScreen_ == placementId) {
        interstitialOnScreen_.clear();
        // The result is dropped here: skipped and finished both just end an interstitial.
        guard.setInterstitialAdDone();
    }
}

void Bridge::onError(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    // During a show call both flags are false, so the first error only sets error_ and
    // showRewardedVideo returns false. After a successful start showing_ is true, so an error ends
    // the showing with result false.
    if (error_ || showing_) {
        onSkipped(placementId);
    } else {
        error_ = true;
    }
}

void Bridge::onSkipped(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    finish(placementId, false);
}

void Bridge::onFinished(const std::string& placementId) {
    logger_.debug("%s: placementId = %s", __PRETTY_FUNCTION__, placementId.c_str());
    finish(placementId, true);
}

}  // namespace unity_ads
}  // namespace qv
