// A Unity Ads rewarded video of one placement: ready when the SDK says the placement is, no
// load request; the showing's end comes through the plug-in (see Bridge.h) and reports
// whether the video was watched to its end.
#pragma once

#include <string>

#include "qv/ads/IRewardedVideo.h"
#include "qv/core/Logger.h"

namespace qv {
namespace unity_ads {

class Bridge;

class RewardedVideo : public ads::IRewardedVideo {
public:
    RewardedVideo(core::Logger& logger, Bridge* plugin, std::string placementId);
    ~RewardedVideo() override;

    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    bool isLoaded() const override;
    void load() override;
    // False without a message while the guard holds a rewarded video, and false when the
    // placement is not ready or the showing does not start.
    bool show() override;

private:
    core::Logger& logger_;
    Bridge* plugin_;
    std::string placementId_;
};

}  // namespace unity_ads
}  // namespace qv
