// Internal to the log stand-in: the lock that keeps lines whole and captures consistent.
#pragma once

#include <mutex>
#include <string>

namespace android {

std::mutex& logMutex();

// With logMutex held: hands the entry to the live capture, if any. Returns whether the
// entry should also be written to standard error.
bool recordLogEntryLocked(int priority, const char* tag, const std::string& text);

}  // namespace android
