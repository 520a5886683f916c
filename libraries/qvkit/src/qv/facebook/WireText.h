// The plug-in's messages to the Java part: compact JSON, object members in ascending byte
// order of their keys (nlohmann's objects are sorted maps), non-ASCII passed through as UTF-8.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qv {
namespace facebook {
namespace detail {

// False, with an error line naming what, when a text in the value is not valid UTF-8 (the
// writer would throw); text is then left alone.
bool writeWireText(const nlohmann::json& value, const char* what, std::string& text);

}  // namespace detail
}  // namespace facebook
}  // namespace qv
