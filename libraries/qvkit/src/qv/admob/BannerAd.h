// An AdMob banner: mirrors the Java side's banner view of one ad unit id, which keeps the
// view's state; this object adds the load bookkeeping and the view's events (loaded, failed
// to load, clicked) to the load and click callbacks set on it. Writes no log lines. Made only
// by qv::admob::Bridge, which outlives it; used on the Android UI thread.
#pragma once

#include <string>

#include "qv/ads/ViewAd.h"
#include "qv/core/IMessageBridge.h"

namespace qv {
namespace admob {

class Bridge;

class BannerAd : public ads::ViewAd {
public:
    BannerAd(core::IMessageBridge& bridge, Bridge* plugin, const std::string& adId);
    // Destroys the Java side's banner, then removes the handlers.
    ~BannerAd() override;

    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    // One load message unless a load is out; the outcome comes through the load callback.
    void load() override;

private:
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onClicked();

    Bridge* plugin_;
};

}  // namespace admob
}  // namespace qv
