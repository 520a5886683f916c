// The tank-upgrade dialog. For now only its static test of whether some stat upgrade is
// affordable, which the reminders and the main menu's badge ask; the dialog itself is built
// around it later.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace fortara {

class IAPManager;

// The four upgradable stats of a player tank.
enum class UpgradeType : std::int32_t {
    HitPoint = 0,
    Power = 1,
    ShootRate = 2,
    Speed = 3,
};

class TankUpgradeDialog {
public:
    // True when some owned tank, walked in catalogue order, has the stat below its maximum and
    // the dollars cover the price of its next level. Reads the game's wallet and the saved
    // owned-tank table afresh; a value outside the four stats counts as hit points.
    static bool canUpgrade(UpgradeType type);
    // The same test over a given wallet and owned-tank table (as Preferences reads it).
    static bool canUpgrade(UpgradeType type, const IAPManager& wallet, const nlohmann::json& tankOwners);
};

}  // namespace fortara
