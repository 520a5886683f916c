// Test control of the analytics stand-in: every analytics call in order, with its parameters
// copied as they were at the call, and the events file. firebase::testing::reset() clears the
// record and closes the file (the next call opens it again, under the path of that moment).
#pragma once

#include <string>
#include <vector>

namespace firebase {
namespace testing {

struct AnalyticsParameter {
    enum class Kind { Text, Double };

    std::string name;
    Kind kind = Kind::Text;
    std::string text;     // a text parameter's value
    double number = 0.0;  // a number parameter's value
};

struct AnalyticsCall {
    // "Initialize", "Terminate", "SetAnalyticsCollectionEnabled", "SetSessionTimeoutDuration",
    // "SetUserId", "SetUserProperty", "SetCurrentScreen", "LogEvent".
    std::string call;
    // Each argument as text (for LogEvent: the event name); "null" for a null text.
    std::vector<std::string> args;
    std::vector<AnalyticsParameter> parameters;  // LogEvent's, in order
    bool dropped = false;                        // an event the service would not send
};

std::vector<AnalyticsCall> analyticsCalls();
// The events file the lines go to; empty before the first line since the last reset.
std::string analyticsEventsPath();

namespace detail {
void resetAnalytics();
}

}  // namespace testing
}  // namespace firebase
