#include "qv/ads/ViewAd.h"

#include <utility>

#include "qv/ads/NetworkMessages.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace ads {

ViewAd::ViewAd(core::IMessageBridge& bridge, const char* prefix, const std::string& adId)
    : bridge_(bridge), helper_(prefix, adId), view_(bridge, helper_), handlers_(bridge) {}

void ViewAd::addHandler(const char* event, AdEventHandlers::Event handler) {
    handlers_.add(helper_.getPrefix() + "_" + event + "_" + helper_.getAdId(), std::move(handler));
}

void ViewAd::requestLoad() {
    // Kept as the plug-ins have it: a load the Java side never answers blocks every later one.
    if (loading_) {
        return;
    }
    loading_ = true;
    view_.load();
}

void ViewAd::loadEnded(bool loaded) {
    // Before the callback, which may release this ad.
    loading_ = false;
    setLoadResult(loaded);
}

bool ViewAd::callView(const char* operation, const char* caller) const {
    const std::string tag = helper_.getPrefix() + "_" + operation + "_" + helper_.getAdId();
    return core::toBool(callNetwork(bridge_, tag, std::string(), caller));
}

}  // namespace ads
}  // namespace qv
