/*
 * Turns each analytics call into a record in memory and a JSON line appended to an events file.
 * The public functions build both inside guarded and pass them to the one AnalyticsService, whose
 * mutex covers the flags, the records and the open file. An event that would be dropped is still
 * recorded and written, marked as dropped, with the reason in its line. The testing functions at
 * the end read the same records and path, or reset the service.
 */
#include "firebase/analytics/Analytics.h"

#include <android/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "firebase/CallLog.h"
#include "firebase/testing/AnalyticsControl.h"

namespace firebase {
namespace analytics {

namespace {

constexpr const char* kTag = "firebase";
constexpr const char* kPathVariable = "FORTARA_ANALYTICS_EVENTS";
constexpr const char* kFileName = "analytics-events.jsonl";
// Enough for any test to look back on; bounds the memory of a long desktop session.
constexpr std::size_t kMaxRecordedCalls = 4096;

using Json = nlohmann::ordered_json;
using testing::AnalyticsCall;
using testing::AnalyticsParameter;

// In the call arguments a null pointer and the text "null" look alike; the JSON line tells them
// apart.
std::string textOrNull(const char* text) {
    return text != nullptr ? text : "null";
}

Json jsonText(const char* text) {
    return text != nullptr ? Json(text) : Json(nullptr);
}

// Wall-clock time, so the times in the file can step back when the system clock is set.
std::int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A variable that is set but empty counts as unset. The path is worked out when the file is about
// to be opened, so a later change of the variable counts only after a reset. The file name is
// appended as it is, so the writable path has to end with its separator.
std::string eventsPath() {
    const char* chosen = std::getenv(kPathVariable);
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    return engine::FileUtils::getInstance()->getWritablePath() + kFileName;
}

// Methods that touch the state take the mutex themselves, except writeLine, which expects it held.
// The mutex is not recursive, so code that holds it must not call another locking method.
class AnalyticsService {
public:
    // Never destroyed: the fan-out that owns the back-end terminates analytics at process exit,
    // after static destructors may have run.
    static AnalyticsService& get() {
        static AnalyticsService* service = new AnalyticsService;
        return *service;
    }

    // Records the call and writes its line; line holds the call's own members.
    void record(AnalyticsCall call, Json line) {
        std::vector<std::string> args = call.args;
        // Done before mutex_ is taken, so the two logs' locks are not nested. Calls from two
        // threads may therefore stand in a different order in each log.
        firebase::detail::recordCall("analytics::" + call.call, std::move(args));
        std::lock_guard<std::mutex> lock(mutex_);
        // ordered_json keeps insertion order, so the call and its time lead the line. update
        // overwrites members of the same name, so the caller's line must not use these two.
        Json full = Json::object();
        full["call"] = call.call;
        full["time_ms"] = nowMilliseconds();
        full.update(line);
        // The time, the line and the record are made under one lock, which keeps the file and
        // calls_ in the same order. Only calls_ is bounded; the file keeps every line written.
        writeLine(full);
        if (calls_.size() == kMaxRecordedCalls) {
            calls_.pop_front();
        }
        calls_.push_back(std::move(call));
    }

    void setStarted(bool started) {
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = started;
    }
    void setCollectionEnabled(bool enabled) {
        std::lock_guard<std::mutex> lock(mutex_);
        collectionEnabled_ = enabled;
    }
    // Why an event would not be sent now; null when it would.
    const char* dropReason() {
        std::lock_guard<std::mutex> lock(mutex_);
        // When the service is stopped and collection is off as well, "not started" is the reason
        // given.
        if (!started_) {
            return "not started";
        }
        return collectionEnabled_ ? nullptr : "collection off";
    }

    std::vector<AnalyticsCall> calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::vector<AnalyticsCall>(calls_.begin(), calls_.end());
    }
    std::string path() {
        std::lock_guard<std::mutex> lock(mutex_);
        return path_;
    }

    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
        started_ = false;
        collectionEnabled_ = true;
        // Closing the file and clearing openFailed_ below makes the next record choose its path
        // afresh, so a test can switch to another events file.
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
        path_.clear();
        openFailed_ = false;
    }

private:
    AnalyticsService() = default;

    // Appends and flushes at once, so the file can be read while the game runs and a kill
    // loses nothing. Called under the lock.
    void writeLine(const Json& line) {
        // Opened by the first record, in append mode, so lines from earlier runs stay. After a
        // failed open, records go on in memory and no new attempt is made until a reset.
        if (file_ == nullptr && !openFailed_) {
            path_ = eventsPath();
            file_ = std::fopen(path_.c_str(), "a");
            if (file_ == nullptr) {
                openFailed_ = true;  // one error line, not one per event
                __android_log_print(ANDROID_LOG_ERROR, kTag, "analytics events file %s cannot be opened",
                                    path_.c_str());
            }
        }
        if (file_ == nullptr) {
            return;
        }
        // Texts that are not UTF-8 are written with replacement characters rather than refused.
        const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        // fputs may only fill the stream's buffer, so a write error can first show in fflush; both
        // results count.
        if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) {
            __android_log_print(ANDROID_LOG_ERROR, kTag, "analytics events file %s: line not written",
                                path_.c_str());
        }
    }

    std::mutex mutex_;
    bool started_ = false;
    bool collectionEnabled_ = true;
    std::deque<AnalyticsCall> calls_;
    std::FILE* file_ = nullptr;  // never closed but by a test reset: late calls still write
    std::string path_;
    bool openFailed_ = false;
};

AnalyticsService& service() {
    return AnalyticsService::get();
}

