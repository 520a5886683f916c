// Analytics: events with named parameters, user properties and the current screen, sent for
// the one default app once Initialize has started the service.
//
// In this stand-in every call is recorded (firebase/testing/AnalyticsControl.h) and written as
// one JSON line to the events file, flushed before the call returns: the file that the
// environment variable FORTARA_ANALYTICS_EVENTS names, else "analytics-events.jsonl" in the
// engine's writable folder (see README.md beside this folder). An event logged before
// Initialize, after Terminate or while collection is off is written as dropped, as the service
// would drop it. Any thread; the service's state outlives static destruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firebase/App.h"

namespace firebase {
namespace analytics {

// One named event parameter. It refers to its name and text, it does not copy them: they must
// stay unchanged until LogEvent has returned (the service copies what it keeps inside the call).
class Parameter {
public:
    enum class Kind { Text, Double };

    Parameter(const char* name, const char* text) : name_(name), kind_(Kind::Text), text_(text) {}
    Parameter(const char* name, double number) : name_(name), kind_(Kind::Double), number_(number) {}

    const char* name() const { return name_; }
    Kind kind() const { return kind_; }
    // Null for a number parameter.
    const char* text() const { return text_; }
    double number() const { return number_; }

private:
    const char* name_;
    Kind kind_;
    const char* text_ = nullptr;
    double number_ = 0.0;
};

// Starts the service for the app; collection is on unless it was turned off before.
void Initialize(const App& app);
// Stops the service; later events are dropped until the next Initialize.
void Terminate();

void SetAnalyticsCollectionEnabled(bool enabled);
// Inactivity after which the next event starts a new session.
void SetSessionTimeoutDuration(std::int64_t milliseconds);
void SetUserId(const char* userId);
void SetUserProperty(const char* name, const char* property);
// The class may be null: the service then keeps the activity's own.
void SetCurrentScreen(const char* screenName, const char* screenClass);

void LogEvent(const char* name);
void LogEvent(const char* name, const Parameter* parameters, std::size_t count);

}  // namespace analytics
}  // namespace firebase
