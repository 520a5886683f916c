// An audience-network native ad: as the banner (qv::facebook_ads::BannerAd), for the Java
// side's native-ad view of one placement id, with debug lines of its loads. The network's native
// ad serves one load: every load after the first starts from a new Java-side ad. Made only by
// qv::facebook_ads::Bridge, which outlives it; used on the Android UI thread.
#pragma once

#include <string>

#include "qv/ads/ViewAd.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace facebook_ads {

class Bridge;

class NativeAd : public ads::ViewAd {
public:
    NativeAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin, const std::string& adId);
    // Removes the handlers, then destroys the Java side's native ad.
    ~NativeAd() override;

    NativeAd(const NativeAd&) = delete;
    NativeAd& operator=(const NativeAd&) = delete;

    // Unless a load is out: after the first load, the Java side's ad is made again; then one
    // load message. The outcome comes through the load callback.
    void load() override;

    // The Java side's inner ad of this view; the answers are not acted on.
    bool createInternalAd();
    bool destroyInternalAd();

private:
    void onFailedToLoad(const std::string& message);

    core::Logger& logger_;
    Bridge* plugin_;
    bool requested_ = false;
};

}  // namespace facebook_ads
}  // namespace qv
