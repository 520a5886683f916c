// The process-wide full-screen ad guard: at most one interstitial and at most one rewarded video
// on screen at a time, across every ad network, and the end of the one on screen delivered once.
// A network ad hands the guard its completion when its show succeeds; the network's close event,
// or the destruction of an ad object, makes the guard run that completion and forget it. The two
// kinds are independent of each other.
//
// Any thread may call it. One spin lock serialises every operation of both kinds; a completion is
// taken out under the lock and run after it is released, so a completion may call the guard (to
// show the next ad, say) without spinning on its own lock.
#pragma once

#include <functional>

#include "qv/core/SpinLock.h"

namespace qv {
namespace ads {

class MediationManager {
public:
    using InterstitialCompletion = std::function<void()>;
    // True when the reward was earned.
    using RewardedCompletion = std::function<void(bool earned)>;

    // Created on first use and never destroyed: an ad released while the process exits still
    // finds it. A completion still held then is never run.
    static MediationManager& getInstance();

    MediationManager(const MediationManager&) = delete;
    MediationManager& operator=(const MediationManager&) = delete;

    // interstitial

    // Holds the completion and clears the destroyed flag; false, changing nothing, while one is
    // already held.
    bool startInterstitialAd(InterstitialCompletion completion);
    // The network's close event: runs and drops the held completion and clears the flag.
    bool finishInterstitialAd();
    // The end reported in another form: runs and drops the held completion; the flag stays.
    bool setInterstitialAdDone();
    // An ad object going away: runs and drops the held completion, whoever registered it, and
    // sets the flag.
    bool destroyInterstitialAd();
    // Whether an interstitial's completion is held: a show of that kind is refused until it ends.
    bool isShowingInterstitialAd() const;

    // rewarded video

    bool startRewardedVideo(RewardedCompletion completion);
    bool finishRewardedVideo(bool result);
    // Runs the held completion with false.
    bool destroyRewardedVideo();
    bool isShowingRewardedVideo() const;

    // The finish, done and destroy operations answer true when they ran a completion; with none
    // held they change nothing and answer the kind's flag: whether the last completion of the kind
    // was ended by a destruction.

private:
    MediationManager() = default;
    ~MediationManager() = default;

    // Both kinds' state, under one lock.
    mutable core::SpinLock lock_;
    InterstitialCompletion interstitial_;
    RewardedCompletion rewarded_;
    bool interstitialDestroyed_ = false;
    bool rewardedDestroyed_ = false;
};

}  // namespace ads
}  // namespace qv
