/*
 * Takes one rewarded video from request to result. showAd checks the showing rule, then whether a
 * video is loaded, then covers the screen, pauses the music and starts the video. The service's
 * answer is posted to onVideoEnded, which tells the screen, asks for the next video and undoes the
 * cover and the pause. Those two pairs are split across the two methods, so a change to one needs
 * its match in the other.
 */
#include "services/RewardedVideoAdComponent.h"

#include <limits>
#include <utility>

#include "Utils.h"
#include "constants/ConversionMilestones.h"
#include "engine/director/Director.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

}  // namespace

RewardedVideoAdComponent* RewardedVideoAdComponent::create(AdsInterface::AdSpaceId place, AdMode mode) {
    FORTARA_BREADCRUMB();
    auto* component = new RewardedVideoAdComponent();
    if (!component->initWithParams(place, mode)) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool RewardedVideoAdComponent::initWithParams(AdsInterface::AdSpaceId place, AdMode mode) {
    FORTARA_BREADCRUMB();
    place_ = place;
    mode_ = mode;
    setName(qv::toString(kNamePrefix, static_cast<std::int32_t>(place)));
    return true;
}

RewardedVideoAdComponent* RewardedVideoAdComponent::setCallback(ResultCallback callback) {
    resultCallback_ = std::move(callback);
    return this;
}

const std::string& RewardedVideoAdComponent::getScreenName() const {
    return screenName_;
}

void RewardedVideoAdComponent::setScreenName(const std::string& name) {
    screenName_ = name;
}

void RewardedVideoAdComponent::onAdd() {
    FORTARA_BREADCRUMB();
    // Names the engine's base class directly, so whatever InterstitialAdComponent does on
    // attaching is not run here.
    engine::Component::onAdd();
    AdsInterface* ads = ServiceLocator::getAds();
    if (!ads->hasRewardedVideoAd(place_)) {
        ads->loadRewardedVideoAd(place_);
    }
}

bool RewardedVideoAdComponent::hasAd() {
    return ServiceLocator::getAds()->hasRewardedVideoAd(place_);
}

bool RewardedVideoAdComponent::canShowAd() {
    if (mode_ == AdMode::Anytime) {
        return true;
    }
    return InterstitialAdComponent::canShowAd();
}

void RewardedVideoAdComponent::invokeCallback(bool earned) {
    // Calling an empty std::function throws, so a component with no callback set is passed over.
    if (resultCallback_) {
        resultCallback_(earned);
    }
}

bool RewardedVideoAdComponent::showAd() {
    FORTARA_BREADCRUMB();
    // A refusal by the rule reports no watch event and shows no text, unlike a missing video
    // below.
    if (!canShowAd()) {
        invokeCallback(false);
        return false;
    }
    AdsInterface* ads = ServiceLocator::getAds();
    if (!ads->hasRewardedVideoAd(place_)) {
        trackWatchAd(kWatchNoAds);
        ads->loadRewardedVideoAd(place_);
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        // Centred in the window: 1280 x 720 puts the text at (640, 360).
        PopupManager::getInstance().addPopupText(kNoAdsPopupTag, kNoAdsTextKey,
                                                 engine::Vec2(window.width * 0.5f, window.height * 0.5f));
        invokeCallback(false);
        return false;
    }
    Utils::pushLoadingLayer();
    pauseMusic();
    trackWatchAd(kWatchShow);
    // The poster is copied into the callback, which has to outlast this call: showAd returns
    // before the result is handled.
    Poster post = holdUntilPosted();
    // The result arrives on the thread that delivers it (the UI thread): only post from there.
    ads->showRewardedVideoAd(place_,
                             [post, this](bool earned) { post([this, earned] { onVideoEnded(earned); }); });
    // A rewarded video also restarts the interstitial interval.
    updateLastTimeInterstialDisplayed();
    // True means only that the video was asked for; whether the reward was earned comes later
    // through the callback.
    return true;
}

void RewardedVideoAdComponent::onVideoEnded(bool earned) {
    // The cover and the paused music are undone whether or not the screen is still there:
    // a cover left behind would swallow every touch of the scene.
    if (getOwner() != nullptr) {
        runScreenCallback(getName().c_str(), [this, earned] { invokeCallback(earned); });
    } else {
        logger().info("%s: no owner node any more; the result callback is dropped", getName().c_str());
    }
    ServiceLocator::getAds()->loadRewardedVideoAd(place_);
    Utils::popLoadingLayer();
    resumeMusic();
    // Runs with or without an owner, so a video watched to its reward counts even when its screen
    // has gone. "watch_error" covers every result without a reward, not just failures.
    trackWatchAd(earned ? kWatchDone : kWatchError);
}

void RewardedVideoAdComponent::trackWatchAd(const std::string& event) {
    if (event == kWatchDone) {
        // The count includes this video: with 4 saved, the milestones are looked up for 5.
        const std::uint64_t count = qv::get<saved::RewardedVideos>() + 1;
        // Keeps the cast below in range. Past 2147483647 no conversion is looked up, but the count
        // is still saved and the event still sent.
        if (count <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            const auto conversion = conversionEventFor(
                ConversionMilestones.watchedVideos, WatchAdConversionEvent, static_cast<std::int32_t>(count));
            if (conversion) {
                ServiceLocator::getAnalytics()->trackConversion(*conversion);
            }
        }
        // Saved whether or not a milestone was hit; otherwise the next video would be looked up
        // under the same number.
        qv::set<saved::RewardedVideos>(count);
    }
    TrackHelper::getInstance().trackEventWatch(screenName_, event);
}

}  // namespace fortara
