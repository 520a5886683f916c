// The answer of a log-in: the session's access token, a failure text or a cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qv/core/IMessageBridge.h"
#include "qv/facebook/Delegate.h"
#include "qv/facebook/IDelegate.h"

namespace qv {
namespace facebook {

class LoginDelegate : public detail::Delegate<ILoginDelegate> {
public:
    static constexpr const char* kPrefix = "FacebookLoginDelegate_";

    // A delegate with its three handlers registered; owner is the plug-in that makes it.
    static std::shared_ptr<LoginDelegate> create(core::IMessageBridge& bridge, std::int32_t tag,
                                                 const void* owner);

protected:
    void deliverSuccess(const SuccessFunction& success, const FailureFunction& failure,
                        const std::string& message) override;

private:
    LoginDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner);
};

}  // namespace facebook
}  // namespace qv
