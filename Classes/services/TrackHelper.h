// The event builder: each call makes one analytics event (a Bundle) and hands it to the
// analytics service of the service locator. The category comes first (key 0), then the event's
// name (key 1), then the pairs of the event kind in a fixed order; an empty text sets no pair.
// "level" means the current stage (saved item 9) read at the moment of the call, in decimal.
// Engine thread only.
//
//   TrackHelper::getInstance().trackEventOpen("scene_menu", "dialog_privacy");
//   TrackHelper::getInstance().trackEventClick("scene_setting", "Sound ON button");
#pragma once

#include <cstdint>
#include <string>

namespace fortara {

class TrackHelper {
public:
    // The one builder; it keeps no state.
    static TrackHelper& getInstance();

    // purchases and balances; the value is the amount

    // "track_iap": result, level, sink type, source type, purchase name.
    void trackEventIAP(const std::string& category, const std::string& result, const std::string& sinkType,
                       const std::string& sourceType, const std::string& iapName, std::int32_t amount) const;
    // "track_soft_currency": result, level, sink type, source type.
    void trackEventSoftCurrency(const std::string& category, const std::string& result,
                                const std::string& sinkType, const std::string& sourceType,
                                std::int32_t amount) const;
    // "track_item": result, level, sink type, source type, item name.
    void trackEventItem(const std::string& category, const std::string& result, const std::string& sinkType,
                        const std::string& sourceType, const std::string& itemName,
                        std::int32_t amount) const;
    // "track_booster": result, the given level, sink type, source "source_booster", booster name.
    void trackEventBooster(const std::string& category, const std::string& result,
                           const std::string& sinkType, const std::string& boosterName,
                           std::uint64_t level) const;

    // play and progress

    // "track_play": result, the given level.
    void trackEventPlay(const std::string& category, const std::string& result, std::int32_t level) const;
    // "track_watch": result, level.
    void trackEventWatch(const std::string& category, const std::string& result) const;
    // "track_upgrade": result, level, sink type, upgrade type, upgrade level, tank name.
    void trackEventUpgrade(const std::string& category, const std::string& result,
                           const std::string& sinkType, const std::string& upgradeType,
                           const std::string& upgradeLevel, const std::string& tankName) const;
    // "track_reward": result, level, reward name; the value is the amount.
    void trackEventReward(const std::string& category, const std::string& result,
                          const std::string& rewardName, std::int32_t amount) const;

    // screens

    // "track_click": the button's name, level; the category is the screen holding the button.
    void trackEventClick(const std::string& category, const std::string& buttonName) const;
    // "track_open": label, level; from the showing screen (category) to the one opening (label).
    void trackEventOpen(const std::string& category, const std::string& label) const;
    // "track_error": label.
    void trackEventError(const std::string& category, const std::string& label) const;

    // An event named by its action, with the label when it is not empty and the value unless
    // it is -1.
    void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                    float value) const;
};

}  // namespace fortara
