// Test control of the Android log stand-in: records the entries written while it lives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace android {

struct LogEntry {
    int priority = 0;
    std::string tag;
    std::string text;
};

// Records every entry written while it lives, from any thread. Captures nest: the
// newest one records, and the one before it takes over again when it goes.
class ScopedLogCapture {
public:
    // echo: whether entries still reach standard error while captured.
    explicit ScopedLogCapture(bool echo = true);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    // Entries of one priority (and tag, when not empty).
    std::vector<LogEntry> entries(int priority, const std::string& tag = {}) const;
    void clear();

private:
    friend bool recordLogEntryLocked(int priority, const char* tag, const std::string& text);

    bool echo_;
    ScopedLogCapture* previous_;
    std::vector<LogEntry> entries_;
};

}  // namespace android