// The stand-in never throws into its caller: a line that cannot be built (no memory) is lost.
template <typename Record>
void guarded(const char* function, Record&& record) noexcept {
    // noexcept stands behind the catch: an exception not derived from std::exception would end the
    // process instead of reaching the caller.
    try {
        record();
    } catch (const std::exception& e) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "%s: not recorded: %s", function, e.what());
    }
}

// Builds the record and the JSON line side by side. For the name "level" and one parameter "score"
// of 3.0, the line gets that name, one entry of kind "double" with value 3.0 and, while started
// and collecting, dropped as false with no reason member.
void logEvent(const char* name, const Parameter* parameters, std::size_t count) {
    AnalyticsCall call;
    call.call = "LogEvent";
    call.args = {textOrNull(name)};
    Json line = Json::object();
    line["name"] = jsonText(name);
    Json described = Json::array();
    // A null array counts as no parameters, whatever count says.
    for (std::size_t i = 0; parameters != nullptr && i < count; ++i) {
        const Parameter& parameter = parameters[i];
        AnalyticsParameter copy;
        // Parameter only points at the caller's memory. A null name is stored here as empty text,
        // while the JSON entry keeps it as null.
        copy.name = parameter.name() != nullptr ? parameter.name() : "";
        Json entry = Json::object();
        entry["name"] = jsonText(parameter.name());
        if (parameter.kind() == Parameter::Kind::Text) {
            copy.kind = AnalyticsParameter::Kind::Text;
            copy.text = parameter.text() != nullptr ? parameter.text() : "";
            entry["kind"] = "text";
            entry["value"] = jsonText(parameter.text());
        } else {
            copy.kind = AnalyticsParameter::Kind::Double;
            copy.number = parameter.number();
            entry["kind"] = "double";
            // JSON has no form for NaN or infinity; the library writes them as null.
            entry["value"] = parameter.number();
        }
        call.parameters.push_back(std::move(copy));
        described.push_back(std::move(entry));
    }
    line["parameters"] = std::move(described);
    // A missing name outranks the service's state, so it is the reason given even before
    // Initialize.
    const char* reason = name == nullptr ? "no name" : service().dropReason();
    call.dropped = reason != nullptr;
    line["dropped"] = call.dropped;
    if (reason != nullptr) {
        line["reason"] = reason;
    }
    service().record(std::move(call), std::move(line));
}

}  // namespace

void Initialize(const App& /*app: the one default app*/) {
    // __func__ is read outside the lambda, where it names Initialize; inside, it would name the
    // lambda's call operator.
    guarded(__func__, [] {
        // Set before recording, so the service counts as started even if record throws and guarded
        // swallows the exception.
        service().setStarted(true);
        service().record(AnalyticsCall{"Initialize", {}, {}, false}, Json::object());
    });
}

void Terminate() {
    guarded(__func__, [] {
        // Only the started flag changes: the file stays open for later calls, and the collection
        // setting carries over to the next Initialize.
        service().setStarted(false);
        service().record(AnalyticsCall{"Terminate", {}, {}, false}, Json::object());
    });
}

void SetAnalyticsCollectionEnabled(bool enabled) {
    guarded(__func__, [enabled] {
        service().setCollectionEnabled(enabled);
        service().record(
            AnalyticsCall{"SetAnalyticsCollectionEnabled", {enabled ? "true" : "false"}, {}, false},
            Json{{"enabled", enabled}});
    });
}

void SetSessionTimeoutDuration(std::int64_t milliseconds) {
    guarded(__func__, [milliseconds] {
        service().record(
            AnalyticsCall{"SetSessionTimeoutDuration", {std::to_string(milliseconds)}, {}, false},
            Json{{"milliseconds", milliseconds}});
    });
}

void SetUserId(const char* userId) {
    guarded(__func__, [userId] {
        // Recorded as not dropped whatever the flags say; only events are checked against them.
        service().record(AnalyticsCall{"SetUserId", {textOrNull(userId)}, {}, false},
                         Json{{"user_id", jsonText(userId)}});
    });
}

void SetUserProperty(const char* name, const char* property) {
    guarded(__func__, [name, property] {
        // Inner pairs that begin with a text become members, which gives the object that update
        // needs in record.
        service().record(
            AnalyticsCall{"SetUserProperty", {textOrNull(name), textOrNull(property)}, {}, false},
            Json{{"name", jsonText(name)}, {"value", jsonText(property)}});
    });
}

void SetCurrentScreen(const char* screenName, const char* screenClass) {
    guarded(__func__, [screenName, screenClass] {
        service().record(
            AnalyticsCall{"SetCurrentScreen", {textOrNull(screenName), textOrNull(screenClass)}, {}, false},
            Json{{"screen_name", jsonText(screenName)}, {"screen_class", jsonText(screenClass)}});
    });
}

void LogEvent(const char* name) {
    guarded(__func__, [name] { logEvent(name, nullptr, 0); });
}

void LogEvent(const char* name, const Parameter* parameters, std::size_t count) {
    // guarded runs the lambda before it returns, so the captured pointers are used only during
    // this call.
    guarded(__func__, [name, parameters, count] { logEvent(name, parameters, count); });
}

}  // namespace analytics

namespace testing {

std::vector<AnalyticsCall> analyticsCalls() {
    return analytics::service().calls();
}

std::string analyticsEventsPath() {
    // Empty until a first record has tried to open the file; after a failed open it still names
    // the path tried.
    return analytics::service().path();
}

namespace detail {

void resetAnalytics() {
    // Touches this service alone; the same calls stay in the shared call log.
    analytics::service().reset();
}

}  // namespace detail
}  // namespace testing

}  // namespace firebase
