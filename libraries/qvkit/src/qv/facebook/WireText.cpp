/*
 * Writes a JSON value as compact text and turns the JSON library's exceptions into a false result.
 */
#include "qv/facebook/WireText.h"

#include "qv/core/Logger.h"

namespace qv {
namespace facebook {
namespace detail {

bool writeWireText(const nlohmann::json& value, const char* what, std::string& text) {
    try {
        // dump() throws before the assignment takes place, so text keeps its old content.
        text = value.dump();
        return true;
    } catch (const nlohmann::json::exception& e) {
        core::Logger::getSystemLogger().error("%s: %s not sent: %s", __PRETTY_FUNCTION__, what, e.what());
        return false;
    }
}

}  // namespace detail
}  // namespace facebook
}  // namespace qv
