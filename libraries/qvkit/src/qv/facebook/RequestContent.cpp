/*
 * Collects the fields of a game request through chained setters and writes them as one JSON
 * object. Unset text fields are empty, and toJson() uses that emptiness to decide what to leave
 * out, so an empty title and a title never set give the same message.
 */
#include "qv/facebook/RequestContent.h"

#include "qv/facebook/WireText.h"

namespace qv {
namespace facebook {

RequestContent& RequestContent::setActionType(ActionType actionType) {
    actionType_ = actionType;
    return *this;
}

RequestContent& RequestContent::setFilter(Filter filter) {
    filter_ = filter;
    return *this;
}

RequestContent& RequestContent::setRecipients(const std::vector<std::string>& recipients) {
    recipients_ = recipients;
    return *this;
}

RequestContent& RequestContent::setObjectId(const std::string& objectId) {
    objectId_ = objectId;
    return *this;
}

RequestContent& RequestContent::setTitle(const std::string& title) {
    title_ = title;
    return *this;
}

RequestContent& RequestContent::setMessage(const std::string& message) {
    message_ = message;
    return *this;
}

RequestContent& RequestContent::setData(const std::string& data) {
    data_ = data;
    return *this;
}

nlohmann::json RequestContent::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    // The enums travel as their numbers: ActionType::Turn is sent as 3, Filter::AppUsers as 1.
    json["actionType"] = static_cast<std::int32_t>(actionType_);
    json["filter"] = static_cast<std::int32_t>(filter_);
    if (!recipients_.empty()) {
        json["recipients"] = recipients_;
    }
    if (!objectId_.empty()) {
        json["objectId"] = objectId_;
    }
    if (!title_.empty()) {
        json["title"] = title_;
    }
    // The request dialog needs a message, so an empty one is still sent.
    json["message"] = message_;
    if (!data_.empty()) {
        json["data"] = data_;
    }
    return json;
}

std::string RequestContent::toString() const {
    // writeWireText leaves its output alone when it fails, so starting from an empty string is
    // what makes a failure return the empty text.
    std::string text;
    detail::writeWireText(toJson(), "the game request", text);
    return text;
}

}  // namespace facebook
}  // namespace qv
