/*
 * Stages default values in a map, hands them to the remote-configuration service on flush, and
 * answers typed reads from the service once it runs or from the map before that. Fetches go
 * through a scheduler made by a successful initialize(). The caller's callback sits in a scope
 * guard held by the completion function, so dropping that function, run or not, settles the fetch
 * for the caller.
 */
#include "qv/firebase/remote_config/Bridge.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "firebase/App.h"
#include "firebase/remote_config/RemoteConfig.h"
#include "qv/core/ScopeGuard.h"
#include "qv/firebase/App.h"

namespace qv {
namespace firebase {
namespace remote_config {

namespace rc = ::firebase::remote_config;

namespace {

FetchStatus toStatus(rc::LastFetchStatus status) {
    switch (status) {
        case rc::kLastFetchStatusFailure:
            return FetchStatus::Failure;
        case rc::kLastFetchStatusPending:
            return FetchStatus::Pending;
        // Takes success and also a value not named above, so an unfamiliar status reads as
        // Success.
        default:
            return FetchStatus::Success;
    }
}

FetchFailureReason toReason(rc::FetchFailureReason reason) {
    switch (reason) {
        case rc::kFetchFailureReasonInvalid:
            return FetchFailureReason::Invalid;
        case rc::kFetchFailureReasonThrottled:
            return FetchFailureReason::Throttled;
        default:
            return FetchFailureReason::Error;
    }
}

}  // namespace

Bridge::Bridge() = default;

Bridge::~Bridge() {
    if (initialized_) {
        rc::Terminate();
    }
    scheduler_.reset();
}

bool Bridge::initialize() {
    if (initialized_) {
        return true;
    }
    App::initialize();
    ::firebase::App* app = ::firebase::App::GetInstance();
    if (app == nullptr) {
        return false;
    }
    // Leaving before the scheduler is made and the flag set keeps one rule: when initialized_ is
    // true, scheduler_ is not null, and the fetches use it without a test.
    if (rc::Initialize(*app) != rc::kInitResultSuccess) {
        return false;
    }
    scheduler_ = std::make_unique<Scheduler<void>>();
    initialized_ = true;
    return true;
}

void Bridge::setDefault(const std::string& key, ::firebase::Variant value) {
    // A later default of another type replaces the earlier one: setDefaultLong with 3 and then
    // setDefaultString with "x" under one key leaves only "x".
    defaults_[key] = std::move(value);
    defaultsChanged_ = true;
}

void Bridge::setDefaultBool(const std::string& key, bool value) {
    setDefault(key, ::firebase::Variant(value));
}

void Bridge::setDefaultLong(const std::string& key, std::int64_t value) {
    setDefault(key, ::firebase::Variant(value));
}

void Bridge::setDefaultDouble(const std::string& key, double value) {
    setDefault(key, ::firebase::Variant(value));
}

void Bridge::setDefaultString(const std::string& key, const std::string& value) {
    setDefault(key, ::firebase::Variant(value));
}

void Bridge::flushDefaults() {
    // Before initialisation the changed mark is left set, so defaults staged early go out with the
    // first flush after initialize() succeeds.
    if (!initialized_ || !defaultsChanged_) {
        return;
    }
    std::vector<rc::ConfigKeyValueVariant> pairs;
    pairs.reserve(defaults_.size());
    for (const auto& entry : defaults_) {
        // The key is a pointer into the map's own string, so defaults_ must stay unchanged until
        // SetDefaults returns.
        pairs.push_back(rc::ConfigKeyValueVariant{entry.first.c_str(), entry.second});
    }
    rc::SetDefaults(pairs.data(), pairs.size());
    defaultsChanged_ = false;
}

::firebase::Variant Bridge::defaultValue(const std::string& key) const {
    auto it = defaults_.find(key);
    return it != defaults_.end() ? it->second : ::firebase::Variant();
}

bool Bridge::getBool(const std::string& key) const {
    // Once initialised, the table is not consulted: a default staged but not yet flushed does not
    // show in the four getters.
    return initialized_ ? rc::GetBoolean(key.c_str()) : defaultValue(key).asBool();
}

std::int64_t Bridge::getLong(const std::string& key) const {
    return initialized_ ? rc::GetLong(key.c_str()) : defaultValue(key).asInt64();
}

double Bridge::getDouble(const std::string& key) const {
    return initialized_ ? rc::GetDouble(key.c_str()) : defaultValue(key).asDouble();
}

std::string Bridge::getString(const std::string& key) const {
    return initialized_ ? rc::GetString(key.c_str()) : defaultValue(key).asString();
}

void Bridge::fetch(bool developerMode, std::function<void(bool activated)> callback) {
    // Calls back false when the completion function goes without having activated anything.
    auto guard = std::make_shared<core::ScopeGuard>([callback] {
        if (callback) {
            callback(false);
        }
    });
    if (!initialized_) {
        return;  // the guard goes here
    }
    rc::SetConfigSetting(rc::kConfigSettingDeveloperMode, developerMode ? "1" : "0");
    const ::firebase::Future<void> future = rc::Fetch();
    // The completion function becomes the guard's only holder.
    scheduler_->add(future, [callback, guard = std::move(guard)](const ::firebase::Future<void>&) {
        if (rc::ActivateFetched()) {
            // Dismissed before the callback runs, so a callback that throws is not called again
            // with false. When nothing was activated the guard stays armed and calls back false as
            // the scheduler drops this function.
            guard->dismiss();
            if (callback) {
                callback(true);
            }
        }
    });
}

void Bridge::fetchOnly(std::function<void()> callback) {
    auto guard = std::make_shared<core::ScopeGuard>([callback] {
        if (callback) {
            callback();
        }
    });
    if (!initialized_) {
        return;
    }
    const ::firebase::Future<void> future = rc::Fetch();
    // The empty body is enough: the scheduler drops the function when the fetch is over, and the
    // guard it holds then runs the callback.
    scheduler_->add(future, [guard = std::move(guard)](const ::firebase::Future<void>&) {});
}

bool Bridge::activateFetched() {
    return initialized_ && rc::ActivateFetched();
}

FetchInfo Bridge::getInfo() const {
    FetchInfo info;
    if (!initialized_) {
        return info;  // undefined on a phone; a record of zeros here
    }
    const rc::ConfigInfo service = rc::GetInfo();
    info.fetchTime = service.fetchTime;
    info.lastFetchStatus = toStatus(service.lastFetchStatus);
    info.lastFetchFailureReason = toReason(service.lastFetchFailureReason);
    info.throttledEndTime = service.throttledEndTime;
    return info;
}

std::string Bridge::getInfoJsb() const {
    const FetchInfo info = getInfo();
    nlohmann::json record;  // keys come out in ascending order
    record["fetch_time"] = info.fetchTime;
    // The enums are written as their numbers. When not initialised the four keys are 0, so a
    // status of 0 alone does not tell a successful fetch from a service that never started.
    record["last_fetch_failure_reason"] = static_cast<int>(info.lastFetchFailureReason);
    record["last_fetch_status"] = static_cast<int>(info.lastFetchStatus);
    record["throttled_end_time"] = info.throttledEndTime;
    return record.dump();
}

}  // namespace remote_config
}  // namespace firebase
}  // namespace qv
