// The messages of one audience-network ad: its calls and event handlers are tagged with a
// fixed prefix (ending in an underscore) followed directly by the placement id, and its calls
// carry the empty message. Handlers answer the empty text and let no exception out.
#pragma once

#include <string>

#include "qv/ads/AdEventHandlers.h"
#include "qv/core/IMessageBridge.h"

namespace qv {
namespace facebook_ads {
namespace detail {

class PlacementMessages {
public:
    PlacementMessages(core::IMessageBridge& bridge, std::string placementId);

    const std::string& placementId() const { return placementId_; }
    // The Java side's answer to prefix + placement id; the empty text when the call failed
    // (an error line names the operation).
    std::string call(const char* prefix, const char* operation) const;
    // True when the Java side answered exactly "true".
    bool ask(const char* prefix, const char* operation) const;
    // Registers the event under prefix + placement id; a tag another ad holds stays with it.
    void addHandler(const char* prefix, ads::AdEventHandlers::Event event);
    // Deregisters, in the order they were added.
    void removeHandlers();

private:
    core::IMessageBridge& bridge_;
    std::string placementId_;
    ads::AdEventHandlers handlers_;
};

}  // namespace detail
}  // namespace facebook_ads
}  // namespace qv
