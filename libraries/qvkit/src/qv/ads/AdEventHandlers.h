// The bridge handlers of one network ad's events. Each answers the empty text and lets no
// exception out (it runs inside the bridge's call from Java). A tag another object holds
// already (a second ad for the same id) stays with its holder, and this one neither gets its
// events nor removes that handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qv/core/IMessageBridge.h"

namespace qv {
namespace ads {

class AdEventHandlers {
public:
    using Event = std::function<void(const std::string& message)>;

    explicit AdEventHandlers(core::IMessageBridge& bridge);
    // Removes what is still registered.
    ~AdEventHandlers();

    AdEventHandlers(const AdEventHandlers&) = delete;
    AdEventHandlers& operator=(const AdEventHandlers&) = delete;

    // Registers the event under the tag; false, with a warning line, when the tag is taken.
    bool add(const std::string& tag, Event event);
    // Deregisters the tags this registered, in the order they were added.
    void removeAll();

private:
    core::IMessageBridge& bridge_;
    std::vector<std::string> tags_;
};

}  // namespace ads
}  // namespace qv
