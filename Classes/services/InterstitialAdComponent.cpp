/*
 * Shows an interstitial for one ad place and hands control back to the screen that asked for it.
 * showAd checks the ad-free and interval rule first, then whether an ad is loaded; a refusal runs
 * the callback on the spot. A showing pauses the music and gives the ad service a closure around
 * the poster from holdUntilPosted. That poster moves the end of the ad to the engine thread, where
 * onInterstitialClosed runs the callback and resumes the music. A retain taken before the showing
 * is matched by a release after the posted task, so the component can outlive its node.
 */
#include "services/InterstitialAdComponent.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/Node.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "services/ConfigDefaults.h"
#include "services/ServiceLocator.h"

namespace fortara {

namespace {

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// The wall clock in whole seconds since the epoch, truncated.
constexpr std::int64_t kMicrosPerSecond = 1'000'000;

std::int64_t nowSeconds() {
    return engine::Clock::get().wallClockMicros() / kMicrosPerSecond;
}

}  // namespace

InterstitialAdComponent* InterstitialAdComponent::create(AdsInterface::AdSpaceId place) {
    FORTARA_BREADCRUMB();
    auto* component = new InterstitialAdComponent();
    // A failed component has not been autoreleased yet, so it is deleted directly here.
    if (!component->initWithParams(place)) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool InterstitialAdComponent::initWithParams(AdsInterface::AdSpaceId place) {
    FORTARA_BREADCRUMB();
    place_ = place;
    setName(qv::toString(kNamePrefix, static_cast<std::int32_t>(place)));
    return true;
}

InterstitialAdComponent* InterstitialAdComponent::setCallback(Callback callback) {
    callback_ = std::move(callback);
    return this;
}

const std::string& InterstitialAdComponent::getScreenName() const {
    return screenName_;
}

void InterstitialAdComponent::setScreenName(const std::string& name) {
    screenName_ = name;
}

void InterstitialAdComponent::onAdd() {
    FORTARA_BREADCRUMB();
    engine::Component::onAdd();
    AdsInterface* ads = ServiceLocator::getAds();
    // Asking this early gives the ad time to arrive, since showAd does not wait for a load.
    if (!ads->hasInterstitialAd(place_)) {
        ads->loadInterstitialAd(place_);
    }
}

bool InterstitialAdComponent::hasAd() {
    return ServiceLocator::getAds()->hasInterstitialAd(place_);
}

bool InterstitialAdComponent::canShowAd() {
    FORTARA_BREADCRUMB();
    if (IAPManager::getInstance().isAdFree()) {
        return false;
    }
    const std::int64_t interval =
        ServiceLocator::getConfig()->getLong(config::remote::kInterstitialAdInterval);
    // With an interval of 60 and a saved time of 1000, a call at 1059 gives 59 and is refused,
    // while 1060 gives 60 and passes. A saved time in the future gives a negative result, which a
    // positive interval also refuses.
    std::int64_t elapsed = 0;
    // Only a corrupt item 29 far before the epoch overflows; so long ago counts as passed.
    if (__builtin_sub_overflow(nowSeconds(), qv::get<saved::LastInterstitialTime>(), &elapsed)) {
        return true;
    }
    return elapsed >= interval;
}

void InterstitialAdComponent::updateLastTimeInterstialDisplayed() {
    FORTARA_BREADCRUMB();
    qv::set<saved::LastInterstitialTime>(nowSeconds());
}

void InterstitialAdComponent::invokeCallback() {
    if (callback_) {
        callback_();
    }
}

bool InterstitialAdComponent::showAd() {
    FORTARA_BREADCRUMB();
    if (!canShowAd()) {
        invokeCallback();
        return false;
    }
    AdsInterface* ads = ServiceLocator::getAds();
    if (!ads->hasInterstitialAd(place_)) {
        // This load serves a later call; the present one still ends without an ad.
        ads->loadInterstitialAd(place_);
        invokeCallback();
        return false;
    }
    pauseMusic();
    Poster post = holdUntilPosted();
    // The bare `this` in both closures stays valid because of the reference holdUntilPosted has
    // just taken.
    ads->showInterstitialAd(place_, [post, this] { post([this] { onInterstitialClosed(); }); });
    // The interval counts from the moment of showing.
    updateLastTimeInterstialDisplayed();
    return true;
}

void InterstitialAdComponent::onInterstitialClosed() {
    // A component that lost its owner drops the screen's callback, but the music still resumes.
    if (getOwner() != nullptr) {
        runScreenCallback(getName().c_str(), [this] { invokeCallback(); });
    } else {
        logger().info("%s: no owner node any more; the callback is dropped", getName().c_str());
    }
    // This is reached even when the callback threw, because runScreenCallback swallows the
    // exception.
    resumeMusic();
}

InterstitialAdComponent::Poster InterstitialAdComponent::holdUntilPosted() {
    engine::Node* owner = getOwner();
    // The scheduler is chosen now, because the poster may run on another thread after the owner
    // has gone.
    engine::Scheduler* scheduler =
        owner != nullptr ? owner->getScheduler() : engine::Director::getInstance()->getScheduler();
    retain();
    // Copies of a std::function copy its captures, so the flag is shared for all copies of the
    // poster to see the same one.
    auto posted = std::make_shared<std::atomic<bool>>(false);
    InterstitialAdComponent* self = this;
    return [self, scheduler, posted](Task task) {
        // The exchange reads and sets in one step, so one caller alone sees false. A second post
        // would release a reference that was taken once.
        if (posted->exchange(true)) {
            logger().warn("ad component: a second result of one show is ignored");
            return;
        }
        scheduler->performFunctionInEngineThread([self, task = std::move(task)] {
            try {
                task();
            } catch (const std::exception& e) {
                logger().error("ad component: the result of a show failed: %s", e.what());
            } catch (...) {
                logger().error("ad component: the result of a show failed");
            }
            // Standing after the try block, the release follows a failed task too. It must be the
            // last use of self, as it may destroy the component.
            self->release();
        });
    };
}

void InterstitialAdComponent::runScreenCallback(const char* component, const Task& call) {
    try {
        call();
    } catch (const std::exception& e) {
        logger().error("%s: the screen's callback threw: %s", component, e.what());
    } catch (...) {
        logger().error("%s: the screen's callback threw", component);
    }
}

void InterstitialAdComponent::pauseMusic() {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->pauseBackgroundMusic();
    }
}

void InterstitialAdComponent::resumeMusic() {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->resumeBackgroundMusic();
    }
}

}  // namespace fortara
