// The rewarded video handed out when a network cannot create one: never loaded, never shown, and
// it never runs a callback.
#pragma once

#include "qv/ads/IRewardedVideo.h"

namespace qv {
namespace ads {

class NullRewardedVideo : public IRewardedVideo {
public:
    // The logger must outlive the video.
    explicit NullRewardedVideo(const core::Logger& logger) : IRewardedVideo(logger) {}

    bool isLoaded() const override { return false; }
    void load() override {}
    bool show() override { return false; }
};

}  // namespace ads
}  // namespace qv
