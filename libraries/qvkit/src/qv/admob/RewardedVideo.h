// An AdMob rewarded video: as the AdMob interstitial (see InterstitialAd.h), with the reward.
// The Java side's reward event marks the showing as earned; the close finishes the guard's
// held completion with that mark, which recreates the Java-side ad object and reports it.
#pragma once

#include <string>

#include "qv/admob/FullScreenAdChannel.h"
#include "qv/ads/IRewardedVideo.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace admob {

class Bridge;

class RewardedVideo : public ads::IRewardedVideo {
public:
    RewardedVideo(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin, const std::string& adId);
    ~RewardedVideo() override;

    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    bool isLoaded() const override;
    void load() override;
    // False without a show message while the guard holds a rewarded video, and false when the
    // Java side reports a failure to show or answers anything but "true".
    bool show() override;

    // Clears the reward mark: a fresh ad object has earned nothing.
    bool createInternalAd();
    bool destroyInternalAd();

private:
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onFailedToShow();
    void onReward();
    void onClosed();
    void complete(bool earned);

    core::Logger& logger_;
    Bridge* plugin_;
    detail::FullScreenAdChannel channel_;
    bool rewarded_ = false;
};

}  // namespace admob
}  // namespace qv
