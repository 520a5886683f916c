/*
 * Turns log calls into single lines on standard error. The write and printf-style entry points all
 * end in writeEntry(), which builds the line, then takes logMutex() to offer the entry to the
 * capture and, if that agrees, print it.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "android/log.h"
#include "android/log/LogSink.h"

namespace android {

std::mutex& logMutex() {
    // Leaked on purpose: threads may still log while static objects are destroyed at exit.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

namespace {

// DEFAULT shares 'D' with DEBUG; UNKNOWN, SILENT and values outside the enum give '?'.
char priorityLetter(int prio) {
    switch (prio) {
        case ANDROID_LOG_VERBOSE:
            return 'V';
        case ANDROID_LOG_DEBUG:
            return 'D';
        case ANDROID_LOG_INFO:
            return 'I';
        case ANDROID_LOG_WARN:
            return 'W';
        case ANDROID_LOG_ERROR:
            return 'E';
        case ANDROID_LOG_FATAL:
            return 'F';
        case ANDROID_LOG_DEFAULT:
            return 'D';
        default:
            return '?';
    }
}

// Returns the size of the text alone: priority 4, tag "Net" and text "up" print "I/Net: up" plus a
// newline, ten bytes, but return 2.
int writeEntry(int prio, const char* tag, const std::string& text) {
    if (tag == nullptr) {
        tag = "";
    }
    // One fwrite per line so lines of different threads never interleave.
    std::string line;
    line.reserve(text.size() + 8 + std::char_traits<char>::length(tag));
    line += priorityLetter(prio);
    line += '/';
    line += tag;
    line += ": ";
    line += text;
    if (line.back() != '\n') {
        line += '\n';
    }
    // One lock covers recording and printing, so both see entries in the same order. Code run
    // under it must not log, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(logMutex());
    if (recordLogEntryLocked(prio, tag, text)) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    return static_cast<int>(text.size());
}

}  // namespace
}  // namespace android

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
    return android::writeEntry(prio, tag, text != nullptr ? std::string(text) : std::string());
}

extern "C" int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
    if (fmt == nullptr) {
        return android::writeEntry(prio, tag, std::string());
    }
    char small[512];
    va_list copy;
    // Formatting uses up a va_list, so the first pass works on a copy and leaves ap usable for a
    // second.
    va_copy(copy, ap);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) {
        return android::writeEntry(prio, tag, std::string());
    }
    // n excludes the terminator: 511 characters still fit in small, while 512 need a heap buffer
    // of 513 bytes.
    if (static_cast<size_t>(n) < sizeof small) {
        return android::writeEntry(prio, tag, std::string(small, static_cast<size_t>(n)));
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_copy(copy, ap);
    std::vsnprintf(big.data(), big.size(), fmt, copy);
    va_end(copy);
    return android::writeEntry(prio, tag, std::string(big.data(), static_cast<size_t>(n)));
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const int n = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return n;
}
