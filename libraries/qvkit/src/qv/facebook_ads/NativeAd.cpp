/*
 * Runs a native ad view whose Java-side object serves one load request: a repeated load first
 * replaces that object and then sends the request. Load results go to the shared view-ad code
 * through loadEnded().
 */
#include "qv/facebook_ads/NativeAd.h"

#include "qv/core/StringUtils.h"
#include "qv/facebook_ads/Bridge.h"

namespace qv {
namespace facebook_ads {

NativeAd::NativeAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin, const std::string& adId)
    : ViewAd(bridge, "FacebookNativeAd", adId), logger_(logger), plugin_(plugin) {
    addHandler("onLoaded", [this](const std::string&) { loadEnded(true); });
    addHandler("onFailedToLoad", [this](const std::string& message) { onFailedToLoad(message); });
    addHandler("onClicked", [this](const std::string&) { performClick(); });
}

NativeAd::~NativeAd() {
    // The handlers capture this, so they are removed before the Java side is told to destroy its
    // object.
    removeHandlers();
    plugin_->destroyNativeAd(adId());
}

void NativeAd::load() {
    logger_.debug("%s: loading = %s", __PRETTY_FUNCTION__, core::toString(loading()).c_str());
    if (loading()) {
        return;
    }
    // The first load uses the object made by the plug-in's createNativeAd; the second and later
    // ones destroy it and create another, whether the previous load succeeded or failed.
    if (requested_) {
        destroyInternalAd();
        createInternalAd();
    }
    requested_ = true;
    requestLoad();
}

bool NativeAd::createInternalAd() {
    return callView("createInternalAd", __PRETTY_FUNCTION__);
}

bool NativeAd::destroyInternalAd() {
    return callView("destroyInternalAd", __PRETTY_FUNCTION__);
}

void NativeAd::onFailedToLoad(const std::string& message) {
    logger_.debug("%s: message = %s", __PRETTY_FUNCTION__, message.c_str());
    loadEnded(false);
}

}  // namespace facebook_ads
}  // namespace qv
