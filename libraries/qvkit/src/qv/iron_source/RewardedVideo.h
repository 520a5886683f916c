// An ironSource rewarded video of one placement. Readiness is the SDK's, the same for every
// placement, and there is no load request; the showing's end and its reward come through the
// plug-in (see Bridge.h), which hands the guard's result to this video.
#pragma once

#include <string>

#include "qv/ads/IRewardedVideo.h"
#include "qv/core/Logger.h"

namespace qv {
namespace iron_source {

class Bridge;

class RewardedVideo : public ads::IRewardedVideo {
public:
    RewardedVideo(core::Logger& logger, Bridge* plugin, std::string placementId);
    ~RewardedVideo() override;

    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    bool isLoaded() const override;
    void load() override;
    // False without a message while the guard holds a rewarded video, and false when the SDK
    // has none ready or the Java side does not start the showing.
    bool show() override;

private:
    core::Logger& logger_;
    Bridge* plugin_;
    std::string placementId_;
};

}  // namespace iron_source
}  // namespace qv
