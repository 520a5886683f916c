// An audience-network rewarded video: as the interstitial (see InterstitialAd.h), with the
// reward. The opened event clears the reward mark, the reward event sets it, and the close
// finishes the guard's held completion with it; a failed load replaces the Java-side object.
// The destruction does not tell the Java side: the ads back-end keeps its videos for the
// whole run.
#pragma once

#include <string>

#include "qv/ads/IRewardedVideo.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"
#include "qv/facebook_ads/PlacementMessages.h"

namespace qv {
namespace facebook_ads {

class RewardedVideo : public ads::IRewardedVideo {
public:
    // Registers the video's event handlers; sends nothing.
    RewardedVideo(core::IMessageBridge& bridge, core::Logger& logger, const std::string& placementId);
    ~RewardedVideo() override;

    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    // Asks the Java side every time.
    bool isLoaded() const override;
    // Sends one load request unless a load is out.
    void load() override;
    // False without a message while the guard holds a rewarded video; false when the video is
    // not loaded or the Java side answers the show with anything but "true".
    bool show() override;

    void createInternalVideo();
    void destroyInternalVideo();

private:
    void onReward();
    void onFailedToLoad(const std::string& message);
    void onLoaded();
    void onOpened();
    void onClosed();
    void complete(bool earned);

    core::Logger& logger_;
    detail::PlacementMessages messages_;
    bool rewarded_ = false;
    bool loading_ = false;
    // As the interstitial's: a close counts only while the guard holds this video's showing.
    bool onScreen_ = false;
};

}  // namespace facebook_ads
}  // namespace qv
