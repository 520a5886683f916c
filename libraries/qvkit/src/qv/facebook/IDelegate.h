// A one-shot answer of the Java part: the caller sets what to do on success, failure and
// cancel, then hands the delegate to one request of the plug-in. The functions run on the
// Java thread that delivers the answer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/facebook/IAccessToken.h"

namespace qv {
namespace facebook {

// Kind is the delegate's kind number; SuccessArgs the arguments of its success function.
template <int Kind, typename... SuccessArgs>
class IDelegate {
public:
    static constexpr int kKind = Kind;

    using SuccessFunction = std::function<void(SuccessArgs...)>;
    using FailureFunction = std::function<void(const std::string& error)>;
    using CancelFunction = std::function<void()>;

    virtual ~IDelegate() = default;

    // Each replaces the earlier function of its outcome and returns the delegate, so calls chain.
    virtual IDelegate& onSuccess(const SuccessFunction& success) = 0;
    virtual IDelegate& onFailure(const FailureFunction& failure) = 0;
    virtual IDelegate& onCancel(const CancelFunction& cancel) = 0;
};

// Log-in: the session's access token.
using ILoginDelegate = IDelegate<0, std::shared_ptr<IAccessToken>>;
// Game request: the request id and the ids of the recipients.
using IRequestDelegate = IDelegate<1, const std::string&, const std::vector<std::string>&>;
// Share: the Java part's answer text.
using IShareDelegate = IDelegate<2, const std::string&>;
// Graph request: the response text.
using IGraphDelegate = IDelegate<3, const std::string&>;

}  // namespace facebook
}  // namespace qv
