/*
 * Connects the Java side's native-ad events to the load and click callbacks of the base class,
 * which also keeps the loading state. Handlers live from the constructor to the destructor.
 */
#include "qv/admob/NativeAd.h"

#include "qv/admob/Bridge.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace admob {

NativeAd::NativeAd(core::IMessageBridge& bridge, core::Logger& logger, Bridge* plugin, const std::string& adId)
    : ViewAd(bridge, "AdMobNativeAd", adId), logger_(logger), plugin_(plugin) {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    addHandler("onLoaded", [this](const std::string&) { onLoaded(); });
    addHandler("onFailedToLoad", [this](const std::string& message) { onFailedToLoad(message); });
    addHandler("onClicked", [this](const std::string&) { onClicked(); });
}

NativeAd::~NativeAd() {
    logger_.debug("%s", __PRETTY_FUNCTION__);
    // The handlers stay until the Java side has answered, and go before this object's members do,
    // since they capture it.
    plugin_->destroyNativeAd(adId());
    removeHandlers();
}

void NativeAd::load() {
    logger_.debug("%s: loading = %s", __PRETTY_FUNCTION__, core::toString(loading()).c_str());
    requestLoad();
}

void NativeAd::onLoaded() {
    logger_.debug("%s: loading = %s", __PRETTY_FUNCTION__, core::toString(loading()).c_str());
    // Comes after the debug line, which thus shows the loading state as the event found it.
    loadEnded(true);
}

void NativeAd::onFailedToLoad(const std::string& message) {
    logger_.debug("%s: message = %s loading = %s", __PRETTY_FUNCTION__, message.c_str(),
                  core::toString(loading()).c_str());
    loadEnded(false);
}

void NativeAd::onClicked() {
    performClick();
}

}  // namespace admob
}  // namespace qv
