// The toolkit's wrapper of the Firebase remote-configuration service: a table of defaults
// handed to the service on flush, fetches whose completion arrives on an SDK thread, and typed
// reads from the service or, when it did not start, from the default table. All operations
// are called on the engine thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "firebase/Variant.h"
#include "qv/firebase/Scheduler.h"

namespace qv {
namespace firebase {
namespace remote_config {

// The service's numbering.
enum class FetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };

struct FetchInfo {
    std::uint64_t fetchTime = 0;  // milliseconds since the epoch
    FetchStatus lastFetchStatus = FetchStatus::Success;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    std::uint64_t throttledEndTime = 0;  // milliseconds since the epoch
};

class Bridge {
public:
    Bridge();
    // Stops the service when it started, then destroys the scheduler: a fetch still pending
    // calls back false (fetchOnly: calls back) here.
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Makes sure the Firebase app exists and starts the service; false when there is no app
    // or the service does not start. True at once when already initialised.
    bool initialize();

    // Staged in the default table (a key holds one value of one type) until flushDefaults.
    void setDefaultBool(const std::string& key, bool value);
    void setDefaultLong(const std::string& key, std::int64_t value);
    void setDefaultDouble(const std::string& key, double value);
    void setDefaultString(const std::string& key, const std::string& value);
    // Hands the whole table, in ascending key order, to the service in one call when
    // initialised and something changed since the last flush.
    void flushDefaults();

    // Initialised: the service's value. Otherwise the default table's, converted by the
    // service's text rule when the default has another type; false, 0, 0.0 or "" for a key
    // not in the table.
    bool getBool(const std::string& key) const;
    std::int64_t getLong(const std::string& key) const;
    double getDouble(const std::string& key) const;
    std::string getString(const std::string& key) const;

    // Fetches (developer mode "1" or "0") and activates; the callback gets true when fetched
    // values were activated and changed something, false otherwise: at once on this thread
    // when not initialised, else on the thread of the completion, or during the destruction
    // when the fetch is still pending then. An empty callback is never called.
    void fetch(bool developerMode, std::function<void(bool activated)> callback);
    // Fetches without developer mode and without activating; the callback runs once when the
    // fetch is over (or at once when not initialised).
    void fetchOnly(std::function<void()> callback);
    // The service's activation; false when not initialised.
    bool activateFetched();

    // The service's fetch information; a record of zeros when not initialised.
    FetchInfo getInfo() const;
    // {"fetch_time":..,"last_fetch_failure_reason":..,"last_fetch_status":..,"throttled_end_time":..}
    std::string getInfoJsb() const;

private:
    void setDefault(const std::string& key, ::firebase::Variant value);
    ::firebase::Variant defaultValue(const std::string& key) const;

    bool initialized_ = false;
    bool defaultsChanged_ = false;
    std::map<std::string, ::firebase::Variant> defaults_;
    std::unique_ptr<Scheduler<void>> scheduler_;
};

}  // namespace remote_config
}  // namespace firebase
}  // namespace qv
