// The game's analytics service. Game code calls only this; the service locator hands out the
// fan-out (MultiAnalytics), which forwards every call to each registered back-end. No
// operation reports failure: an event a back-end cannot send is dropped. Engine thread.
#pragma once

#include <cstdint>
#include <string>

#include "services/Bundle.h"

namespace fortara {

class AnalyticsInterface {
public:
    virtual ~AnalyticsInterface() {}

    // A screen was shown.
    virtual void trackScreen(const std::string& name) const = 0;
    // A generic event.
    virtual void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                            float value) const = 0;
    // An event made by the event builder; not const, a back-end may keep working lists.
    virtual void trackEvent(const Bundle& bundle) = 0;
    virtual void trackGameStart(const std::string& type, const std::string& difficulty) const = 0;
    virtual void trackGameEnd(const std::string& type, const std::string& difficulty,
                              std::int32_t rank) const = 0;
    // A named milestone.
    virtual void trackConversion(const std::string& name) const = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) const = 0;
};

}  // namespace fortara
