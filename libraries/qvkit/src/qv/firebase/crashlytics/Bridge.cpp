#include "qv/firebase/crashlytics/Bridge.h"

#include <exception>

#include "qv/core/Logger.h"
#include "qv/core/PlatformBridge.h"

namespace qv {
namespace firebase {
namespace crashlytics {

namespace {
constexpr const char* kLogTag = "FirebaseCrashlytics_log";
}  // namespace

Bridge::Bridge() : Bridge(core::getPlatformBridge()) {}

Bridge::Bridge(core::IMessageBridge& bridge) : bridge_(bridge) {}

void Bridge::log(const std::string& message) noexcept {
    // The line itself stays out of the error line: it is what the bridge could not carry.
    try {
        bridge_.call(kLogTag, message);
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: crash-log line of %zu bytes dropped: %s",
                                              __PRETTY_FUNCTION__, message.size(), e.what());
    } catch (...) {
        core::Logger::getSystemLogger().error("%s: crash-log line of %zu bytes dropped: unknown exception",
                                              __PRETTY_FUNCTION__, message.size());
    }
}

}  // namespace crashlytics
}  // namespace firebase
}  // namespace qv
