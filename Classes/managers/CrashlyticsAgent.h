// The game's one writer of crash-log lines: breadcrumbs (which function just started) and
// error lines (where an assertion failed), carried to the crash reporter's log. Call sites
// go through the helpers of Breadcrumb.h, which skip the instant-app edition; the agent
// itself does not ask about the edition.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "qv/firebase/crashlytics/Bridge.h"

namespace fortara {

class CrashlyticsAgent {
public:
    // The game reaches the one agent through getInstance(); tests build their own.
    CrashlyticsAgent();
    ~CrashlyticsAgent();
    CrashlyticsAgent(const CrashlyticsAgent&) = delete;
    CrashlyticsAgent& operator=(const CrashlyticsAgent&) = delete;

    // Created on first use, kept for the life of the process.
    static CrashlyticsAgent& getInstance();

    // Once, at launch on the engine thread, before any line is written: makes the crash-report
    // bridge over the platform bridge of the moment. A second call only writes an assertion line.
    void initialize();
    bool isInitialized() const { return initialized_.load(std::memory_order_acquire); }

    // One line each, unchanged; from any thread once initialised. Before that, an assertion
    // line and the line is dropped. Never throw.
    void logDebug(const std::string& line) const noexcept;
    void logError(const std::string& line) const noexcept;

private:
    void send(const std::string& line, const char* operation) const noexcept;

    // Written once by initialize; read without a lock afterwards.
    std::atomic<bool> initialized_{false};
    std::unique_ptr<qv::firebase::crashlytics::Bridge> bridge_;
};

}  // namespace fortara
