// A full-screen video that reports whether the reward was earned. Network plug-ins implement it;
// the null and multi forms of this library do too. Ads are shared between owners, so they travel
// in shared pointers. Called on the Android UI thread; callbacks run on the thread that delivers
// the event.
#pragma once

#include <functional>

#include "qv/core/Logger.h"

namespace qv {
namespace ads {

class IRewardedVideo {
public:
    // True when the reward was earned.
    using ResultCallback = std::function<void(bool earned)>;
    using ClickedCallback = std::function<void()>;

    // The logger must outlive the video.
    explicit IRewardedVideo(const core::Logger& logger) : logger_(logger) {}
    IRewardedVideo(const IRewardedVideo&) = delete;
    IRewardedVideo& operator=(const IRewardedVideo&) = delete;

    // Asks the full-screen ad guard to deliver the rewarded completion it holds, with false,
    // whoever registered it, before the callbacks are released. A derived video that a delivered
    // completion reaches makes the same call first thing in its own destructor, while it is still
    // whole.
    virtual ~IRewardedVideo();

    // A video is ready to show.
    virtual bool isLoaded() const = 0;
    // Starts loading a video if none is ready.
    virtual void load() = 0;
    // True when the video is now on screen; the result callback runs later, when it is done.
    virtual bool show() = 0;
    virtual void setOnClickedCallback(const ClickedCallback& callback);

    // Replaces the result callback; an empty one drops it.
    void setResultCallback(const ResultCallback& callback);
    // Lets a multi form tell its own relay from a callback someone else set.
    const ResultCallback& getResultCallback() const { return resultCallback_; }
    // Writes one debug line, then runs the result callback with the result, if one is set.
    void setResult(bool result);
    // Runs the click callback, if one is set.
    void doOnClicked();

private:
    const core::Logger& logger_;
    ResultCallback resultCallback_;
    ClickedCallback clickedCallback_;
};

}  // namespace ads
}  // namespace qv
