/*
 * Sends game events to Firebase by two routes. The plain tracking calls build a map of texts and
 * log it through the bridge; a bundle event is turned into a parameter list held in the members
 * and logged straight through the Firebase SDK. Both routes depend on the flag the constructor
 * sets from the bridge's start, and return without sending while it is false.
 */
#include "services/FirebaseAnalytics.h"

#include <cstddef>
#include <unordered_map>

#include "managers/Breadcrumb.h"
#include "qv/core/StringUtils.h"

namespace fortara {

namespace {

using config::analytics::defaultvalue::KEYS;
using config::analytics::defaultvalue::kKeyNames;
using Parameters = std::unordered_map<std::string, std::string>;

// Five seconds, as the game has always set it right after the bridge's 30-minute start value.
// Far shorter than the service's usual session, so a value to confirm with the maker.
constexpr std::int64_t kSessionTimeoutMilliseconds = 5000;

}  // namespace

FirebaseAnalytics::FirebaseAnalytics() {
    FORTARA_BREADCRUMB();
    bridge_ = std::make_unique<qv::firebase::analytics::Bridge>();
    // On failure the bridge object is kept but the flag stays false, which skips the two settings
    // below and turns away later events and user properties.
    initialized_ = bridge_->initialize();
    if (initialized_) {
        bridge_->analyticsCollectionEnabled(true);
        bridge_->setSessionTimeoutDuration(kSessionTimeoutMilliseconds);
    }
}

FirebaseAnalytics::~FirebaseAnalytics() = default;

void FirebaseAnalytics::trackScreen(const std::string& name) const {
    if (initialized_) {
        bridge_->logEvent("screen", Parameters{{"name", name}});
    }
}

void FirebaseAnalytics::trackEvent(const std::string& category, const std::string& action,
                                   const std::string& label, float value) const {
    if (!initialized_) {
        return;
    }
    // For example menu, tap, play and 1.5 give the event menu_tap_play with the value text
    // 1.500000.
    bridge_->logEvent(category + "_" + action + "_" + label,
                      Parameters{{"category", category},
                                 {"action", action},
                                 {"label", label},
                                 {"value", qv::core::format("%f", static_cast<double>(value))}});
}

// An unordered map of texts, as the bridge calls take, would lose the pair order and the numeric
// value. Not const like the other overload, since it refills the member lists.
void FirebaseAnalytics::trackEvent(const Bundle& bundle) {
    if (!initialized_) {
        return;
    }
    // A local copy, so the pointer from c_str stays valid through LogEvent.
    const std::string name = bundle.getDataByKey(KEYS::Action);
    buildParameter(bundle);
    ::firebase::analytics::LogEvent(name.c_str(), parameters_.data(), parameters_.size());
}

void FirebaseAnalytics::trackGameStart(const std::string& type, const std::string& difficulty) const {
    if (initialized_) {
        bridge_->logEvent("game_start", Parameters{{"type", type}, {"difficulty", difficulty}});
    }
}

void FirebaseAnalytics::trackGameEnd(const std::string& type, const std::string& difficulty,
                                     std::int32_t rank) const {
    if (initialized_) {
        bridge_->logEvent(
            "game_end",
            Parameters{{"type", type}, {"difficulty", difficulty}, {"rank", std::to_string(rank)}});
    }
}

void FirebaseAnalytics::trackConversion(const std::string& name) const {
    if (initialized_) {
        bridge_->logEvent(name, Parameters{});
    }
}

void FirebaseAnalytics::setUserProperty(const std::string& name, const std::string& value) const {
    if (initialized_) {
        bridge_->setUserProperty(name, value);
    }
}

// Both ends are checked, since the enum can carry a number outside the table.
std::string FirebaseAnalytics::getParamName(KEYS key) {
    const auto number = static_cast<std::int64_t>(key);
    constexpr auto kCount = static_cast<std::int64_t>(sizeof(kKeyNames) / sizeof(kKeyNames[0]));
    return number >= 0 && number < kCount ? kKeyNames[number] : "";
}

void FirebaseAnalytics::buildParameter(const Bundle& bundle) {
    const std::vector<Bundle::Pair> pairs = bundle.getAllStringData();
    // Cleared first, as its entries point into the texts the next two lines destroy.
    parameters_.clear();
    parameterNames_.clear();
    parameterValues_.clear();
    for (const Bundle::Pair& pair : pairs) {
        parameterNames_.push_back(getParamName(pair.first));
        parameterValues_.push_back(pair.second);
    }
    // Only now that both lists are complete (no further growth can move their texts) do the
    // parameters point into them.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        parameters_.emplace_back(parameterNames_[i].c_str(), parameterValues_[i].c_str());
    }
    // Last and numeric: a bundle with three pairs gives four parameters, the count getBundleSize
    // reports.
    parameters_.emplace_back("value", bundle.getValue());
}

}  // namespace fortara
