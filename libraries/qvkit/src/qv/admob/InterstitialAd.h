// An AdMob interstitial: mirrors the Java side's ad object of one ad unit id. The end of a
// showing comes through the full-screen ad guard: the Java side's close finishes the guard's
// held completion, which replaces the used Java-side ad object with a fresh, unloaded one and
// then reports done. Made only by qv::admob::Bridge; used on the Android UI thread.
#pragma once

#include <string>

#include "qv/admob/FullScreenAdChannel.h"
#include "qv/ads/IInterstitialAd.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace admob {

class Bridge;

class InterstitialAd : public ads::IInterstitialAd {
public:
    InterstitialAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin, const std::string& adId);
    ~InterstitialAd() override;

    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    bool isLoaded() const override;
    void load() override;
    // False without a show message while the guard holds an interstitial, and false when the
    // Java side reports a failure to show or answers anything but "true".
    bool show() override;

    bool createInternalAd();
    bool destroyInternalAd();

private:
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onFailedToShow();
    void onClosed();
    void onClicked();
    // Run by the guard when the showing ends.
    void complete();

    core::Logger& logger_;
    Bridge* plugin_;
    detail::FullScreenAdChannel channel_;
};

}  // namespace admob
}  // namespace qv
