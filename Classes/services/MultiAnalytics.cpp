/*
 * Fans each tracking call out to a list of owned back-ends. The tracking methods wrap their
 * arguments in a lambda and hand it to forEach, which runs it on one back-end after another before
 * returning. With no back-end registered, a call does nothing.
 */
#include "services/MultiAnalytics.h"

#include <utility>

#include "qv/core/Assert.h"

namespace fortara {

// Popping from the back fixes the order, which the vector's own destructor does not promise: with
// A, B and C registered, C goes first and A last.
MultiAnalytics::~MultiAnalytics() {
    while (!backEnds_.empty()) {
        backEnds_.pop_back();
    }
}

void MultiAnalytics::addAnalytics(std::unique_ptr<AnalyticsInterface> backEnd) {
    // forEach dereferences its entries without a check, so a null must not get into the list.
    if (!backEnd) {
        QV_ASSERT_FAILED();
        return;
    }
    backEnds_.push_back(std::move(backEnd));
}

template <typename Call>
void MultiAnalytics::forEach(Call&& call) const {
    // By index over the count at the start: a back-end may register another one mid-call, which
    // can move the list.
    const std::size_t count = backEnds_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The reference is to the object the unique_ptr owns, so it stays good when the vector
        // grows during the call; iterators would not.
        call(*backEnds_[i]);
    }
}

void MultiAnalytics::trackScreen(const std::string& name) const {
    forEach([&](AnalyticsInterface& backEnd) { backEnd.trackScreen(name); });
}

void MultiAnalytics::trackEvent(const std::string& category, const std::string& action,
                                const std::string& label, float value) const {
    forEach([&](AnalyticsInterface& backEnd) { backEnd.trackEvent(category, action, label, value); });
}

void MultiAnalytics::trackEvent(const Bundle& bundle) {
    forEach([&](AnalyticsInterface& backEnd) { backEnd.trackEvent(bundle); });
}

void MultiAnalytics::trackGameStart(const std::string& type, const std::string& difficulty) const {
    forEach([&](AnalyticsInterface& backEnd) { backEnd.trackGameStart(type, difficulty); });
}

void MultiAnalytics::trackGameEnd(const std::string& type, const std::string& difficulty,
                                  std::int32_t rank) const {
    forEach([&](AnalyticsInterface& backEnd) { backEnd.trackGameEnd(type, difficulty, rank); });
}

void MultiAnalytics::trackConversion(const std::string& name) const {
    forEach([&](AnalyticsInterface& backEnd) { backEnd.trackConversion(name); });
}

void MultiAnalytics::setUserProperty(const std::string& name, const std::string& value) const {
    forEach([&](AnalyticsInterface& backEnd) { backEnd.setUserProperty(name, value); });
}

}  // namespace fortara
