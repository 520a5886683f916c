#include "dialogs/TankUpgradeDialog.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "constants/UpgradePrices.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"

namespace fortara {

namespace {

// The stat's key in an owned-tank row and its maximum level per tank.
struct StatColumn {
    std::string_view key;
    const std::array<std::int32_t, TankCount>* maximum;
};

StatColumn columnOf(UpgradeType type) {
    switch (type) {
        case UpgradeType::Power:
            return {KeyPower, &TankMaxPower};
        case UpgradeType::ShootRate:
            return {KeyShootRate, &TankMaxShootRate};
        case UpgradeType::Speed:
            return {KeySpeed, &TankMaxSpeed};
        case UpgradeType::HitPoint:
        default:
            return {KeyHitPoint, &TankMaxHitPoint};
    }
}

}  // namespace

bool TankUpgradeDialog::canUpgrade(UpgradeType type) {
    return canUpgrade(type, IAPManager::getInstance(), Preferences::getInstance().getDataTankOwners());
}

bool TankUpgradeDialog::canUpgrade(UpgradeType type, const IAPManager& wallet, const nlohmann::json& tankOwners) {
    const std::int32_t dollars = wallet.getItemBalance(std::string(GStoreAssets::DollarItemId));
    const StatColumn column = columnOf(type);
    if (!tankOwners.is_array()) {
        return false;
    }
    for (std::size_t i = 0; i < PlayerTankCount && i < tankOwners.size(); ++i) {
        const nlohmann::json& row = tankOwners[i];
        if (!row.is_object()) {
            continue;
        }
        const auto unlocked = row.find(KeyIsUnlock);
        const auto stat = row.find(column.key);
        if (unlocked == row.end() || *unlocked != true || stat == row.end() || !stat->is_number_integer()) {
            continue;
        }
        const std::int64_t level = stat->get<std::int64_t>();
        // A hand-edited level below 0 has no price; one at or above the maximum cannot rise.
        if (level < 0 || level >= (*column.maximum)[i]) {
            continue;
        }
        if (dollars >= UpgradePrices[static_cast<std::size_t>(level)]) {
            return true;
        }
    }
    return false;
}

}  // namespace fortara
