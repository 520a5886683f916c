// An AdMob native ad: as the banner (qv::admob::BannerAd), for the Java side's native-ad view
// of one ad unit id, with debug lines of its life and its loads. Made only by
// qv::admob::Bridge, which outlives it; used on the Android UI thread.
#pragma once

#include <string>

#include "qv/ads/ViewAd.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace admob {

class Bridge;

class NativeAd : public ads::ViewAd {
public:
    NativeAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin, const std::string& adId);
    // Destroys the Java side's native ad, then removes the handlers.
    ~NativeAd() override;

    NativeAd(const NativeAd&) = delete;
    NativeAd& operator=(const NativeAd&) = delete;

    // One load message unless a load is out; the outcome comes through the load callback.
    void load() override;

private:
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onClicked();

    core::Logger& logger_;
    Bridge* plugin_;
};

}  // namespace admob
}  // namespace qv
