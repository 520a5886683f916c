/*
 * Puts a network's show between two calls to the process-wide guard: a check before it and the
 * registration of the completion after it. The guard's lock is not held across these steps, so the
 * second call can still refuse. Nothing is stored here, and the two kinds do not block each other.
 */
#include "qv/ads/GuardedShow.h"

#include <utility>

namespace qv {
namespace ads {

bool GuardedShow::interstitial(const core::Logger& logger, const char* operation,
                               const std::function<bool()>& networkShow,
                               MediationManager::InterstitialCompletion completion) {
    MediationManager& guard = MediationManager::getInstance();
    if (guard.isShowingInterstitialAd()) {
        logger.warn("%s: another interstitial is on screen", operation);
        return false;
    }
    // A failed show returns before the registration, so the guard is not left holding a completion
    // for an ad that never appeared.
    if (!networkShow()) {
        return false;
    }
    if (!guard.startInterstitialAd(std::move(completion))) {
        logger.warn("%s: another interstitial started meanwhile; this showing goes unreported", operation);
        return false;
    }
    return true;
}

bool GuardedShow::rewardedVideo(const core::Logger& logger, const char* operation,
                                const std::function<bool()>& networkShow,
                                MediationManager::RewardedCompletion completion) {
    MediationManager& guard = MediationManager::getInstance();
    if (guard.isShowingRewardedVideo()) {
        logger.warn("%s: another rewarded video is on screen", operation);
        return false;
    }
    if (!networkShow()) {
        return false;
    }
    // On refusal the completion moved in here is dropped without being run.
    if (!guard.startRewardedVideo(std::move(completion))) {
        logger.warn("%s: another rewarded video started meanwhile; this showing goes unreported", operation);
        return false;
    }
    return true;
}

}  // namespace ads
}  // namespace qv
