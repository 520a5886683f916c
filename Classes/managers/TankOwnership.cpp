/*
 * Reads and changes the saved table of owned tanks without keeping a copy between calls.
 * unlockTank and raiseLevel fetch the table through stored, check it with the reading helpers,
 * change one value and pass the whole table to write. columnOf ties a stat to its key and its two
 * limits, so reading, raising and the limit lookups agree on them. A tank number is also a row
 * number, and isPlayerTank vets it before it is used as an index.
 */
#include "managers/TankOwnership.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

using Levels = std::array<std::int32_t, TankCount>;

// Holds pointers, so handing one back copies no array. The arrays have TankCount entries; the
// isPlayerTank tests narrow their use to the player's tanks.
struct StatColumn {
    std::string_view key;
    const Levels* start;
    const Levels* maximum;
};

StatColumn columnOf(UpgradeType stat) {
    switch (stat) {
        case UpgradeType::Power:
            return {KeyPower, &TankStartPower, &TankMaxPower};
        case UpgradeType::ShootRate:
            return {KeyShootRate, &TankStartShootRate, &TankMaxShootRate};
        case UpgradeType::Speed:
            return {KeySpeed, &TankStartSpeed, &TankMaxSpeed};
        // Shares its case with default, so a value outside the enum still gets usable pointers.
        case UpgradeType::HitPoint:
        default:
            return {KeyHitPoint, &TankStartHitPoint, &TankMaxHitPoint};
    }
}

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

void write(const nlohmann::json& table) { qv::set<saved::TankOwners>(SavedTables::store(table)); }

}  // namespace

// 0, -1 and 7 all give hit points, so a caller cannot tell an unknown number from a real hit-point
// one.
UpgradeType TankOwnership::statOf(std::int32_t value) {
    switch (value) {
        case 1:
            return UpgradeType::Power;
        case 2:
            return UpgradeType::ShootRate;
        case 3:
            return UpgradeType::Speed;
        default:
            return UpgradeType::HitPoint;
    }
}

std::string_view TankOwnership::statKey(UpgradeType stat) { return columnOf(stat).key; }

// 0 is the answer for an index that is no player tank, given before the array is touched.
std::int32_t TankOwnership::startLevel(int tank, UpgradeType stat) {
    return isPlayerTank(tank) ? (*columnOf(stat).start)[static_cast<std::size_t>(tank)] : 0;
}

std::int32_t TankOwnership::maxLevel(int tank, UpgradeType stat) {
    return isPlayerTank(tank) ? (*columnOf(stat).maximum)[static_cast<std::size_t>(tank)] : 0;
}

// Takes 64 bits so that a wide number is judged whole: cut to 32 bits, 4294967296 would pass as
// tank 0.
bool TankOwnership::isPlayerTank(std::int64_t tank) {
    return tank >= 0 && tank < static_cast<std::int64_t>(PlayerTankCount);
}

nlohmann::json TankOwnership::stored() { return Preferences::getInstance().getDataTankOwners(); }

bool TankOwnership::isOwned(const nlohmann::json& table, int tank) {
    // The index is tested before its cast, since a negative one would become a huge size_t, and
    // the size before the row is read, since the const operator[] does not check it.
    if (!isPlayerTank(tank) || !table.is_array() || static_cast<std::size_t>(tank) >= table.size()) {
        return false;
    }
    const nlohmann::json& row = table[static_cast<std::size_t>(tank)];
    if (!row.is_object()) {
        return false;
    }
    const auto unlocked = row.find(KeyIsUnlock);
    // Comparing with true, rather than reading a bool, makes a stored 1 or "true" count as not
    // owned instead of throwing.
    return unlocked != row.end() && *unlocked == true;
}

std::int32_t TankOwnership::levelOf(const nlohmann::json& table, int tank, UpgradeType stat) {
    if (!isPlayerTank(tank)) {
        return 0;
    }
    const StatColumn column = columnOf(stat);
    const std::int32_t low = (*column.start)[static_cast<std::size_t>(tank)];
    const std::int32_t high = (*column.maximum)[static_cast<std::size_t>(tank)];
    std::int64_t level = low;
    bool readable = false;
    if (table.is_array() && static_cast<std::size_t>(tank) < table.size() &&
        table[static_cast<std::size_t>(tank)].is_object()) {
        const nlohmann::json& row = table[static_cast<std::size_t>(tank)];
        const auto value = row.find(column.key);
        // A fraction, a string or a missing key leaves level at the start value.
        if (value != row.end() && value->is_number_integer()) {
            level = value->get<std::int64_t>();
            readable = true;
        }
    }
    // With a range of 2 to 10, a stored 12 is read as 10 and a missing value as 2, and both are
    // logged. The level stays 64-bit until it is in range, so the final cast loses nothing.
    // std::clamp needs low to be no higher than high, which the catalogue has to keep.
    if (!readable || level < low || level > high) {
        const std::int64_t clamped = std::clamp<std::int64_t>(level, low, high);
        logger().error("owned-tank table: tank %d %s level %lld outside %d to %d, read as %lld", tank,
                       std::string(column.key).c_str(), static_cast<long long>(level), low, high,
                       static_cast<long long>(clamped));
        level = clamped;
    }
    return static_cast<std::int32_t>(level);
}

bool TankOwnership::unlockTank(int tank) {
    if (!isPlayerTank(tank)) {
        logger().error("owned-tank table: no player tank %d to unlock", tank);
        return false;
    }
    nlohmann::json table = stored();
    if (isOwned(table, tank)) {
        return false;
    }
    // isOwned is also false for a row past the end; there the non-const operator[] fills the array
    // with nulls up to the index, and the null row becomes an object when the key is set.
    table[static_cast<std::size_t>(tank)][std::string(KeyIsUnlock)] = true;
    write(table);
    return true;
}

std::optional<std::int32_t> TankOwnership::raiseLevel(int tank, UpgradeType stat) {
    if (!isPlayerTank(tank)) {
        logger().error("owned-tank table: no player tank %d to upgrade", tank);
        return std::nullopt;
    }
    nlohmann::json table = stored();
    // Past this test the row is known to exist and to be an object, so the assignment below
    // touches one key of it.
    if (!isOwned(table, tank)) {
        return std::nullopt;
    }
    const std::int32_t level = levelOf(table, tank, stat);
    if (level >= maxLevel(tank, stat)) {
        return std::nullopt;
    }
    // Builds on the clamped level: with a start of 2, a stored -5 is read as 2 and written as 3.
    // One above the maximum is read as the maximum and has already returned, unchanged in the
    // file.
    table[static_cast<std::size_t>(tank)][std::string(statKey(stat))] = level + 1;
    write(table);
    return level + 1;
}

}  // namespace fortara
