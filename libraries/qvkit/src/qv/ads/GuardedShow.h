// How a network ad's show goes through the full-screen ad guard: refused, without a word to
// the network, while the guard holds an ad of the kind (its end would reach the held
// completion, and this caller would never hear of it); else the network's show, and, when
// that started the showing, the ad's completion handed to the guard.
#pragma once

#include <functional>

#include "qv/ads/MediationManager.h"
#include "qv/core/Logger.h"

namespace qv {
namespace ads {

class GuardedShow {
public:
    // True when the network started the showing and the guard holds the completion.
    // `operation` names the ad's show in the warning lines.
    static bool interstitial(const core::Logger& logger, const char* operation,
                             const std::function<bool()>& networkShow,
                             MediationManager::InterstitialCompletion completion);
    static bool rewardedVideo(const core::Logger& logger, const char* operation,
                              const std::function<bool()>& networkShow, MediationManager::RewardedCompletion completion);
};

}  // namespace ads
}  // namespace qv
