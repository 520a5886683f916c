// The answer of a share: the Java part's text, a failure text or a cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qv/core/IMessageBridge.h"
#include "qv/facebook/Delegate.h"
#include "qv/facebook/IDelegate.h"

namespace qv {
namespace facebook {

class ShareDelegate : public detail::Delegate<IShareDelegate> {
public:
    static constexpr const char* kPrefix = "FacebookShareDelegate_";

    // A delegate with its three handlers registered; owner is the plug-in that makes it.
    static std::shared_ptr<ShareDelegate> create(core::IMessageBridge& bridge, std::int32_t tag,
                                                 const void* owner);

protected:
    void deliverSuccess(const SuccessFunction& success, const FailureFunction& failure,
                        const std::string& message) override;

private:
    ShareDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner);
};

}  // namespace facebook
}  // namespace qv
