/*
 * Wraps each event callback in a handler that catches and logs its exceptions, registers it with
 * the bridge, and remembers the tags it won so that exactly those are deregistered later.
 */
#include "qv/ads/AdEventHandlers.h"

#include <exception>
#include <utility>

#include "qv/core/Logger.h"

namespace qv {
namespace ads {

AdEventHandlers::AdEventHandlers(core::IMessageBridge& bridge) : bridge_(bridge) {}

AdEventHandlers::~AdEventHandlers() {
    removeAll();
}

bool AdEventHandlers::add(const std::string& tag, Event event) {
    // The handler owns copies of the tag and the callback, as it runs long after this call has
    // returned.
    auto handler = [tag, event = std::move(event)](const std::string& message) {
        try {
            event(message);
        } catch (const std::exception& e) {
            core::Logger::getSystemLogger().error("%s: handler of \"%s\" failed: %s", __PRETTY_FUNCTION__,
                                                  tag.c_str(), e.what());
        } catch (...) {
            core::Logger::getSystemLogger().error("%s: handler of \"%s\" failed with an unknown exception",
                                                  __PRETTY_FUNCTION__, tag.c_str());
        }
        return std::string();
    };
    if (!bridge_.registerHandler(handler, tag)) {
        core::Logger::getSystemLogger().warn("%s: \"%s\" has a handler already; this ad gets none of its events",
                                             __PRETTY_FUNCTION__, tag.c_str());
        return false;
    }
    // Recorded only after a successful registration; otherwise removeAll would take away another
    // holder's handler.
    tags_.push_back(tag);
    return true;
}

void AdEventHandlers::removeAll() {
    for (const std::string& tag : tags_) {
        bridge_.deregisterHandler(tag);
    }
    // Emptied so that a second call, such as the destructor's, cannot deregister a handler that a
    // newer ad has since put under the same tag.
    tags_.clear();
}

}  // namespace ads
}  // namespace qv
