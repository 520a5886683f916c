// The analytics back-end that sends nothing: every operation returns at once.
#pragma once

#include "services/AnalyticsInterface.h"

namespace fortara {

// Empty overrides let code that holds an AnalyticsInterface call it without a null check or a
// special case. The parameters are unnamed because nothing reads them, and no state is kept
// between calls.
class NullAnalytics : public AnalyticsInterface {
public:
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const Bundle&) override {}
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}
};

}  // namespace fortara
