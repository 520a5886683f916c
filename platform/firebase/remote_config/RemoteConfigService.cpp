/*
 * Keeps the remote configuration in three tables, the defaults, the activated values and the
 * values fetched but not yet activated, all guarded by one mutex. A fetch notes the current
 * session and the file path, then is settled at once, on the SDK thread or later on demand,
 * depending on the mode. Settling fills the fetched table, activateFetched moves it into the
 * active one, and value reads active before default. Callbacks and file reading stay outside the
 * lock, because both can take long or call back in. Initialize has to come first: until then
 * fetches are refused and reads find nothing.
 */
#include "firebase/remote_config/RemoteConfigService.h"

#include <android/log.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "firebase/CallLog.h"
#include "firebase/SdkThread.h"
#include "firebase/remote_config/RemoteValues.h"

namespace firebase {
namespace remote_config {
namespace detail {

namespace {

constexpr const char* kTag = "firebase";
// How long a throttled service refuses fetches, as the real service reports it.
constexpr std::uint64_t kThrottleMilliseconds = 60 * 1000;

// Error codes of a failed fetch's future.
constexpr int kFetchErrorFailed = 1;
constexpr int kFetchErrorThrottled = 2;
constexpr int kFetchErrorTerminated = 3;

// Wall-clock time, since ConfigInfo reports its times since the epoch. A throttled fetch settled
// at 1000000 gets a throttledEndTime of 1000000 + 60000 = 1060000.
std::uint64_t nowMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

using firebase::detail::FutureControl;
using firebase::detail::recordCall;
using firebase::detail::SdkThread;

}  // namespace

RemoteConfigService& RemoteConfigService::get() {
    // The static pointer is set once even when several threads make the first call at the same
    // time, and the object behind it is never deleted.
    static RemoteConfigService* service = new RemoteConfigService;
    return *service;
}

InitResult RemoteConfigService::initialize() {
    recordCall("remote_config::Initialize");
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested before the prepared result, so a service that is already running answers success even
    // if a test has since asked for a failure.
    if (initialized_) {
        return kInitResultSuccess;
    }
    if (initializeResult_ != kInitResultSuccess) {
        return initializeResult_;
    }
    initialized_ = true;
    // A new number for each start: a fetch begun in session 1 and settled after a terminate and a
    // second initialize finds session 2, and its values are dropped.
    ++session_;
    return kInitResultSuccess;
}

// Clears the state first and stops the thread second, so a queued fetch that settles during the
// stop sees initialized_ false and ends with kFetchErrorTerminated. Fetches in held_ are kept;
// they end with the same error when they are completed later.
void RemoteConfigService::terminate() {
    recordCall("remote_config::Terminate");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        initialized_ = false;
        defaults_.clear();
        active_.clear();
        fetched_.reset();
        settings_.clear();
        info_ = ConfigInfo{};
    }
    // Outside the lock: a completion on the SDK thread may be calling back into the service.
    SdkThread::get().stop();
}

// Builds the whole table before taking the lock and then replaces the old one, so defaults missing
// from the new array are gone. A null array gives an empty table, a null key is stored as "", and
// the last of two equal keys wins.
void RemoteConfigService::setDefaults(const ConfigKeyValueVariant* defaults, std::size_t count) {
    std::vector<std::string> described;
    Values table;
    for (std::size_t i = 0; defaults != nullptr && i < count; ++i) {
        const std::string key = defaults[i].key != nullptr ? defaults[i].key : "";
        described.push_back(key + "=" + defaults[i].value.describe());
        table[key] = defaults[i].value;
    }
    // Recorded before the initialized_ check, so the call log also shows calls that the service
    // then refuses.
    recordCall("remote_config::SetDefaults", std::move(described));
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "remote_config::SetDefaults before Initialize");
        return;
    }
    defaults_ = std::move(table);
}

void RemoteConfigService::setConfigSetting(ConfigSetting setting, const char* value) {
    const std::string text = value != nullptr ? value : "";
    recordCall("remote_config::SetConfigSetting", {std::to_string(static_cast<int>(setting)), text});
    std::lock_guard<std::mutex> lock(mutex_);
    // Before Initialize the setting is dropped without an error line, though the call is still
    // recorded.
    if (initialized_) {
        settings_[static_cast<int>(setting)] = text;
    }
}

