// The interstitial handed out when a network cannot create one: never loaded, never shown, and
// it never runs a callback.
#pragma once

#include "qv/ads/IInterstitialAd.h"

namespace qv {
namespace ads {

class NullInterstitialAd : public IInterstitialAd {
public:
    bool isLoaded() const override { return false; }
    void load() override {}
    bool show() override { return false; }
};

}  // namespace ads
}  // namespace qv
