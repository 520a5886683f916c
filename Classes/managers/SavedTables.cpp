/*
 * Builds the first-run tables from the constant arrays and turns stored text back into tables of
 * the same shape. read walks the first-run table, not the stored one, and takes from the text just
 * the values that takeValue accepts, so rows and keys are decided by the first-run side. store
 * produces the text that read takes back. No state is kept here, and saving the text is left to
 * the caller.
 */
#include "managers/SavedTables.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "constants/Achievements.h"
#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

using nlohmann::json;

// Both limits are 64-bit, so wider stored numbers are compared before anything is narrowed.
constexpr std::int64_t kSmallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();

std::string key(std::string_view name) {
    return std::string(name);
}

// A stored value of the first-run value's type, or false when it is of another type.
bool takeValue(const json& stored, const json& firstRun, json& result) {
    // The first-run value picks the branch. JSON booleans are not numbers, so a stored 1 is
    // refused where true or false is expected.
    if (firstRun.is_boolean()) {
        if (!stored.is_boolean()) {
            return false;
        }
        result = stored;
        return true;
    }
    if (firstRun.is_string()) {
        if (!stored.is_string()) {
            return false;
        }
        result = stored;
        return true;
    }
    // Integers, clamped into 32 bits; a number written with a fraction or an exponent is a number
    // all the same.
    if (stored.is_number_unsigned()) {
        const auto n = stored.get<std::uint64_t>();
        // Unsigned numbers come first because is_number_integer is true for them too. Read as
        // signed, 18446744073709551615 would come out as -1 instead of being clamped to
        // 2147483647.
        result = n > static_cast<std::uint64_t>(kLargest) ? kLargest : static_cast<std::int64_t>(n);
        return true;
    }
    if (stored.is_number_integer()) {
        const auto n = stored.get<std::int64_t>();
        result = n < kSmallest ? kSmallest : n > kLargest ? kLargest : n;
        return true;
    }
    if (stored.is_number_float()) {
        const double n = std::trunc(stored.get<double>());
        // The fraction is cut towards zero, so 3.9 gives 3 and -3.9 gives -3. The range is tested
        // before the cast, since casting a double that does not fit the integer type is undefined;
        // 1e30 gives 2147483647.
        result = n < kSmallest ? kSmallest : n > kLargest ? kLargest : static_cast<std::int64_t>(n);
        return true;
    }
    return false;
}

}  // namespace

// Row i is tank i and nothing in the row says so, which makes the order part of the data. Tanks of
// class "C" start owned.
json SavedTables::firstRunTankOwners() {
    json table = json::array();
    for (std::size_t i = 0; i < PlayerTankCount; ++i) {
        table.push_back({
            {key(KeyIsUnlock), TankClasses[i] == "C"},
            {key(KeyHitPoint), TankStartHitPoint[i]},
            {key(KeyPower), TankStartPower[i]},
            {key(KeyShootRate), TankStartShootRate[i]},
            {key(KeySpeed), TankStartSpeed[i]},
        });
    }
    return table;
}

// Both progress values start at 0 and the done flag at false; the reward and the target come from
// the constants of the same index.
json SavedTables::firstRunAchievements() {
    json table = json::array();
    for (std::size_t i = 0; i < AchievementCount; ++i) {
        table.push_back({
            {key(KeyReward), AchievementRewards[i]},
            {key(KeyIsDone), false},
            {key(KeyProcessMax), AchievementStartTargets[i]},
            {key(KeyIndexProcess), 0},
            {key(KeyProcessPresent), 0},
        });
    }
    return table;
}

// Runs over TankCount rather than PlayerTankCount, and each row also carries its own index and
// name.
json SavedTables::firstRunBots() {
    json table = json::array();
    for (std::size_t i = 0; i < TankCount; ++i) {
        table.push_back({
            {key(KeyHitPoint), TankStartHitPoint[i]},
            {key(KeyPower), TankStartPower[i]},
            {key(KeyShootRate), TankStartShootRate[i]},
            {key(KeySpeed), TankStartSpeed[i]},
            {key(KeyRewardBot), BotRewards[i]},
            {key(KeyTotalScoreBot), BotStartStrength[i]},
            {key(KeyNameBot), std::string(TankNames[i])},
            {key(KeyIndexBot), static_cast<std::int32_t>(i)},
        });
    }
    return table;
}

json SavedTables::read(const std::string& text, const json& firstRun, const char* what) {
    // A parse failure gives a discarded value instead of an exception, so cut-short text and valid
    // JSON of another kind take the same way out.
    const json stored = json::parse(text, nullptr, false);
    if (!stored.is_array()) {
        qv::core::Logger::getSystemLogger().error(
            "%s: the saved %s is not a JSON array (%zu bytes); it reads as the first-run table", __PRETTY_FUNCTION__,
            what, text.size());
        return firstRun;
    }
    std::size_t mended = 0;
    json table = json::array();
    for (std::size_t row = 0; row < firstRun.size(); ++row) {
        const json& defaults = firstRun[row];
        const json* found = row < stored.size() && stored[row].is_object() ? &stored[row] : nullptr;
        json result = json::object();
        for (const auto& [name, firstValue] : defaults.items()) {
            json value;
            const auto member = found != nullptr ? found->find(name) : json::const_iterator();
            // The order of the tests matters: without a row, member is a default-made iterator
            // that must not be compared or dereferenced.
            if (found != nullptr && member != found->end() && takeValue(*member, firstValue, value)) {
                result[name] = std::move(value);
            } else {
                result[name] = firstValue;
                // Counts values, not rows: one missing owned-tank row adds 5. A number that
                // takeValue clamped counts as taken.
                ++mended;
            }
        }
        table.push_back(std::move(result));
    }
    // Extra rows are not visited by the loop and add nothing to mended, so the row counts are
    // compared as well.
    if (mended != 0 || stored.size() != firstRun.size()) {
        qv::core::Logger::getSystemLogger().error(
            "%s: the saved %s holds %zu rows for %zu; %zu values read as their first-run values",
            __PRETTY_FUNCTION__, what, stored.size(), firstRun.size(), mended);
    }
    return table;
}

// Text that is not valid UTF-8 is stored with U+FFFD in place of the bad bytes, where the default
// handler would throw.
std::string SavedTables::store(const json& table) {
    return table.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace fortara
