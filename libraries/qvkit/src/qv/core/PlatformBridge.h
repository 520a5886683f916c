// The bridge through which the UI-thread hops, the platform queries and the density talk
// to the Java part: the process-wide MessageBridge, unless a test has put a seam in its place.
#pragma once

#include "qv/core/IMessageBridge.h"

namespace qv {
namespace core {

IMessageBridge& getPlatformBridge();

// Test seam: every later platform call goes through the given bridge; null restores the
// process-wide MessageBridge. The bridge must outlive its use.
void setPlatformBridge(IMessageBridge* bridge);

}  // namespace core
}  // namespace qv
