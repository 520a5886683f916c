#include "qv/admob/BannerAd.h"

#include "qv/admob/Bridge.h"

namespace qv {
namespace admob {

BannerAd::BannerAd(core::IMessageBridge& bridge, Bridge* plugin, const std::string& adId)
    : ViewAd(bridge, "AdMobBannerAd", adId), plugin_(plugin) {
    addHandler("onLoaded", [this](const std::string&) { onLoaded(); });
    addHandler("onFailedToLoad", [this](const std::string& message) { onFailedToLoad(message); });
    addHandler("onClicked", [this](const std::string&) { onClicked(); });
}

BannerAd::~BannerAd() {
    plugin_->destroyBannerAd(adId());
    removeHandlers();
}

void BannerAd::load() {
    requestLoad();
}

void BannerAd::onLoaded() {
    loadEnded(true);
}

// The error text is the native ad's to log; a banner writes nothing.
void BannerAd::onFailedToLoad(const std::string&) {
    loadEnded(false);
}

void BannerAd::onClicked() {
    performClick();
}

}  // namespace admob
}  // namespace qv
