// A Unity Ads interstitial: a video placement shown as an interstitial. Ready when the SDK says
// the placement is, no load request; whatever the showing's end, it reports done.
#pragma once

#include <string>

#include "qv/ads/IInterstitialAd.h"
#include "qv/core/Logger.h"

namespace qv {
namespace unity_ads {

class Bridge;

class InterstitialAd : public ads::IInterstitialAd {
public:
    InterstitialAd(core::Logger& logger, Bridge* plugin, std::string placementId);
    ~InterstitialAd() override;

    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    bool isLoaded() const override;
    void load() override;
    // False without a message while the guard holds an interstitial, and false when the
    // placement is not ready or the showing does not start.
    bool show() override;

private:
    core::Logger& logger_;
    Bridge* plugin_;
    std::string placementId_;
};

}  // namespace unity_ads
}  // namespace qv
