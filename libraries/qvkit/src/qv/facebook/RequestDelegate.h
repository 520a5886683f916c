// The answer of a game request: the request id and its recipients, a failure text or a cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qv/core/IMessageBridge.h"
#include "qv/facebook/Delegate.h"
#include "qv/facebook/IDelegate.h"

namespace qv {
namespace facebook {

class RequestDelegate : public detail::Delegate<IRequestDelegate> {
public:
    static constexpr const char* kPrefix = "FacebookRequestDelegate_";

    // A delegate with its three handlers registered; owner is the plug-in that makes it.
    static std::shared_ptr<RequestDelegate> create(core::IMessageBridge& bridge, std::int32_t tag,
                                                   const void* owner);

protected:
    void deliverSuccess(const SuccessFunction& success, const FailureFunction& failure,
                        const std::string& message) override;

private:
    RequestDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner);
};

}  // namespace facebook
}  // namespace qv
