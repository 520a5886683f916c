/*
 * Hands the text of a successful share answer to the caller's success function as it came, without
 * parsing it.
 */
#include "qv/facebook/ShareDelegate.h"

namespace qv {
namespace facebook {

ShareDelegate::ShareDelegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner)
    : Delegate(bridge, tag, owner, kPrefix) {}

std::shared_ptr<ShareDelegate> ShareDelegate::create(core::IMessageBridge& bridge, std::int32_t tag,
                                                     const void* owner) {
    std::shared_ptr<ShareDelegate> delegate(new ShareDelegate(bridge, tag, owner));
    delegate->registerHandlers();
    return delegate;
}

// The failure function has no name here because no text is rejected: an empty message also counts
// as a success.
void ShareDelegate::deliverSuccess(const SuccessFunction& success, const FailureFunction&,
                                   const std::string& message) {
    success(message);
}

}  // namespace facebook
}  // namespace qv
