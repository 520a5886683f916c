// The analytics service the game talks to: forwards each call, with the same arguments, to
// every registered back-end, first registered first. Owns its back-ends; they are added during
// start-up and never removed. Engine thread.
#pragma once

#include <memory>
#include <vector>

#include "services/AnalyticsInterface.h"

namespace fortara {

class MultiAnalytics : public AnalyticsInterface {
public:
    MultiAnalytics() = default;
    // Destroys the back-ends from the last registered to the first.
    ~MultiAnalytics() override;
    MultiAnalytics(const MultiAnalytics&) = delete;
    MultiAnalytics& operator=(const MultiAnalytics&) = delete;

    // Takes sole ownership and appends; a null back-end is refused with an assertion line.
    // A back-end added while a call is being forwarded first hears the next call.
    void addAnalytics(std::unique_ptr<AnalyticsInterface> backEnd);

    void trackScreen(const std::string& name) const override;
    void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                    float value) const override;
    void trackEvent(const Bundle& bundle) override;
    void trackGameStart(const std::string& type, const std::string& difficulty) const override;
    void trackGameEnd(const std::string& type, const std::string& difficulty,
                      std::int32_t rank) const override;
    void trackConversion(const std::string& name) const override;
    void setUserProperty(const std::string& name, const std::string& value) const override;

private:
    template <typename Call>
    void forEach(Call&& call) const;

    std::vector<std::unique_ptr<AnalyticsInterface>> backEnds_;
};

}  // namespace fortara
