// The toolkit's thin wrapper of the Firebase analytics service: it refuses every call until
// initialize() has started the service for the Firebase app, and stops the service when it
// goes. Engine thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace qv {
namespace firebase {
namespace analytics {

class Bridge {
public:
    Bridge() = default;
    // Terminates analytics when it was started here.
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Makes sure the Firebase app exists, then starts analytics with collection on and a
    // 30-minute session timeout. False when there is no app (no retry is made here: the app
    // glue does not retry either); true at once when already initialised.
    bool initialize();

    // The operations below do nothing until initialize() has succeeded.
    void analyticsCollectionEnabled(bool enabled);
    void setSessionTimeoutDuration(std::int64_t milliseconds);
    void setUserId(const std::string& id);
    void setUserProperty(const std::string& name, const std::string& value);
    // Without a class the service keeps the activity's own.
    void setCurrentScreeen(const std::string& name, const std::optional<std::string>& screenClass);
    // One text parameter per entry, in the map's iteration order; no parameters logs the name alone.
    void logEvent(const std::string& name, const std::unordered_map<std::string, std::string>& parameters);

private:
    bool initialized_ = false;
};

}  // namespace analytics
}  // namespace firebase
}  // namespace qv
