/*
 * Reads the request id and the recipients out of the JSON answer to a game request and passes them
 * to the caller's success function. Parsing is lenient: whatever is absent or has the wrong type
 * is left empty, and success is still called.
 */
#include "qv/facebook/RequestDelegate.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "qv/core/Logger.h"

namespace qv {
namespace facebook {

RequestDelegate::RequestDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner)
    : Delegate(bridge, tag, owner, kPrefix) {}

std::shared_ptr<RequestDelegate> RequestDelegate::create(core::IMessageBridge& bridge, std::int32_t tag,
                                                         const void* owner) {
    std::shared_ptr<RequestDelegate> delegate(new RequestDelegate(bridge, tag, owner));
    delegate->registerHandlers();
    return delegate;
}

void RequestDelegate::deliverSuccess(const SuccessFunction& success, const FailureFunction&,
                                     const std::string& message) {
    std::string requestId;
    std::vector<std::string> recipients;
    // With exceptions turned off, malformed text gives a discarded value, for which is_object() is
    // false, so it takes the same branch as valid JSON of another type.
    const nlohmann::json answer = nlohmann::json::parse(message, nullptr, false);
    if (answer.is_object()) {
        auto id = answer.find("requestId");
        if (id != answer.end() && id->is_string()) {
            requestId = id->get<std::string>();
        }
        auto list = answer.find("requestRecipients");
        if (list != answer.end() && list->is_array()) {
            for (const nlohmann::json& recipient : *list) {
                if (recipient.is_string()) {
                    recipients.push_back(recipient.get<std::string>());
                }
            }
        }
    } else {
        // The Java part said the request went out; only its details are lost.
        core::Logger::getSystemLogger().warn("%s: tag %d: the request answer is not a JSON object: %s",
                                             __PRETTY_FUNCTION__, getTag(), message.c_str());
    }
    // {"requestId":"7","requestRecipients":["a",5,"b"]} arrives as "7" with the recipients a and
    // b, while a numeric requestId leaves the id empty.
    success(requestId, recipients);
}

}  // namespace facebook
}  // namespace qv
