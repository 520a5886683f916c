// A full-screen ad that reports when it is done. Network plug-ins implement it; the null and
// multi forms of this library do too. Ads are shared between owners, so they travel in shared
// pointers. Called on the Android UI thread; callbacks run on the thread that delivers the event.
#pragma once

#include <functional>

namespace qv {
namespace ads {

class IInterstitialAd {
public:
    using ResultCallback = std::function<void()>;
    using ClickedCallback = std::function<void()>;

    IInterstitialAd() = default;
    IInterstitialAd(const IInterstitialAd&) = delete;
    IInterstitialAd& operator=(const IInterstitialAd&) = delete;

    // Asks the full-screen ad guard to deliver the interstitial completion it holds, whoever
    // registered it, before the callbacks are released. A derived ad that a delivered completion
    // reaches makes the same call first thing in its own destructor, while it is still whole.
    virtual ~IInterstitialAd();

    // An ad is ready to show.
    virtual bool isLoaded() const = 0;
    // Starts loading an ad if none is ready.
    virtual void load() = 0;
    // True when the ad is now on screen; the result callback runs later, when it is done.
    virtual bool show() = 0;
    virtual void setOnClickedCallback(const ClickedCallback& callback);

    // Replaces the result callback; an empty one drops it.
    void setResultCallback(const ResultCallback& callback);
    // Lets a multi form tell its own relay from a callback someone else set.
    const ResultCallback& getResultCallback() const { return resultCallback_; }
    // Runs the result callback, if one is set.
    void setDone();
    // Both run the click callback, if one is set; plug-ins use one or the other.
    void performClick();
    void doOnClicked();

private:
    ResultCallback resultCallback_;
    ClickedCallback clickedCallback_;
};

}  // namespace ads
}  // namespace qv
