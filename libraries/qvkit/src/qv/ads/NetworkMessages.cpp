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
        core::Logger::getSystemLogger().error("%s: \"%s\" failed with an unknown exception", operation, tag.c_str());
    }
    return std::string();
}

}  // namespace ads
}  // namespace qv
