// The access token of a social-network session as the Java part hands it over.
#pragma once

#include <string>

namespace qv {
namespace facebook {

class IAccessToken {
public:
    virtual ~IAccessToken() = default;

    // The token text: a credential, never to be logged.
    virtual std::string getToken() const = 0;
    virtual std::string getApplicationId() const = 0;
    virtual std::string getUserId() const = 0;
};

}  // namespace facebook
}  // namespace qv