// Takes a snapshot of mode, outcome and session under the lock, then releases it, because settle
// locks the same mutex again and would deadlock otherwise. The status reads pending from here
// until the fetch is settled.
Future<void> RemoteConfigService::fetch() {
    recordCall("remote_config::Fetch");
    PendingFetch fetch;
    FetchMode mode;
    testing::FetchOutcome outcome;
    bool valuesInCode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!initialized_) {
            __android_log_print(ANDROID_LOG_ERROR, kTag, "remote_config::Fetch before Initialize");
            return Future<void>();
        }
        mode = mode_;
        outcome = atOnceOutcome_;
        valuesInCode = valuesInCode_.has_value();
        fetch.session = session_;
        info_.lastFetchStatus = kLastFetchStatusPending;
    }
    // The path is fixed now, so a change of the environment variable while the fetch waits does
    // not redirect it. With values given in code it stays empty.
    if (!valuesInCode) {
        fetch.path = remoteValuesPath();
    }
    fetch.future = FutureControl::makePending();
    switch (mode) {
        case FetchMode::Held: {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.push_back(fetch);
            break;
        }
        case FetchMode::AtOnce:
            // The future is already complete when the caller receives it.
            settle(fetch, outcome).run();
            break;
        case FetchMode::SdkThread:
            // The fetch is captured by value because this function returns before the task runs.
            // The atOnceOutcome_ setting plays no part here.
            SdkThread::get().post([this, fetch] { settle(fetch, testing::FetchOutcome::Success).run(); });
            break;
    }
    return fetch.future;
}

// Works in three steps: get the values without the lock, update the state under it, then settle
// the future. The returned completion is for the caller to run, which lets completeHeldFetches
// settle many fetches before the first callback.
FutureControl::Completion RemoteConfigService::settle(const PendingFetch& fetch,
                                                      testing::FetchOutcome outcome) {
    // Leaves before info_ is touched, so the status that fetch set stays as it was.
    if (outcome == testing::FetchOutcome::Invalid) {
        return FutureControl::settle(fetch.future, kFutureStatusInvalid);
    }
    RemoteValues read;
    if (outcome == testing::FetchOutcome::Success) {
        std::optional<Values> inCode;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Copied, not moved, so the same values in code serve every later fetch until they are
            // replaced or cleared.
            inCode = valuesInCode_;
        }
        if (inCode) {
            read.result = RemoteValues::Result::Read;
            read.values = std::move(*inCode);
        } else {
            read = readRemoteValues(fetch.path);  // file work outside the lock
        }
    }

    int error = 0;
    std::string message;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock was free during the file read, so the service may have stopped or started anew
        // meanwhile. Such a fetch changes neither the values nor info_, which now belong to
        // another session.
        if (!initialized_ || fetch.session != session_) {
            error = kFetchErrorTerminated;
            message = "the service was terminated";
        } else if (outcome == testing::FetchOutcome::Failure ||
                   read.result == RemoteValues::Result::Malformed) {
            // Only a malformed file has a problem to log; with the Failure outcome nothing was
            // read and the result is still Missing.
            if (read.result == RemoteValues::Result::Malformed) {
                __android_log_print(ANDROID_LOG_ERROR, kTag, "remote values %s refused: %s",
                                    fetch.path.c_str(), read.problem.c_str());
            }
            error = kFetchErrorFailed;
            message = "the fetch failed";
            info_.lastFetchStatus = kLastFetchStatusFailure;
            info_.lastFetchFailureReason = kFetchFailureReasonError;
        } else if (outcome == testing::FetchOutcome::Throttled) {
            error = kFetchErrorThrottled;
            message = "the fetch was throttled";
            info_.lastFetchStatus = kLastFetchStatusFailure;
            info_.lastFetchFailureReason = kFetchFailureReasonThrottled;
            info_.throttledEndTime = nowMilliseconds() + kThrottleMilliseconds;
        } else {
            // A missing file still counts as success but leaves fetched_ alone, so values from an
            // earlier fetch that wait for activation are kept.
            if (read.result == RemoteValues::Result::Read) {
                fetched_ = std::move(read.values);
            }
            info_.fetchTime = nowMilliseconds();
            info_.lastFetchStatus = kLastFetchStatusSuccess;
            info_.lastFetchFailureReason = kFetchFailureReasonInvalid;
        }
    }
    return FutureControl::settle(fetch.future, kFutureStatusComplete, error, message);
}

