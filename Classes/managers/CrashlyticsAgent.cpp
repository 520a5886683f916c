/*
 * Passes finished text lines to the crash-report bridge that initialize creates. Both log
 * functions go through send, which drops the line until the initialized flag is set; debug and
 * error lines reach the bridge in the same form.
 */
#include "managers/CrashlyticsAgent.h"

#include "qv/core/Assert.h"

namespace fortara {

CrashlyticsAgent::CrashlyticsAgent() = default;

CrashlyticsAgent::~CrashlyticsAgent() = default;

CrashlyticsAgent& CrashlyticsAgent::getInstance() {
    // Never destroyed: SDK threads may still write a line while the process exits.
    static CrashlyticsAgent* agent = new CrashlyticsAgent;
    return *agent;
}

void CrashlyticsAgent::initialize() {
    if (isInitialized()) {
        qv::core::reportFailedAssertion("!isInitialized()", __FILE__, __PRETTY_FUNCTION__, __LINE__);
        return;
    }
    bridge_ = std::make_unique<qv::firebase::crashlytics::Bridge>();
    // The release store comes after bridge_ is filled, so a thread whose acquire load reads true
    // also sees the finished bridge.
    initialized_.store(true, std::memory_order_release);
}

void CrashlyticsAgent::logDebug(const std::string& line) const noexcept {
    send(line, __PRETTY_FUNCTION__);
}

void CrashlyticsAgent::logError(const std::string& line) const noexcept {
    send(line, __PRETTY_FUNCTION__);
}

void CrashlyticsAgent::send(const std::string& line, const char* operation) const noexcept {
    if (!isInitialized()) {
        qv::core::reportFailedAssertion("isInitialized()", __FILE__, operation, __LINE__);
        return;
    }
    bridge_->log(line);
}

}  // namespace fortara
