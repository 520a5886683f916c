// The ironSource plug-in: the entry to the ironSource SDK in the app's Java part, over the
// message bridge. Readiness and the interstitial's load concern the SDK as a whole; only the
// show calls name a placement. The plug-in keeps the showing's state itself (the reward mark,
// the placement of the last show, which kind it put on screen), shared by all its ads, and
// ends each showing at the full-screen ad guard. The ads keep a pointer to the plug-in, which
// must outlive them.
//
// Threads: built on the engine thread; initialize, the ads' creation and their operations run
// on the Android UI thread; the events arrive on whatever thread the Java part reports them.
// One spin lock guards the state the events touch. It is never held across a call out: the
// guard is called, and so a completion runs, after it is released, so a completion may come
// back into the plug-in (show the next ad, release its own) without spinning on it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "qv/ads/AdEventHandlers.h"
#include "qv/ads/IInterstitialAd.h"
#include "qv/ads/IRewardedVideo.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"
#include "qv/core/SpinLock.h"

namespace qv {
namespace iron_source {

class InterstitialAd;
class RewardedVideo;

class Bridge {
public:
    // The platform bridge (the process-wide message bridge outside tests) and the system logger.
    Bridge();
    explicit Bridge(core::Logger& logger);
    Bridge(core::IMessageBridge& bridge, core::Logger& logger);
    // A closing still pending then finds the plug-in gone and does nothing.
    ~Bridge();

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void initialize(const std::string& appKey);

    // ads: one of each kind per placement; a second creation gives the null ad of the kind.
    std::shared_ptr<ads::IRewardedVideo> createRewardedVideo(const std::string& placementId);
    // Called by the ads' destructors; false when the placement has no ad of the kind.
    bool destroyRewardedVideo(const std::string& placementId);
    std::shared_ptr<ads::IInterstitialAd> createInterstitialAd(const std::string& placementId);
    bool destroyInterstitialAd(const std::string& placementId);

    // the SDK's messages
    void loadInterstitial();
    bool hasInterstitial() const;
    // True when the Java side started the showing (answered "true"); false, sending nothing
    // more, when no interstitial is ready.
    bool showInterstitial(const std::string& placementId);
    bool hasRewardedVideo() const;
    bool showRewardedVideo(const std::string& placementId);

    // Seconds between a rewarded video's closed event and the end of its showing: 0 until set,
    // then at least 1. A value that is not a finite number is refused and the old one stays.
    void setCloseTimeout(float seconds);
    float getCloseTimeout() const;

private:
    enum class Kind { Interstitial, RewardedVideo };
    // What the events share with a pending closing, which may outlive the plug-in.
    struct Showings;

    bool show(Kind kind, const char* tag, const std::string& placementId, const char* operation);
    // Under the lock: a released ad's showing is over for this plug-in.
    void forgetShowing(Kind kind, const std::string& placementId);

    void onRewarded(const std::string& placementId);
    void onFailed();
    void onOpened();
    void onClosed();
    void onRewardClicked();
    void onInterstitialOpened();
    void onInterstitialFailed();
    void onInterstitialClosed();
    void onInterstitialClicked();

    // Ends this plug-in's showing of the kind at the guard, if it has one on screen; a failed
    // showing first loses its reward, in the same hold of the lock.
    static void finish(const std::shared_ptr<Showings>& showings, Kind kind, bool failed = false);

    core::IMessageBridge& bridge_;
    core::Logger& logger_;
    std::shared_ptr<Showings> showings_;
    // Written on the UI thread, read by the click events; under the lock in showings_.
    std::map<std::string, RewardedVideo*> rewardedVideos_;
    std::map<std::string, InterstitialAd*> interstitialAds_;
    std::string currentPlacementId_;
    ads::AdEventHandlers handlers_;
};

}  // namespace iron_source
}  // namespace qv
