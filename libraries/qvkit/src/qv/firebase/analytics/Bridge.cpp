/*
 * Puts the Firebase analytics calls behind one flag, set when initialize() has got an app and
 * started the service. Until then the setters and logEvent return without touching the SDK, so a
 * caller need not test whether Firebase is there. Calls made in that time are dropped, not queued
 * for later.
 */
#include "qv/firebase/analytics/Bridge.h"

#include <vector>

#include "firebase/App.h"
#include "firebase/analytics/Analytics.h"
#include "qv/firebase/App.h"

namespace qv {
namespace firebase {
namespace analytics {

namespace fa = ::firebase::analytics;

namespace {
// The service's own default session: 30 minutes without an event end it.
constexpr std::int64_t kSessionTimeoutMilliseconds = 30 * 60 * 1000;
}  // namespace

Bridge::~Bridge() {
    if (initialized_) {
        fa::Terminate();
    }
}

bool Bridge::initialize() {
    if (initialized_) {
        return true;
    }
    App::initialize();
    ::firebase::App* app = ::firebase::App::GetInstance();
    // The flag stays false here, so a later call asks for the app again, but App::initialize
    // itself creates nothing a second time.
    if (app == nullptr) {
        return false;
    }
    fa::Initialize(*app);
    fa::SetAnalyticsCollectionEnabled(true);
    // 30 * 60 * 1000 gives 1,800,000 milliseconds; setSessionTimeoutDuration passes its value on
    // in the same unit and replaces this one.
    fa::SetSessionTimeoutDuration(kSessionTimeoutMilliseconds);
    initialized_ = true;
    return true;
}

void Bridge::analyticsCollectionEnabled(bool enabled) {
    if (initialized_) {
        fa::SetAnalyticsCollectionEnabled(enabled);
    }
}

void Bridge::setSessionTimeoutDuration(std::int64_t milliseconds) {
    if (initialized_) {
        fa::SetSessionTimeoutDuration(milliseconds);
    }
}

void Bridge::setUserId(const std::string& id) {
    if (initialized_) {
        fa::SetUserId(id.c_str());
    }
}

void Bridge::setUserProperty(const std::string& name, const std::string& value) {
    if (initialized_) {
        fa::SetUserProperty(name.c_str(), value.c_str());
    }
}

void Bridge::setCurrentScreeen(const std::string& name, const std::optional<std::string>& screenClass) {
    if (initialized_) {
        // An absent class goes on as a null pointer, which is not the same as an empty text.
        fa::SetCurrentScreen(name.c_str(), screenClass ? screenClass->c_str() : nullptr);
    }
}

void Bridge::logEvent(const std::string& name,
                      const std::unordered_map<std::string, std::string>& parameters) {
    if (!initialized_) {
        return;
    }
    if (parameters.empty()) {
        fa::LogEvent(name.c_str());
        return;
    }
    // The parameters point into the map, which stays as it is until LogEvent returns.
    std::vector<fa::Parameter> list;
    list.reserve(parameters.size());
    for (const auto& entry : parameters) {
        list.emplace_back(entry.first.c_str(), entry.second.c_str());
    }
    fa::LogEvent(name.c_str(), list.data(), list.size());
}

}  // namespace analytics
}  // namespace firebase
}  // namespace qv
