// The Unity Ads plug-in: the entry to the Unity Ads SDK in the app's Java part, over the
// message bridge. The SDK shows video placements: the interstitial and the rewarded video ask
// the same readiness question and make the same show call with their placement id, and differ
// only in what they report. A showing ends with one event naming its placement: finished
// (rewarded), skipped, or an error. An error while the show call is being answered means the
// showing did not start. The ads keep a pointer to the plug-in, which must outlive them.
//
// Threads: built on the engine thread; everything else, the events included, on the Android
// UI thread (the SDK reports there), so the plug-in takes no lock.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "qv/ads/AdEventHandlers.h"
#include "qv/ads/IInterstitialAd.h"
#include "qv/ads/IRewardedVideo.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace unity_ads {

class InterstitialAd;
class RewardedVideo;

class Bridge {
public:
    // What a showing reports when it ends.
    enum class Kind { Interstitial, RewardedVideo };

    // The platform bridge (the process-wide message bridge outside tests) and the system logger.
    Bridge();
    explicit Bridge(core::Logger& logger);
    Bridge(core::IMessageBridge& bridge, core::Logger& logger);
    ~Bridge();

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void initialize(const std::string& gameId, bool testModeEnabled);
    void setDebugModeEnabled(bool enabled);

    // ads: one of each kind per placement; a second creation gives the null ad of the kind.
    std::shared_ptr<ads::IRewardedVideo> createRewardedVideo(const std::string& placementId);
    // Called by the ads' destructors; false when the placement has no ad of the kind.
    bool destroyRewardedVideo(const std::string& placementId);
    std::shared_ptr<ads::IInterstitialAd> createInterstitialAd(const std::string& placementId);
    bool destroyInterstitialAd(const std::string& placementId);

    bool isRewardedVideoReady(const std::string& placementId) const;
    // True when the showing started: the placement was ready, the Java side answered "true"
    // and reported no error while it answered. The kind is what the showing's end reports.
    bool showRewardedVideo(const std::string& placementId, Kind kind = Kind::RewardedVideo);

    // Ends the showing of the placement at the guard with the result, if this plug-in put one
    // on screen: another network's ad held at the guard is never ended by this one's events.
    void finish(const std::string& placementId, bool result);

private:
    void onError(const std::string& placementId);
    void onSkipped(const std::string& placementId);
    void onFinished(const std::string& placementId);

    core::IMessageBridge& bridge_;
    core::Logger& logger_;
    // Set by an error event that comes while neither is set.
    bool error_ = false;
    // Set when a show call succeeded; cleared only by the next one.
    bool showing_ = false;
    // The placement of the showing of each kind this plug-in has on screen; empty: none.
    std::string interstitialOnScreen_;
    std::string rewardedOnScreen_;
    std::map<std::string, RewardedVideo*> rewardedVideos_;
    std::map<std::string, InterstitialAd*> interstitialAds_;
    ads::AdEventHandlers handlers_;
};

}  // namespace unity_ads
}  // namespace qv
