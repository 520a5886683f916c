#include "scenes/ConsoleCommands.h"

#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "constants/Boosters.h"
#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/AppRateManager.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "scenes/GameLayer.h"
#include "scenes/TestController.h"
#include "sprites/CrateItem.h"

namespace fortara {

namespace {

using Words = std::vector<std::string>;

// The numbers a command takes, both ends included.
struct Accepted {
    std::int64_t lowest;
    std::int64_t highest;
};
constexpr Accepted kStages{1, ConsoleCommands::kLastStage};
// Counts, score, lives and launch counts: no upper bound but the argument's own.
constexpr Accepted kCounts{0, std::numeric_limits<int>::max()};
// Every crate kind a slot can take: bronze to the free crate.
constexpr Accepted kCrateKinds{0, 5};
// The kinds that have keys: bronze to platinum.
constexpr Accepted kKeyKinds{0, 4};

std::string commandName(const Words& pattern) {
    std::string name;
    for (const std::string& word : pattern) {
        if (word != "%") {
            name += name.empty() ? word : " " + word;
        }
    }
    return name;
}

// A command's failure stays inside it: the console's text box is a callback boundary.
void runGuarded(const std::string& name, const std::function<void()>& effect) {
    try {
        effect();
    } catch (const std::exception& e) {
        qv::core::Logger::getSystemLogger().error("console: \"%s\" failed: %s", name.c_str(), e.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("console: \"%s\" failed", name.c_str());
    }
}

void addPlain(ConsoleCommands::PlainPool& pool, Words pattern, std::function<void()> effect) {
    const std::string name = commandName(pattern);
    pool.addCommand(std::move(pattern), [name, effect = std::move(effect)] { runGuarded(name, effect); });
}

// The command takes the words whatever the number (so no later command sees them), but runs
// only with a number it accepts.
void addNumbered(ConsoleCommands::NumberPool& pool, Words pattern, Accepted accepted,
                 std::function<void(int)> effect) {
    const std::string name = commandName(pattern);
    pool.addCommand(std::move(pattern), [name, accepted, effect = std::move(effect)](const int& n) {
        if (n < accepted.lowest || n > accepted.highest) {
            qv::core::Logger::getSystemLogger().warn("console: \"%s\" refuses %d (takes %lld to %lld)", name.c_str(),
                                                     n, static_cast<long long>(accepted.lowest),
                                                     static_cast<long long>(accepted.highest));
            return;
        }
        runGuarded(name, [&] { effect(n); });
    });
}

void setAllStagesOpen(std::int64_t first, bool open) {
    for (std::int64_t stage = first; stage <= ConsoleCommands::kLastStage; ++stage) {
        qv::set<saved::StageOpen>(open, static_cast<std::uint64_t>(stage));
    }
}

// Rows 0 to 20 of the owned-tank table become owned; the whole table is written back.
void unlockAllTanks() {
    nlohmann::json owners = Preferences::getInstance().getDataTankOwners();
    if (!owners.is_array()) {
        qv::core::Logger::getSystemLogger().error("console: the owned-tank table is not a list; nothing unlocked");
        return;
    }
    const std::size_t rows = std::min(owners.size(), PlayerTankCount);
    for (std::size_t row = 0; row < rows; ++row) {
        if (owners[row].is_object()) {
            owners[row][std::string(KeyIsUnlock)] = true;
        }
    }
    qv::set<saved::TankOwners>(owners.dump());
}

void give(std::string_view itemId, int amount) {
    IAPManager::getInstance().giveItemBalance(std::string(itemId), amount);
}

}  // namespace

ConsoleCommands::Pools ConsoleCommands::build() {
    Pools pools{std::make_unique<PlainPool>(), std::make_unique<NumberPool>()};
    PlainPool& plain = *pools.plain;
    NumberPool& numbered = *pools.numbered;

    // The manager's show: the prompt at the top level, and one error line when its layout fails.
    addPlain(plain, {"OPEN", "APP", "RATE"}, [] { AppRateManager::getInstance().show({}); });
    addPlain(plain, {"OPEN", "TEST", "SCENE"}, [] { TestController::replaceRunningScene(TestController::scene()); });
    addPlain(plain, {"ENABLE", "DEV", "MODE"}, [] { qv::set<saved::DeveloperMode>(true); });
    addPlain(plain, {"DISABLE", "DEV", "MODE"}, [] { qv::set<saved::DeveloperMode>(false); });
    addPlain(plain, {"UNLOCK", "ALL", "LEVEL"}, [] { setAllStagesOpen(1, true); });
    // Stage 1 is always open.
    addPlain(plain, {"LOCK", "ALL", "LEVEL"}, [] { setAllStagesOpen(2, false); });
    addPlain(plain, {"UNLOCK", "ALL", "TANK"}, [] { unlockAllTanks(); });

    auto asCount = [](int n) { return static_cast<std::uint64_t>(n); };
    addNumbered(numbered, {"SET", "LEVEL", "%"}, kStages, [=](int n) { qv::set<saved::Stage>(asCount(n)); });
    addNumbered(numbered, {"SET", "SCORE", "%"}, kCounts, [=](int n) { qv::set<saved::Score>(asCount(n)); });
    addNumbered(numbered, {"SET", "LIVES", "%"}, kCounts, [=](int n) { qv::set<saved::Lives>(asCount(n)); });
    addNumbered(numbered, {"SET", "COIN", "%"}, kCounts, [](int n) { give(GStoreAssets::CoinCurrencyItemId, n); });
    addNumbered(numbered, {"SET", "APP", "OPEN", "COUNT", "%"}, kCounts,
                [=](int n) { qv::set<saved::LaunchCount>(asCount(n)); });
    addNumbered(numbered, {"SET", "APP", "RATE", "OPEN", "COUNT", "%"}, kCounts,
                [=](int n) { qv::set<saved::LaunchesOfVersion>(asCount(n)); });
    addNumbered(numbered, {"OPEN", "LEVEL", "%"}, kStages, [](int n) {
        TestController::replaceRunningScene(GameLayer::scene(GameMode::Campaign, n));
    });
    // With no free slot nothing is collected.
    addNumbered(numbered, {"SET", "BOX", "%"}, kCrateKinds,
                [](int n) { CrateItem::collectBox(static_cast<CrateType>(n)); });
    // Booster 0 is the helmet.
    addNumbered(numbered, {"SET", "HELMET", "%"}, kCounts, [](int n) { give(BonusItemIds[0], n); });
    addNumbered(numbered, {"SET", "KEY", "%"}, kKeyKinds,
                [](int n) { CrateItem::setCrateKey(static_cast<CrateType>(n), 1); });
    return pools;
}

}  // namespace fortara
