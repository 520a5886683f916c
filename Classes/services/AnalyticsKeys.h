// The parameter keys of an analytics event (fortara::Bundle) and the names under which the
// Firebase back-end sends their texts. The numbers are part of the events' contract.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fortara {
namespace config {
namespace analytics {
namespace defaultvalue {

enum class KEYS : std::int32_t {
    Category = 0,
    Action = 1,  // the event's name
    Level = 2,
    Label = 3,
    Value = 4,
    Character = 5,
    Result = 6,
    SinkType = 7,
    UpgradeType = 8,
    UpgradeLevel = 9,
    ItemName = 10,
    IapName = 11,
    BoosterName = 12,
    ButtonName = 13,
    RewardName = 14,
    ShareType = 15,
    SourceType = 16,
    LevelVersion = 17,
    Unnamed = 18,  // has no parameter name
    TankName = 19,
};

// By key number; every key above the table has the empty name too.
constexpr const char* kKeyNames[] = {
    "category",       // 0
    "action",         // 1
    "level",          // 2
    "label",          // 3
    "value",          // 4
    "character",      // 5
    "result",         // 6
    "sink_type",      // 7
    "upgrade_type",   // 8
    "upgrade_level",  // 9
    "item_name",      // 10
    "iap_name",       // 11
    "booster_name",   // 12
    "button_name",    // 13
    "reward_name",    // 14
    "share_type",     // 15
    "source_type",    // 16
    "level_version",  // 17
    "",               // 18
    "tank_name",      // 19
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<std::size_t>(KEYS::TankName) + 1,
              "one name per key");

}  // namespace defaultvalue
}  // namespace analytics
}  // namespace config
}  // namespace fortara
