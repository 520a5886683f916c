// The one way the game changes the owned-tank table (saved item 33): every change reads the
// table as stored at that moment, changes one row and writes the whole table back as compact
// JSON with sorted keys. A screen that keeps a copy of the table refreshes it from the answer
// instead of writing its copy back, so a change another screen made meanwhile (a tank bought in
// the shop, won from a crate) is never undone. The reading helpers work over a table as
// Preferences::getDataTankOwners gives it. Engine thread only.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "constants/UpgradeType.h"

namespace fortara {

class TankOwnership {
public:
    TankOwnership() = delete;

    // stats

    // A value outside the four stats reads as hit points.
    static UpgradeType statOf(std::int32_t value);
    static std::string_view statKey(UpgradeType stat);
    static std::int32_t startLevel(int tank, UpgradeType stat);
    static std::int32_t maxLevel(int tank, UpgradeType stat);

    // reading

    static bool isPlayerTank(std::int64_t tank);
    // The stored table, read afresh.
    static nlohmann::json stored();
    // Whether the row of a player tank says it is owned.
    static bool isOwned(const nlohmann::json& table, int tank);
    // The tank's level in the stat, clamped to its start to maximum range: the file can be
    // edited by hand, and a level outside would index past the price ladder. One error line
    // when it had to be clamped.
    static std::int32_t levelOf(const nlohmann::json& table, int tank, UpgradeType stat);

    // changing the stored table

    // Marks a player tank owned. True when this call made it owned; false, with nothing
    // written, when it was owned already or the index is no player tank.
    static bool unlockTank(int tank);
    // Raises an owned tank's stat by one level (from its clamped level). The new level; none,
    // with nothing written, when the tank is not owned, the stat is at its maximum or the index
    // is no player tank.
    static std::optional<std::int32_t> raiseLevel(int tank, UpgradeType stat);
};

}  // namespace fortara