bool RemoteConfigService::activateFetched() {
    recordCall("remote_config::ActivateFetched");
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_ || !fetched_) {
        return false;
    }
    // Compared before the move, which empties the fetched table. The active table is replaced
    // whole, not merged: with {a, b} active and {a} fetched, b falls back to its default and the
    // answer is true. Fetching equal values gives false.
    const bool changed = *fetched_ != active_;
    active_ = std::move(*fetched_);
    fetched_.reset();
    return changed;
}

// Returns a copy, so the caller holds nothing that a later activation could change. A null key is
// looked up as "".
Variant RemoteConfigService::value(const char* key) {
    const std::string name = key != nullptr ? key : "";
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        return Variant();
    }
    auto active = active_.find(name);
    if (active != active_.end()) {
        return active->second;
    }
    auto byDefault = defaults_.find(name);
    return byDefault != defaults_.end() ? byDefault->second : Variant();
}

ConfigInfo RemoteConfigService::info() {
    recordCall("remote_config::GetInfo");
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

void RemoteConfigService::resetForTests() {
    // Stopped before the state is cleared and without the lock, since queued fetches need the
    // mutex to settle.
    SdkThread::get().stop();
    std::vector<PendingFetch> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        initialized_ = false;
        defaults_.clear();
        active_.clear();
        fetched_.reset();
        settings_.clear();
        info_ = ConfigInfo{};
        initializeResult_ = kInitResultSuccess;
        valuesInCode_.reset();
        mode_ = FetchMode::SdkThread;
        atOnceOutcome_ = testing::FetchOutcome::Success;
        // Taken out under the lock and finished after it, so no future is ended with the mutex
        // held. session_ is not reset, so its numbers do not repeat after a reset.
        held.swap(held_);
    }
    for (const PendingFetch& fetch : held) {
        FutureControl::finish(fetch.future, kFutureStatusInvalid);
    }
}

void RemoteConfigService::setInitializeResult(InitResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    initializeResult_ = result;
}

void RemoteConfigService::setFetchedValues(std::optional<Values> values) {
    std::lock_guard<std::mutex> lock(mutex_);
    valuesInCode_ = std::move(values);
}

void RemoteConfigService::setFetchMode(bool hold, bool atOnce, testing::FetchOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    // hold wins when both flags are set. Fetches already started keep the mode they read.
    mode_ = hold ? FetchMode::Held : atOnce ? FetchMode::AtOnce : FetchMode::SdkThread;
    atOnceOutcome_ = outcome;
}

std::size_t RemoteConfigService::heldFetchCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
}

void RemoteConfigService::completeHeldFetches(testing::FetchOutcome outcome, testing::CallbackOrder order) {
    std::vector<PendingFetch> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Empties held_ in one step; a fetch that a callback starts while still holding goes into
        // the next batch.
        held.swap(held_);
    }
    SdkThread::get().post([this, held = std::move(held), outcome, order] {
        std::vector<FutureControl::Completion> completions;
        // Every future is settled before the first callback runs, so a callback for one fetch sees
        // the others finished too. With A, B and C held, they settle as A, B, C in either order;
        // NewestFirst only turns the callbacks into C, B, A.
        for (const PendingFetch& fetch : held) {
            completions.push_back(settle(fetch, outcome));
        }
        if (order == testing::CallbackOrder::NewestFirst) {
            std::reverse(completions.begin(), completions.end());
        }
        for (const FutureControl::Completion& completion : completions) {
            completion.run();
        }
    });
}

}  // namespace detail
}  // namespace remote_config
}  // namespace firebase
