/*
 * Turns a full-screen ad's operations into tagged bridge messages and keeps two flags between
 * them. A load raises the loading flag, which the loaded or failed event lowers; a show clears the
 * show-failed flag, sends, then reads what an event left there during the call. The owning ad's
 * handlers lead back into the event methods here, so they must be registered before the first load
 * or show.
 */
#include "qv/admob/FullScreenAdChannel.h"

#include <utility>

#include "qv/ads/NetworkMessages.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace admob {
namespace detail {

FullScreenAdChannel::FullScreenAdChannel(core::IMessageBridge& bridge, core::Logger& logger, const char* prefix,
                                         std::string adId)
    : bridge_(bridge), logger_(logger), prefix_(prefix), adId_(std::move(adId)), handlers_(bridge) {}

// Prefix "AdMobInterstitialAd", operation "load" and ad id "42" give
// "AdMobInterstitialAd_load_42"; events use the same form.
std::string FullScreenAdChannel::tag(const char* operation) const {
    return std::string(prefix_) + "_" + operation + "_" + adId_;
}

void FullScreenAdChannel::addHandler(const char* event, ads::AdEventHandlers::Event handler) {
    handlers_.add(tag(event), std::move(handler));
}

void FullScreenAdChannel::removeHandlers() {
    handlers_.removeAll();
}

bool FullScreenAdChannel::send(const char* operation, const char* signature) const {
    return core::toBool(ads::callNetwork(bridge_, tag(operation), std::string(), signature));
}

bool FullScreenAdChannel::sendLogged(const char* operation, const char* signature) const {
    logger_.debug("%s", signature);
    return send(operation, signature);
}

bool FullScreenAdChannel::isLoaded() const {
    return send("isLoaded", __PRETTY_FUNCTION__);
}

void FullScreenAdChannel::load(const char* signature) {
    if (isLoaded()) {
        return;
    }
    logger_.debug("%s: loading = %s", signature, core::toString(loading_).c_str());
    if (loading_) {
        return;
    }
    // Raised before sending, so an outcome reported while the Java side is still answering lowers
    // it last.
    loading_ = true;
    send("load", signature);
}

bool FullScreenAdChannel::requestShow(const char* signature) {
    logger_.debug("%s", signature);
    // Cleared first, or a failure left from an earlier showing would be read as this one's.
    showFailed_ = false;
    // The Java side reports a failure to show through the handler before it answers.
    const bool started = send("show", signature);
    // A reported failure outweighs the answer, even "true".
    if (showFailed_) {
        return false;
    }
    if (!started) {
        // Without this, a Java side that neither shows nor reports would hold the caller for good.
        logger_.warn("%s: the Java side did not start the showing", signature);
        return false;
    }
    return true;
}

void FullScreenAdChannel::onLoaded(const char* signature) {
    logger_.debug("%s: loading = %s", signature, core::toString(loading_).c_str());
    loading_ = false;
}

void FullScreenAdChannel::onFailedToLoad(const char* signature, const std::string& message) {
    logger_.debug("%s: message = %s loading = %s", signature, message.c_str(), core::toString(loading_).c_str());
    loading_ = false;
}

void FullScreenAdChannel::onFailedToShow(const char* signature) {
    logger_.debug("%s", signature);
    showFailed_ = true;
}

}  // namespace detail
}  // namespace admob
}  // namespace qv
