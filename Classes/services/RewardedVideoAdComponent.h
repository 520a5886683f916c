// A node component that shows the rewarded video of one ad place and tells the screen whether
// the reward was earned. In Anytime mode it shows whenever asked and a video is loaded; in
// Interval mode only under the interstitial rule. It counts the videos watched to their reward
// (saved item 41) and reports the watch events. The result callback runs in every case: with
// false inside showAd when no video showed, on the engine thread in a later frame when one did.
// Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/InterstitialAdComponent.h"

namespace fortara {

class RewardedVideoAdComponent : public InterstitialAdComponent {
public:
    // Any value other than Anytime behaves as Interval.
    enum class AdMode : std::int32_t {
        Anytime = 0,
        Interval = 1,
    };
    // True when the reward was earned.
    using ResultCallback = std::function<void(bool earned)>;

    static constexpr const char* kNamePrefix = "rewarded_video_ad_component_";
    // The floating text shown when a video was allowed but none is loaded.
    static constexpr const char* kNoAdsPopupTag = "no_ad";
    static constexpr const char* kNoAdsTextKey = "info_dialog_no_ads_key";

    // Watch events.
    static constexpr const char* kWatchNoAds = "watch_no_ads";
    static constexpr const char* kWatchShow = "watch_show";
    static constexpr const char* kWatchDone = "watch_done";
    static constexpr const char* kWatchError = "watch_error";

    // Autoreleased; null when initialisation fails.
    static RewardedVideoAdComponent* create(AdsInterface::AdSpaceId place, AdMode mode);

    // Replaces the result callback; it stays set after it has run.
    RewardedVideoAdComponent* setCallback(ResultCallback callback);
    void setMode(AdMode mode) { mode_ = mode; }
    AdMode getMode() const { return mode_; }

    bool showAd() override;
    bool hasAd() override;
    const std::string& getScreenName() const override;
    void setScreenName(const std::string& name) override;
    // Anytime: true; otherwise the interstitial rule.
    bool canShowAd() override;
    // Stores place and mode and sets the component name.
    virtual bool initWithParams(AdsInterface::AdSpaceId place, AdMode mode);

    // Reports the event for the screen; "watch_done" also counts the video and sends the
    // conversion at the milestone counts.
    void trackWatchAd(const std::string& event);
    // Runs the result callback with the flag if set.
    void invokeCallback(bool earned);

    // Asks for a load when the place has no video loaded.
    void onAdd() override;

protected:
    RewardedVideoAdComponent() = default;
    using InterstitialAdComponent::initWithParams;

private:
    // The posted end of a shown video.
    void onVideoEnded(bool earned);

    AdMode mode_ = AdMode::Anytime;
    ResultCallback resultCallback_;
};

}  // namespace fortara
