/*
 * Formats printf-style messages into single lines and hands them to the installed sink, or to
 * stderr without one. The text is built before the lock is taken, so the mutex covers just the
 * sink and the write. Sink and mutex are function-local statics built on first use, so logging
 * also works during static initialisation.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& installedSink() {
    static LogSink sink;
    return sink;
}

std::string format(const char* fmt, va_list args) {
    // vsnprintf uses up the list it is given, so the first try runs on a copy and `args` stays
    // fresh for a second.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0) {
        return fmt;
    }
    std::string text;
    if (static_cast<size_t>(needed) < sizeof small) {
        text.assign(small, static_cast<size_t>(needed));
    } else {
        // One extra byte for the terminator, cut off again below: a 256-character message doesn't
        // fit `small` and gets 257 bytes.
        text.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<size_t>(needed));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

void emit(bool isError, const std::string& message) {
    const std::string line = std::string(isError ? "[engine] error: " : "[engine] ") + message;
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (installedSink()) {
        // The mutex is held during this call and isn't recursive, which is why a sink must not
        // log.
        installedSink()(isError, line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string message = format(fmt, args);
    va_end(args);
    emit(false, message);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string message = format(fmt, args);
    va_end(args);
    emit(true, message);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    installedSink() = std::move(sink);
}

}  // namespace engine
