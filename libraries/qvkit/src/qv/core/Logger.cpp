/*
 * Formats printf-style messages and passes them, with level and tag, to a replaceable sink, by
 * default Android's log. The level methods and logValues gather their arguments into a va_list and
 * meet in Logger::log, which decides whether anything is written. One process-wide instance serves
 * as the system logger; setSystemLogger overwrites its contents in place, so references already
 * handed out see the change.
 */
#include "qv/core/Logger.h"

#include <android/log.h>

namespace qv {
namespace core {

const LogLevel LogLevel::Verbose(ANDROID_LOG_VERBOSE, "[VERBOSE]");
const LogLevel LogLevel::Debug(ANDROID_LOG_DEBUG, "[DEBUG]");
const LogLevel LogLevel::Info(ANDROID_LOG_INFO, "[INFO]");
const LogLevel LogLevel::Warn(ANDROID_LOG_WARN, "[WARN]");
const LogLevel LogLevel::Error(ANDROID_LOG_ERROR, "[ERROR]");
const LogLevel LogLevel::Assert(ANDROID_LOG_FATAL, "[ASSERT]");

LogLevel::LogLevel(int priority, std::string name) : priority_(priority), name_(std::move(name)) {}

void log(const LogLevel& level, const std::string& tag, const std::string& message) {
    // The message is an argument of "%s" and not the format itself, so a percent sign in it is
    // printed as it is.
    __android_log_print(level.getPriority(), tag.c_str(), "%s", message.c_str());
}

Logger::Logger(std::string tag) : Logger(std::move(tag), &qv::core::log) {}

Logger::Logger(std::string tag, LogSink sink)
    : enabled_(true), tag_(std::move(tag)), sink_(std::move(sink)) {}

Logger& Logger::getSystemLogger() {
    // Never destroyed: threads of the JVM may still log while the process exits.
    static Logger* systemLogger = new Logger("qvkit");
    return *systemLogger;
}

void Logger::setSystemLogger(const Logger& logger) {
    Logger& system = getSystemLogger();
    system.enabled_ = logger.enabled_;
    if (&logger != &system) {
        system.tag_ = logger.tag_;
        system.sink_ = logger.sink_;
    }
}

Logger Logger::nullLogger() {
    // With an empty sink, log returns before it formats anything.
    return Logger(std::string(), LogSink());
}

void Logger::log(const LogLevel& level, const char* fmt, va_list args) const {
    if (!enabled_ || !sink_) {
        return;
    }
    sink_(level, tag_, format(fmt, args));
}

void Logger::logValues(const LogLevel& level, const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    log(level, fmt, args);
    va_end(args);
}

// A variadic function cannot pass its "..." on to another one, so each level method needs its own
// va_start and va_end pair around the shared log.
#define QV_LOGGER_LEVEL_OPERATION(operation, level)      \
    void Logger::operation(const char* fmt, ...) const { \
        va_list args;                                    \
        va_start(args, fmt);                             \
        log(level, fmt, args);                           \
        va_end(args);                                    \
    }

QV_LOGGER_LEVEL_OPERATION(verbose, LogLevel::Verbose)
QV_LOGGER_LEVEL_OPERATION(debug, LogLevel::Debug)
QV_LOGGER_LEVEL_OPERATION(info, LogLevel::Info)
QV_LOGGER_LEVEL_OPERATION(warn, LogLevel::Warn)
QV_LOGGER_LEVEL_OPERATION(error, LogLevel::Error)
QV_LOGGER_LEVEL_OPERATION(wtf, LogLevel::Assert)

#undef QV_LOGGER_LEVEL_OPERATION

}  // namespace core
}  // namespace qv
