/*
 * Turns a bridge call into one that cannot throw: whatever the bridge raises becomes an error line
 * and an empty answer. The JSON overload serialises its payload first and then goes through the
 * text overload, so both treat a bridge failure alike.
 */
#include "qv/ads/NetworkMessages.h"

#include <exception>

#include "qv/core/Logger.h"

namespace qv {
namespace ads {

std::string callNetwork(core::IMessageBridge& bridge, const std::string& tag, const std::string& message,
                        const char* operation) noexcept {
    try {
        return bridge.call(tag, message);
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: \"%s\" failed: %s", operation, tag.c_str(), e.what());
    } catch (...) {
        // Takes what does not derive from std::exception; escaping a noexcept function, it would
        // end the process.
        core::Logger::getSystemLogger().error("%s: \"%s\" failed with an unknown exception", operation, tag.c_str());
    }
    return std::string();
}

std::string callNetwork(core::IMessageBridge& bridge, const std::string& tag, const nlohmann::json& payload,
                        const char* operation) noexcept {
    std::string message;
    try {
        message = payload.dump();
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: not sent: %s", operation, e.what());
        return std::string();
    }
    return callNetwork(bridge, tag, message, operation);
}

}  // namespace ads
}  // namespace qv
