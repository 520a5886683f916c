// Remote configuration: defaults given by the app, values fetched from the service and
// activated by the app, read by key. A fetch completes on the SDK thread.
//
// In this stand-in the service is a local file, read at each fetch: the file that the
// environment variable FORTARA_REMOTE_CONFIG names, else "remote_config.json" in the engine's
// writable folder. It holds one JSON object whose members are texts, numbers and booleans
// (see README.md beside this folder). No file is a successful fetch that brings nothing new;
// a malformed file is a failed fetch (one error line, values unchanged).
//
// Reads answer the activated value, else the default, else false, 0, 0.0 or "". Values are
// carried as text, as the real service does: a number text reads as a number, "true" and
// "1" as true (firebase::Variant's as...() readers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "firebase/App.h"
#include "firebase/Future.h"
#include "firebase/Variant.h"

namespace firebase {
namespace remote_config {

enum InitResult {
    kInitResultSuccess = 0,
    kInitResultFailedMissingDependency = 1,
};

enum ConfigSetting {
    // "1" or "0": developer mode.
    kConfigSettingDeveloperMode = 0,
};

enum LastFetchStatus {
    kLastFetchStatusSuccess = 0,
    kLastFetchStatusFailure = 1,
    kLastFetchStatusPending = 2,
};

enum FetchFailureReason {
    kFetchFailureReasonInvalid = 0,  // no failure to report
    kFetchFailureReasonThrottled = 1,
    kFetchFailureReasonError = 2,
};

struct ConfigInfo {
    std::uint64_t fetchTime = 0;  // milliseconds since the epoch of the last successful fetch
    LastFetchStatus lastFetchStatus = kLastFetchStatusSuccess;
    FetchFailureReason lastFetchFailureReason = kFetchFailureReasonInvalid;
    std::uint64_t throttledEndTime = 0;  // milliseconds since the epoch; 0 when not throttled
};

struct ConfigKeyValueVariant {
    const char* key;
    Variant value;
};

// Starts the service for the app; 0 (kInitResultSuccess) is success.
InitResult Initialize(const App& app);
// Stops the service and drops its values; joins the SDK thread (it must not be called while
// holding a lock that a fetch completion takes).
void Terminate();

// Replaces the defaults with the array's pairs.
void SetDefaults(const ConfigKeyValueVariant* defaults, std::size_t count);
void SetConfigSetting(ConfigSetting setting, const char* value);

// Starts a fetch with the service's default cache expiry. An invalid future (no backing
// state) when the service has not started.
Future<void> Fetch();
// Makes the fetched values current; true only when that changed something.
bool ActivateFetched();

bool GetBoolean(const char* key);
std::int64_t GetLong(const char* key);
double GetDouble(const char* key);
std::string GetString(const char* key);

ConfigInfo GetInfo();

}  // namespace remote_config
}  // namespace firebase
