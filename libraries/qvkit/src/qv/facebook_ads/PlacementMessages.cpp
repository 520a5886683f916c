/*
 * Builds the tag for one ad's calls and event handlers by joining a fixed prefix to the stored
 * placement id, so two ads of one kind with different placements do not share a tag.
 */
#include "qv/facebook_ads/PlacementMessages.h"

#include <utility>

#include "qv/ads/NetworkMessages.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace facebook_ads {
namespace detail {

PlacementMessages::PlacementMessages(core::IMessageBridge& bridge, std::string placementId)
    : bridge_(bridge), placementId_(std::move(placementId)), handlers_(bridge) {}

std::string PlacementMessages::call(const char* prefix, const char* operation) const {
    return ads::callNetwork(bridge_, prefix + placementId_, std::string(), operation);
}

bool PlacementMessages::ask(const char* prefix, const char* operation) const {
    // A failed call gives the empty text, so failure and refusal both read as false.
    return core::toBool(call(prefix, operation));
}

void PlacementMessages::addHandler(const char* prefix, ads::AdEventHandlers::Event event) {
    handlers_.add(prefix + placementId_, std::move(event));
}

void PlacementMessages::removeHandlers() {
    handlers_.removeAll();
}

}  // namespace detail
}  // namespace facebook_ads
}  // namespace qv
