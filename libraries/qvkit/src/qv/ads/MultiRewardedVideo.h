// Several network rewarded videos in priority order, shown as one: a show falls back from each
// child to the next until one is on screen, and that child's result is the form's own.
#pragma once

#include <memory>

#include "qv/ads/IRewardedVideo.h"

namespace qv {
namespace ads {

namespace detail {
template <typename Ad, typename... Result>
class FullScreenFallback;
}  // namespace detail

class MultiRewardedVideo : public IRewardedVideo {
public:
    // Logs through the process-wide system logger.
    MultiRewardedVideo();
    // The logger must outlive the video.
    explicit MultiRewardedVideo(const core::Logger& logger);
    // Takes its relays off the children, then asks the guard to deliver what it holds.
    ~MultiRewardedVideo() override;

    // Appends a child; the first added is tried first. A child may sit in several forms.
    void addItem(const std::shared_ptr<IRewardedVideo>& item);

    // True at the first loaded child; false with none.
    bool isLoaded() const override;
    // Asks every child that is not loaded to load.
    void load() override;
    // As the multi interstitial's show; the shown child's result reaches the form's callback
    // through setResult, debug line first.
    bool show() override;
    // Hands the callback to the current children; children added later do not get it.
    void setOnClickedCallback(const ClickedCallback& callback) override;

private:
    std::shared_ptr<detail::FullScreenFallback<IRewardedVideo, bool>> fallback_;
};

}  // namespace ads
}  // namespace qv
