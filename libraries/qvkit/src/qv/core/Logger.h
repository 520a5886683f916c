// The toolkit's tagged logger: six levels carrying the Android log priorities, a sink per
// logger, the process-wide system logger (tag "qvkit", writing to the Android log) and a
// null logger. Messages are printf formats that begin with the caller's signature and ": ".
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

#include "qv/core/StringUtils.h"

namespace qv {
namespace core {

class LogLevel {
public:
    LogLevel(int priority, std::string name);

    // The Android log priority.
    int getPriority() const { return priority_; }
    // Display name for custom sinks; the Android sink never writes it.
    const std::string& getName() const { return name_; }

    static const LogLevel Verbose;  // 2, "[VERBOSE]"
    static const LogLevel Debug;    // 3, "[DEBUG]"
    static const LogLevel Info;     // 4, "[INFO]"
    static const LogLevel Warn;     // 5, "[WARN]"
    static const LogLevel Error;    // 6, "[ERROR]"
    static const LogLevel Assert;   // 7, "[ASSERT]"

private:
    int priority_;
    std::string name_;
};

// Receives the level constant itself, the logger's tag and the formatted message.
using LogSink =
    std::function<void(const LogLevel& level, const std::string& tag, const std::string& message)>;

// The Android sink: one entry at the level's priority, the message printed literally.
void log(const LogLevel& level, const std::string& tag, const std::string& message);

// No lock guards a logger: setEnabled and setSystemLogger must not run while another thread
// logs through the same logger.
class Logger {
public:
    // Enabled, with the Android sink.
    explicit Logger(std::string tag);
    // Enabled, with the given sink (may be empty).
    Logger(std::string tag, LogSink sink);

    // Enabled, tag "qvkit", the Android sink; the same object for the life of the process.
    static Logger& getSystemLogger();
    // Copies flag, tag (unless it is the system logger itself) and sink into the system logger.
    static void setSystemLogger(const Logger& logger);
    // Enabled, empty tag, no sink: drops everything.
    static Logger nullLogger();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    const std::string& getTag() const { return tag_; }

    // A disabled logger or one without sink returns before formatting anything.
    void log(const LogLevel& level, const char* fmt, va_list args) const;
    template <typename... Args>
    void log(const LogLevel& level, const char* fmt, Args... args) const {
        static_assert((detail::kPrintfArgument<Args> && ...),
                      "log takes printf values: numbers, pointers and C strings (use c_str())");
        logValues(level, fmt, args...);
    }

    void verbose(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void debug(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void info(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void warn(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void error(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    // At Assert ("what a terrible failure", as Android names it).
    void wtf(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

private:
    void logValues(const LogLevel& level, const char* fmt, ...) const;

    bool enabled_;
    std::string tag_;
    LogSink sink_;
};

}  // namespace core
}  // namespace qv
