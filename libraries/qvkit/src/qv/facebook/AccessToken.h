// An access token read once from the Java part's JSON text; it never changes afterwards.
#pragma once

#include <memory>
#include <string>

#include "qv/facebook/IAccessToken.h"

namespace qv {
namespace facebook {

class AccessToken : public IAccessToken {
public:
    AccessToken(std::string token, std::string applicationId, std::string userId);

    // The token of a JSON object with the text members "token", "applicationId" and "userId";
    // null for any other text. Never throws.
    static std::shared_ptr<AccessToken> fromJson(const std::string& text);

    std::string getToken() const override { return token_; }
    std::string getApplicationId() const override { return applicationId_; }
    std::string getUserId() const override { return userId_; }

private:
    std::string token_;
    std::string applicationId_;
    std::string userId_;
};

}  // namespace facebook
}  // namespace qv
