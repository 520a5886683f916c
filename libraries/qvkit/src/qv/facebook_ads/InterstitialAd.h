// An audience-network interstitial: mirrors the Java side's ad object of one placement id.
// The end of a showing comes through the full-screen ad guard: the Java side's close finishes
// the guard's held completion, which replaces the used Java-side object with a fresh,
// unloaded one and then reports done. Made only by qv::facebook_ads::Bridge; used on the
// Android UI thread.
#pragma once

#include <string>

#include "qv/ads/IInterstitialAd.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"
#include "qv/facebook_ads/PlacementMessages.h"

namespace qv {
namespace facebook_ads {

class Bridge;

class InterstitialAd : public ads::IInterstitialAd {
public:
    // Registers the ad's event handlers; sends nothing (the bridge's creation made the Java-side object).
    InterstitialAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin, const std::string& placementId);
    ~InterstitialAd() override;

    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    // Asks the Java side every time.
    bool isLoaded() const override;
    // Sends one load request unless the ad is loaded or a load is out.
    void load() override;
    // False without a message while the guard holds an interstitial; false when the ad is not
    // loaded or the Java side answers the show with anything but "true".
    bool show() override;

    bool createInternalAd();
    bool destroyInternalAd();

private:
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onClosed();
    void onClicked();
    // Run by the guard when the showing ends.
    void complete();

    core::Logger& logger_;
    Bridge* plugin_;
    detail::PlacementMessages messages_;
    bool loading_ = false;
    // From a show the guard took until its completion ran: only then is a close this ad's own,
    // so a stray one cannot end another network's interstitial held at the guard.
    bool onScreen_ = false;
};

}  // namespace facebook_ads
}  // namespace qv
