/*
 * Builds analytics events and sends them at once. Each track method starts a bundle with value,
 * category and event name, adds its own pairs in a fixed order, and passes it to the analytics
 * service looked up for that very call. Nothing is kept between calls, so the methods can be
 * called in any order. Most events take their level from the saved stage; the booster and play
 * events take it from the caller, and the error and free-form events carry none.
 */
#include "services/TrackHelper.h"

#include "managers/Preferences.h"
#include "qv/stagekit/QVDataHandler.h"
#include "services/Bundle.h"
#include "services/ServiceLocator.h"

namespace fortara {

namespace {

using Key = config::analytics::defaultvalue::KEYS;

// The source type every booster event carries.
constexpr const char* kBoosterSource = "source_booster";
// A generic event's value that means "no value".
constexpr float kNoValue = -1.f;

// The current stage, read now: a stage may end between two events of one screen.
std::string currentLevel() {
    // Not cached, so two events sent on either side of a stage change report different levels.
    return std::to_string(qv::get<saved::Stage>());
}

// A bundle with the category and the event's name set, the value first when there is one.
Bundle startEvent(const std::string& category, const std::string& name, double value = 0.0) {
    Bundle bundle;
    // The value is set for every event; one whose kind has no amount goes out with 0.0.
    bundle.setValue(value);
    bundle.setData(Key::Category, category).setData(Key::Action, name);
    return bundle;
}

void send(const Bundle& bundle) {
    // The lookup makes an empty fan-out when nothing is registered, so no null check is needed and
    // an early event is simply dropped.
    ServiceLocator::getAnalytics()->trackEvent(bundle);
}

}  // namespace

TrackHelper& TrackHelper::getInstance() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static TrackHelper instance;
    return instance;
}

// The 32-bit amount becomes a double without loss. A caller with no source passes an empty text,
// as BigBonusItem does, and the pair is then left out.
void TrackHelper::trackEventIAP(const std::string& category, const std::string& result,
                                const std::string& sinkType, const std::string& sourceType,
                                const std::string& iapName, std::int32_t amount) const {
    Bundle bundle = startEvent(category, "track_iap", amount);
    bundle.setData(Key::Result, result)
        .setData(Key::Level, currentLevel())
        .setData(Key::SinkType, sinkType)
        .setData(Key::SourceType, sourceType)
        .setData(Key::IapName, iapName);
    send(bundle);
}

// There is no name pair to tell currencies apart; only the sink and source types describe the
// movement.
void TrackHelper::trackEventSoftCurrency(const std::string& category, const std::string& result,
                                         const std::string& sinkType, const std::string& sourceType,
                                         std::int32_t amount) const {
    Bundle bundle = startEvent(category, "track_soft_currency", amount);
    bundle.setData(Key::Result, result)
        .setData(Key::Level, currentLevel())
        .setData(Key::SinkType, sinkType)
        .setData(Key::SourceType, sourceType);
    send(bundle);
}

// Differs from the purchase event in its name and in its last pair, which is the item's name.
void TrackHelper::trackEventItem(const std::string& category, const std::string& result,
                                 const std::string& sinkType, const std::string& sourceType,
                                 const std::string& itemName, std::int32_t amount) const {
    Bundle bundle = startEvent(category, "track_item", amount);
    bundle.setData(Key::Result, result)
        .setData(Key::Level, currentLevel())
        .setData(Key::SinkType, sinkType)
        .setData(Key::SourceType, sourceType)
        .setData(Key::ItemName, itemName);
    send(bundle);
}

// The level is unsigned, so a caller holding a signed stage has to bring negatives to 0 first; a
// -1 converted directly would be reported as a 20-digit number. The source is fixed and no amount
// is sent, so the value is 0.0.
void TrackHelper::trackEventBooster(const std::string& category, const std::string& result,
                                    const std::string& sinkType, const std::string& boosterName,
                                    std::uint64_t level) const {
    Bundle bundle = startEvent(category, "track_booster");
    bundle.setData(Key::Result, result)
        .setData(Key::Level, std::to_string(level))
        .setData(Key::SinkType, sinkType)
        .setData(Key::SourceType, kBoosterSource)
        .setData(Key::BoosterName, boosterName);
    send(bundle);
}

// The level is the caller's and is written as given, so it may differ from the saved stage and a
// negative one keeps its sign.
void TrackHelper::trackEventPlay(const std::string& category, const std::string& result,
                                 std::int32_t level) const {
    Bundle bundle = startEvent(category, "track_play");
    bundle.setData(Key::Result, result).setData(Key::Level, std::to_string(level));
    send(bundle);
}

void TrackHelper::trackEventWatch(const std::string& category, const std::string& result) const {
    Bundle bundle = startEvent(category, "track_watch");
    bundle.setData(Key::Result, result).setData(Key::Level, currentLevel());
    send(bundle);
}

// Two levels travel here: Level is the current stage, while UpgradeLevel is the caller's text,
// passed on unparsed.
void TrackHelper::trackEventUpgrade(const std::string& category, const std::string& result,
                                    const std::string& sinkType, const std::string& upgradeType,
                                    const std::string& upgradeLevel, const std::string& tankName) const {
    Bundle bundle = startEvent(category, "track_upgrade");
    bundle.setData(Key::Result, result)
        .setData(Key::Level, currentLevel())
        .setData(Key::SinkType, sinkType)
        .setData(Key::UpgradeType, upgradeType)
        .setData(Key::UpgradeLevel, upgradeLevel)
        .setData(Key::TankName, tankName);
    send(bundle);
}

// The amount travels only as the event's value; it is not repeated among the pairs.
void TrackHelper::trackEventReward(const std::string& category, const std::string& result,
                                   const std::string& rewardName, std::int32_t amount) const {
    Bundle bundle = startEvent(category, "track_reward", amount);
    bundle.setData(Key::Result, result)
        .setData(Key::Level, currentLevel())
        .setData(Key::RewardName, rewardName);
    send(bundle);
}

// The button's name is set before the level, and there is no result pair.
void TrackHelper::trackEventClick(const std::string& category, const std::string& buttonName) const {
    Bundle bundle = startEvent(category, "track_click");
    bundle.setData(Key::ButtonName, buttonName).setData(Key::Level, currentLevel());
    send(bundle);
}

// Sent by the code that opens the screen, so the category names the screen being left or covered,
// and the label the new one.
void TrackHelper::trackEventOpen(const std::string& category, const std::string& label) const {
    Bundle bundle = startEvent(category, "track_open");
    bundle.setData(Key::Label, label).setData(Key::Level, currentLevel());
    send(bundle);
}

// Sets no level, so an error can be reported without reading the saved stage.
void TrackHelper::trackEventError(const std::string& category, const std::string& label) const {
    Bundle bundle = startEvent(category, "track_error");
    bundle.setData(Key::Label, label);
    send(bundle);
}

void TrackHelper::trackEvent(const std::string& category, const std::string& action, const std::string& label,
                             float value) const {
    // -1 is exact in a float, so the plain comparison is reliable. Passing 1 sends 1.0, -0.5 goes
    // through unchanged, and -1 sends 0.0, the same as an explicit 0.
    Bundle bundle = startEvent(category, action, value != kNoValue ? value : 0.0);
    bundle.setData(Key::Label, label);
    send(bundle);
}

}  // namespace fortara
