/*
 * Turns the text of a successful log-in answer into an access token for the caller's success
 * function. An answer that cannot be read as a token goes to the failure function instead, so
 * success is not called with a null token.
 */
#include "qv/facebook/LoginDelegate.h"

#include "qv/core/Logger.h"
#include "qv/facebook/AccessToken.h"

namespace qv {
namespace facebook {

LoginDelegate::LoginDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner)
    : Delegate(bridge, tag, owner, kPrefix) {}

std::shared_ptr<LoginDelegate> LoginDelegate::create(core::IMessageBridge& bridge, std::int32_t tag,
                                                     const void* owner) {
    // The constructor is private and out of reach of std::make_shared, hence the plain new.
    std::shared_ptr<LoginDelegate> delegate(new LoginDelegate(bridge, tag, owner));
    delegate->registerHandlers();
    return delegate;
}

void LoginDelegate::deliverSuccess(const SuccessFunction& success, const FailureFunction& failure,
                                   const std::string& message) {
    std::shared_ptr<IAccessToken> token = AccessToken::fromJson(message);
    if (!token) {
        // Never a token of empty texts; the message is a credential and stays out of the log.
        core::Logger::getSystemLogger().error("%s: tag %d: the log-in answer is not an access token",
                                              __PRETTY_FUNCTION__, getTag());
        // An unset failure function is an empty std::function, and calling it would throw
        // std::bad_function_call.
        if (failure) {
            failure("malformed access token");
        }
        return;
    }
    success(token);
}

}  // namespace facebook
}  // namespace qv
