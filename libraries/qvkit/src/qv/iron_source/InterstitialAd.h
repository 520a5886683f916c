// An ironSource interstitial of one placement. Readiness and loading are the SDK's, the same
// for every placement; the showing's end comes through the plug-in (see Bridge.h), and this
// ad then asks for the next interstitial and reports done.
#pragma once

#include <string>

#include "qv/ads/IInterstitialAd.h"
#include "qv/core/Logger.h"

namespace qv {
namespace iron_source {

class Bridge;

class InterstitialAd : public ads::IInterstitialAd {
public:
    InterstitialAd(core::Logger& logger, Bridge* plugin, std::string placementId);
    ~InterstitialAd() override;

    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    bool isLoaded() const override;
    void load() override;
    // False without a message while the guard holds an interstitial, and false when the SDK
    // has none ready or the Java side does not start the showing.
    bool show() override;

private:
    core::Logger& logger_;
    Bridge* plugin_;
    std::string placementId_;
};

}  // namespace iron_source
}  // namespace qv
