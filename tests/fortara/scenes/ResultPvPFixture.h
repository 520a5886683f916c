// The duel's result scene over an online duel in the battle scene, on the manual clock: the
// level's player list set up per case (the local tank and the partner's, with their points), the
// duel ended through the battle scene's outcome report, and the result scene it pushes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "fortara/scenes/OnlineBattleFixture.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "scenes/ResultPvPLayer.h"
#include "sprites/Game.h"
#include "sprites/online/LevelCompanion.h"

namespace fortara_test {

class ResultPvPTest : public OnlineBattleTest {
public:
    // One tank of the list: its id and its duel points.
    using Tank = std::pair<int, int>;

protected:
    static constexpr int kPartner = 9;
    static constexpr const char* kCoin = "coin_currency_item_id_key";
    static constexpr std::int32_t kCoinsBefore = 100;
    // The battle's gate closes and its panels slide out before the result is pushed.
    static constexpr float kBattleLeaveSeconds = fortara::GameLayer::kGateSeconds + fortara::GameLayer::kSlideSeconds;
    // The result's panel slides in, then its gate opens.
    static constexpr float kEntrySeconds =
        fortara::ResultPvPLayer::kSlideSeconds + fortara::ResultPvPLayer::kGateSeconds;

    void SetUp() override {
        OnlineBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
        setCoins(kCoinsBefore);
        fortara::Preferences::getInstance().createDataAchievements();
        forgetPlayers();
    }
    void TearDown() override {
        forgetPlayers();
        OnlineBattleTest::TearDown();
    }
    // No user ids: no picture address, so nothing is fetched unless a case serves it.
    static void forgetPlayers() {
        fortara::DataManager& store = fortara::DataManager::getInstance();
        for (const auto& user : {store.getMyInfo(), store.getFriendInfo()}) {
            user->id.clear();
            user->name.clear();
        }
    }

    static void setCoins(std::int32_t coins) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.takeItemBalance(kCoin, wallet.getItemBalance(kCoin));
        wallet.giveItemBalance(kCoin, coins);
    }
    static std::int32_t coins() { return fortara::IAPManager::getInstance().getItemBalance(kCoin); }

    // The saved win-duel achievement's progress.
    static std::int64_t duelWins() {
        const nlohmann::json table = nlohmann::json::parse(qv::get<fortara::saved::Achievements>(), nullptr, false);
        return table.is_array() && table.size() > 4 ? table[4].value("ProcessPresent", std::int64_t{-1}) : -1;
    }

    // The level's player list made of TANKS, in that order: the local tank is the one the level
    // made, the partner's is added as its spawn message adds it. A tank left out keeps its node.
    static void setTanks(fortara::GameLayer* layer, const std::vector<Tank>& tanks) {
        fortara::Level* level = layer->getGameWidget()->getLevel();
        fortara::Player* mine = player(layer);
        fortara::Player* partner = nullptr;
        for (const Tank& tank : tanks) {
            if (tank.first != kMe && !partner) {
                if (auto* online = dynamic_cast<fortara::LevelCompanion*>(level)) {
                    partner = online->addPlayer(tank.first, 1);
                }
            }
        }
        std::vector<fortara::Player*>& list = level->getPlayers();
        list.clear();
        for (const Tank& tank : tanks) {
            fortara::Player* chosen = tank.first == kMe ? mine : partner;
            ASSERT_NE(chosen, nullptr);
            chosen->setPoint(tank.second);
            list.push_back(chosen);
        }
    }

    // The duel ends (passed or not) and the battle scene pushes its result, which runs its first
    // frame; null when none came.
    fortara::ResultPvPLayer* endDuel(fortara::GameLayer* layer, bool passed) {
        layer->getGameWidget()->getLevel()->setDone(passed);
        passed ? layer->passGame() : layer->failGame();
        run(kBattleLeaveSeconds + 0.1f);
        frames(1);
        return result();
    }

    fortara::ResultPvPLayer* result() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<fortara::ResultPvPLayer*>(running->getChildByTag(fortara::ResultPvPLayer::kRootTag))
                       : nullptr;
    }

    // A running duel whose list is TANKS, ended as passed, with its result through the entry
    // (the gate open).
    fortara::ResultPvPLayer* shownResult(const std::vector<Tank>& tanks) {
        fortara::GameLayer* layer = runningOnline(fortara::GameMode::PvP);
        EXPECT_NE(layer, nullptr);
        if (!layer) {
            return nullptr;
        }
        setTanks(layer, tanks);
        fortara::ResultPvPLayer* shown = endDuel(layer, true);
        EXPECT_NE(shown, nullptr);
        run(kEntrySeconds + 0.1f);
        return shown;
    }

    // Back to the base scene, everything above it gone.
    void popAll() {
        director_->popToRootScene();
        frames(2);
    }

    // The layout file replaced by ROOT for the next reads, ahead of the build's.
    void useLayout(const nlohmann::json& root) {
        const std::filesystem::path own = std::filesystem::path(::testing::TempDir()) / "duel-result-layout";
        std::filesystem::create_directories(own);
        std::ofstream(own / fortara::ResultPvPLayer::kLayoutFile) << nlohmann::json{{"root", root}}.dump();
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), own.string() + "/");
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
    }
};

}  // namespace fortara_test
