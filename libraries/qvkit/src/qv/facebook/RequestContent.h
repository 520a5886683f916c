// A game request to friends, as the Java part's request dialog takes it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qv {
namespace facebook {

class RequestContent {
public:
    // What the request asks of its recipients; only None (0) is ever sent by the game.
    enum class ActionType : std::int32_t { None = 0, Send = 1, AskFor = 2, Turn = 3 };
    // Which friends the request dialog offers; only None (0) is ever sent by the game.
    enum class Filter : std::int32_t { None = 0, AppUsers = 1, AppNonUsers = 2 };

    // Each setter replaces one field and returns the record, so calls chain.
    RequestContent& setActionType(ActionType actionType);
    RequestContent& setFilter(Filter filter);
    RequestContent& setRecipients(const std::vector<std::string>& recipients);
    RequestContent& setObjectId(const std::string& objectId);
    RequestContent& setTitle(const std::string& title);
    RequestContent& setMessage(const std::string& message);
    RequestContent& setData(const std::string& data);

    // "actionType", "filter" and "message" always; "recipients", "objectId", "title" and
    // "data" only when not empty.
    nlohmann::json toJson() const;
    // toJson() as compact wire text; the empty text, with an error line, when a field is not
    // valid UTF-8.
    std::string toString() const;

private:
    ActionType actionType_ = ActionType::None;
    Filter filter_ = Filter::None;
    std::vector<std::string> recipients_;
    std::string objectId_;
    std::string title_;
    std::string message_;
    std::string data_;
};

}  // namespace facebook
}  // namespace qv
