// The messages of one AdMob full-screen ad, shared by the interstitial and the rewarded
// video: the per-ad tags (prefix + "_" + operation + "_" + ad id, empty messages), the
// loading and show-failed flags and the events that set them, and the handlers the Java side
// calls. Debug lines carry the signature the ad passes in, so they name the ad's operation.
#pragma once

#include <string>

#include "qv/ads/AdEventHandlers.h"
#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace admob {
namespace detail {

class FullScreenAdChannel {
public:
    FullScreenAdChannel(core::IMessageBridge& bridge, core::Logger& logger, const char* prefix, std::string adId);

    const std::string& adId() const { return adId_; }
    // Registers the event under prefix + "_" + event + "_" + ad id (see AdEventHandlers).
    void addHandler(const char* event, ads::AdEventHandlers::Event handler);
    void removeHandlers();

    // The operation's message; true when the Java side answered "true".
    bool send(const char* operation, const char* signature) const;
    // Sends the operation with a debug line of the signature (createInternalAd, destroyInternalAd).
    bool sendLogged(const char* operation, const char* signature) const;
    bool isLoaded() const;
    // Sends one load message unless the ad is loaded or a load is out.
    void load(const char* signature);
    // Sends the show message: true when the Java side started the showing, that is answered
    // "true" and reported no failure to show while it answered.
    bool requestShow(const char* signature);

    void onLoaded(const char* signature);
    void onFailedToLoad(const char* signature, const std::string& message);
    void onFailedToShow(const char* signature);

private:
    std::string tag(const char* operation) const;

    core::IMessageBridge& bridge_;
    core::Logger& logger_;
    const char* prefix_;
    std::string adId_;
    bool loading_ = false;
    bool showFailed_ = false;
    ads::AdEventHandlers handlers_;
};

}  // namespace detail
}  // namespace admob
}  // namespace qv
