// The answer of a Graph request: the response text, a failure text or a cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qv/core/IMessageBridge.h"
#include "qv/facebook/Delegate.h"
#include "qv/facebook/IDelegate.h"

namespace qv {
namespace facebook {

class GraphDelegate : public detail::Delegate<IGraphDelegate> {
public:
    static constexpr const char* kPrefix = "FacebookGraphDelegate_";

    // A delegate with its three handlers registered; owner is the plug-in that makes it.
    static std::shared_ptr<GraphDelegate> create(core::IMessageBridge& bridge, std::int32_t tag,
                                                 const void* owner);

protected:
    void deliverSuccess(const SuccessFunction& success, const FailureFunction& failure,
                        const std::string& message) override;

private:
    GraphDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner);
};

}  // namespace facebook
}  // namespace qv
