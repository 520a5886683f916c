#include "firebase/testing/TestControl.h"

#include "firebase/remote_config/RemoteConfigService.h"
#include "firebase/testing/AnalyticsControl.h"

namespace firebase {
namespace testing {

void reset() {
    // Each service resets its own state and controls (analytics beside remote configuration).
    remote_config::detail::RemoteConfigService::get().resetForTests();
    detail::resetAnalytics();
    detail::resetApp();
    firebase::detail::clearRecordedCalls();
}

std::vector<RecordedCall> calls() {
    return firebase::detail::recordedCalls();
}

std::vector<RecordedCall> callsNamed(const std::string& name) {
    std::vector<RecordedCall> named;
    for (RecordedCall& call : firebase::detail::recordedCalls()) {
        if (call.name == name) {
            named.push_back(std::move(call));
        }
    }
    return named;
}

}  // namespace testing
}  // namespace firebase
