/*
 * Selects the bridge through one atomic pointer; the release store pairs with the acquire load, so
 * a thread that sees a new bridge sees it constructed.
 */
#include "qv/core/PlatformBridge.h"

#include <atomic>

#include "qv/core/MessageBridge.h"

namespace qv {
namespace core {

namespace {
std::atomic<IMessageBridge*> seam{nullptr};
}  // namespace

IMessageBridge& getPlatformBridge() {
    IMessageBridge* bridge = seam.load(std::memory_order_acquire);
    return bridge != nullptr ? *bridge : MessageBridge::getInstance();
}

void setPlatformBridge(IMessageBridge* bridge) {
    seam.store(bridge, std::memory_order_release);
}

}  // namespace core
}  // namespace qv
