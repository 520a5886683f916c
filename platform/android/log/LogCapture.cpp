/*
 * Keeps the live captures as a linked list, newest first, and hands each log entry to the newest.
 * logMutex() guards the list and the recorded entries alike.
 */
#include "android/log/LogCapture.h"

#include <mutex>

#include "android/log/LogSink.h"

namespace android {

namespace {
ScopedLogCapture* currentCapture = nullptr;
}  // namespace

ScopedLogCapture::ScopedLogCapture(bool echo) : echo_(echo) {
    std::lock_guard<std::mutex> lock(logMutex());
    previous_ = currentCapture;
    currentCapture = this;
}

ScopedLogCapture::~ScopedLogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    // Captures are meant to nest; unlink this one wherever it sits.
    if (currentCapture == this) {
        currentCapture = previous_;
        return;
    }
    // With A, B and C nested and B destroyed first, C is relinked to A; otherwise C's destructor
    // would make the dead B current.
    for (ScopedLogCapture* c = currentCapture; c != nullptr; c = c->previous_) {
        if (c->previous_ == this) {
            c->previous_ = previous_;
            return;
        }
    }
}

// Returns a copy, so the caller can read it while other threads go on logging.
std::vector<LogEntry> ScopedLogCapture::entries() const {
    std::lock_guard<std::mutex> lock(logMutex());
    return entries_;
}

std::vector<LogEntry> ScopedLogCapture::entries(int priority, const std::string& tag) const {
    std::lock_guard<std::mutex> lock(logMutex());
    std::vector<LogEntry> result;
    for (const LogEntry& e : entries_) {
        // The priority must match exactly; it is not a minimum level.
        if (e.priority == priority && (tag.empty() || e.tag == tag)) {
            result.push_back(e);
        }
    }
    return result;
}

void ScopedLogCapture::clear() {
    std::lock_guard<std::mutex> lock(logMutex());
    entries_.clear();
}

// Called with logMutex held. Returns whether the entry should still go to standard error.
bool recordLogEntryLocked(int priority, const char* tag, const std::string& text) {
    if (currentCapture == nullptr) {
        return true;
    }
    currentCapture->entries_.push_back(LogEntry{priority, tag, text});
    // The newest capture alone decides on echoing; an outer one's setting is not consulted.
    return currentCapture->echo_;
}

}  // namespace android
