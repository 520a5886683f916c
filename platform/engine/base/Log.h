// The engine's own log: one "[engine] ..." line per call on stderr. The toolkit's logger sits
// above the engine, so the engine writes here instead.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace engine {

// Writes one line "[engine] <message>" to stderr; a trailing newline in the message is dropped.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes one line "[engine] error: <message>" to stderr.
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Runs a callback at a boundary no exception may cross (timers, updates, actions, listeners,
// the engine-thread queue): anything thrown becomes one error line "<kind> threw: <text>".
// Returns false when the callback threw.
template <class F>
bool callGuarded(const char* kind, F&& callback) {
    try {
        callback();
        return true;
    } catch (const std::exception& e) {
        logError("%s threw: %s", kind, e.what());
    } catch (...) {
        logError("%s threw: an exception that is not a std::exception", kind);
    }
    return false;
}

// Test control: while set, every line (without the newline) goes to the sink instead of stderr.
// Pass an empty function to restore stderr. Thread-safe; the sink itself must not log.
using LogSink = std::function<void(bool isError, const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace engine
