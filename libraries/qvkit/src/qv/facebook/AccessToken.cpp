/*
 * Builds an access token from JSON text, all or nothing: one missing or non-text member gives null
 * instead of a partly filled token.
 */
#include "qv/facebook/AccessToken.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace qv {
namespace facebook {

namespace {

bool readText(const nlohmann::json& object, const char* key, std::string& value) {
    auto it = object.find(key);
    // A number or a JSON null counts as missing, and value stays as it was.
    if (it == object.end() || !it->is_string()) {
        return false;
    }
    value = it->get<std::string>();
    return true;
}

}  // namespace

AccessToken::AccessToken(std::string token, std::string applicationId, std::string userId)
    : token_(std::move(token)), applicationId_(std::move(applicationId)), userId_(std::move(userId)) {}

std::shared_ptr<AccessToken> AccessToken::fromJson(const std::string& text) {
    // With exceptions switched off, unparsable text gives a discarded value, which is not an
    // object and so ends in null below.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return nullptr;
    }
    std::string token;
    std::string applicationId;
    std::string userId;
    if (!readText(json, "token", token) || !readText(json, "applicationId", applicationId) ||
        !readText(json, "userId", userId)) {
        return nullptr;
    }
    return std::make_shared<AccessToken>(std::move(token), std::move(applicationId), std::move(userId));
}

}  // namespace facebook
}  // namespace qv
