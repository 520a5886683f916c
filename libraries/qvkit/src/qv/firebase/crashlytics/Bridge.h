// The crash-report plug-in: carries one line to the crash reporter's log in the app's Java
// part ("FirebaseCrashlytics_log", the line unchanged). Any thread; no state beyond the
// bridge it talks through.
#pragma once

#include <string>

#include "qv/core/IMessageBridge.h"

namespace qv {
namespace firebase {
namespace crashlytics {

class Bridge {
public:
    // Talks through the platform bridge of the moment: the process-wide message bridge,
    // unless a test has put a seam in its place.
    Bridge();
    // The bridge must outlive this object.
    explicit Bridge(core::IMessageBridge& bridge);

    // Sends the line and drops the reply. Never throws: breadcrumbs open scheduler callbacks,
    // bridge handlers and SDK-thread completions, so a line the bridge refuses (not valid
    // UTF-8, no Java part) is dropped with one error line.
    void log(const std::string& message) noexcept;

private:
    core::IMessageBridge& bridge_;
};

}  // namespace crashlytics
}  // namespace firebase
}  // namespace qv
