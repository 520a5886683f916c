// A network plug-in's synchronous call to the app's Java part, made so that it never throws:
// ad operations run in UI-thread tasks, bridge handlers and destructors.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "qv/core/IMessageBridge.h"

namespace qv {
namespace ads {

// The Java side's answer; the empty text, with an error line naming the operation, when the
// bridge call failed (so a boolean answer reads as false).
std::string callNetwork(core::IMessageBridge& bridge, const std::string& tag, const std::string& message,
                        const char* operation) noexcept;

// The same with the payload written as compact JSON, keys in ascending order (nlohmann's
// objects are sorted maps); nothing is sent and the answer is empty, with an error line, when a
// text in it is not valid UTF-8 and the writer refuses it.
std::string callNetwork(core::IMessageBridge& bridge, const std::string& tag, const nlohmann::json& payload,
                        const char* operation) noexcept;

}  // namespace ads
}  // namespace qv
