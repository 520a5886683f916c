/*
 * The graph request's kind of delegate, which passes the Java part's answer on as plain text.
 */
#include "qv/facebook/GraphDelegate.h"

namespace qv {
namespace facebook {

GraphDelegate::GraphDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner)
    : Delegate(bridge, tag, owner, kPrefix) {}

// Two steps, because the handlers need a weak reference that doesn't exist until the shared
// pointer owns the object.
std::shared_ptr<GraphDelegate> GraphDelegate::create(core::IMessageBridge& bridge, std::int32_t tag,
                                                     const void* owner) {
    std::shared_ptr<GraphDelegate> delegate(new GraphDelegate(bridge, tag, owner));
    delegate->registerHandlers();
    return delegate;
}

void GraphDelegate::deliverSuccess(const SuccessFunction& success, const FailureFunction&,
                                   const std::string& message) {
    // Nothing is parsed, so the failure function has no use here.
    success(message);
}

}  // namespace facebook
}  // namespace qv
