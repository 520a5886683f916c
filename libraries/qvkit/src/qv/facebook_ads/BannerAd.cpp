/*
 * Connects the Java side's banner events to the shared view-ad code, which keeps the load state.
 */
#include "qv/facebook_ads/BannerAd.h"

#include "qv/facebook_ads/Bridge.h"

namespace qv {
namespace facebook_ads {

// plugin must stay valid until the destructor has run, since that calls destroyBannerAd through
// it.
BannerAd::BannerAd(core::IMessageBridge& bridge, Bridge* plugin, const std::string& adId)
    : ViewAd(bridge, "FacebookBannerAd", adId), plugin_(plugin) {
    addHandler("onLoaded", [this](const std::string&) { loadEnded(true); });
    addHandler("onFailedToLoad", [this](const std::string&) { loadEnded(false); });
    addHandler("onClicked", [this](const std::string&) { performClick(); });
}

BannerAd::~BannerAd() {
    plugin_->destroyBannerAd(adId());
    removeHandlers();
}

void BannerAd::load() {
    requestLoad();
}

}  // namespace facebook_ads
}  // namespace qv
