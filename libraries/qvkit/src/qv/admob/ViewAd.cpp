#include "qv/admob/ViewAd.h"

#include <utility>

namespace qv {
namespace admob {
namespace detail {

ViewAd::ViewAd(core::IMessageBridge& bridge, Bridge* plugin, const char* prefix, const std::string& adId)
    : plugin_(plugin), helper_(prefix, adId), view_(bridge, helper_), handlers_(bridge) {}

void ViewAd::addHandler(const char* event, ads::AdEventHandlers::Event handler) {
    handlers_.add(helper_.getPrefix() + "_" + event + "_" + helper_.getAdId(), std::move(handler));
}

void ViewAd::requestLoad() {
    // Kept as the plug-in has it: a load the Java side never answers blocks every later one.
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

}  // namespace detail
}  // namespace admob
}  // namespace qv
