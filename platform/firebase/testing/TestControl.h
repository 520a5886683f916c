// Test control of the Firebase stand-in: the record of every call, the app's refusals and a
// reset. The services' own controls are in RemoteConfigControl.h and AnalyticsControl.h.
#pragma once

#include <string>
#include <vector>

#include "firebase/CallLog.h"

namespace firebase {
namespace testing {

// Forgets every recorded call and every control, and stops the services (the SDK thread runs
// what it has queued first). The default app, once made, stays.
void reset();

// While set, App::Create makes no app.
void refuseAppCreation(bool refuse);
// While set, App::GetInstance answers none, as if no app had been made.
void hideDefaultApp(bool hide);

std::vector<RecordedCall> calls();
std::vector<RecordedCall> callsNamed(const std::string& name);

namespace detail {
void resetApp();
}

}  // namespace testing
}  // namespace firebase
