// The saved tables, the bots of a level, the rank, the high scores, the bought boosters and the
// run reset, over the game's saved items in a folder of each test's own.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <tuple>

#include "PreferencesFixture.h"
#include "constants/TankCatalogue.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/SavedTables.h"
#include "online/DataManager.h"
#include "services/ConfigFactory.h"
#include "services/ServiceLocator.h"

namespace fortara_test {
namespace {

namespace saved = fortara::saved;
using fortara::BonusType;
using fortara::BoughtBonus;
using fortara::HiscoreRow;
using nlohmann::json;

// These texts are compared with dump(). nlohmann::json keeps object keys in alphabetical order and
// a plain dump() adds no spaces, so the constants must stay compact and sorted or the comparison
// fails on layout alone.
const char* const kFirstTankOwner = R"({"HitPoint":1,"IsUnlock":true,"Power":1,"ShootRate":2,"Speed":4})";
const char* const kFirstAchievement =
    R"({"IndexProcess":0,"IsDone":false,"ProcessMax":10,"ProcessPresent":0,"Reward":5})";
const char* const kFirstBot =
    R"({"HitPoint":1,"IndexBot":0,"NameBot":"T24","Power":1,"RewardBot":100,"ShootRate":2,"Speed":4,"TotalScoreBot":8})";

// Counts error entries under whatever tag if their text holds "assertion failed". Other error
// lines are left out, so a test can ask for an exact number.
std::size_t assertionLines(const android::ScopedLogCapture& capture) {
    std::size_t count = 0;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR)) {
        count += entry.text.find("assertion failed") != std::string::npos ? 1 : 0;
    }
    return count;
}

// Every write through the data chain after the store took it, as (item, key suffix, value).
class WriteRecorder {
public:
    using Write = std::tuple<qv::DataId, std::string, std::string>;
    WriteRecorder() : handler_(qv::DataHandler::LowestPriority) {
        handler_.setCallback(qv::DataHandler::SetCallback(
            [this](qv::DataId id, const std::string& suffix, const std::string& value) {
                writes.emplace_back(id, suffix, value);
            }));
    }
    std::vector<qv::DataId> ids() const {
        std::vector<qv::DataId> result;
        for (const auto& w : writes) {
            result.push_back(std::get<0>(w));
        }
        return result;
    }
    std::vector<Write> writes;

private:
    // Declared after writes, so it is destroyed first, while the vector its callback fills still
    // exists.
    qv::DataHandler handler_;
};

// Achievements with `stars` collected (achievement 3's progress).
std::string achievementsWithStars(std::int64_t stars) {
    json table = fortara::SavedTables::firstRunAchievements();
    table[3]["ProcessPresent"] = stars;
    return table.dump();
}

class PreferencesTablesTest : public PreferencesTest {};

TEST_F(PreferencesTablesTest, TheFirstLaunchMakesTheTablesInOrderThenTheRank) {
    // Recording has to begin before launch(), since initialize() does these writes: stage 1 opened
    // (23), tank owners (33), achievements (35), bots (40), then the rank (38), which is worked
    // out from the achievements and so comes after them.
    WriteRecorder recorder;
    launch();
    EXPECT_EQ(recorder.ids(), (std::vector<qv::DataId>{23, 33, 35, 40, 38}));
    frame();
    const Entries file = fileEntries();

    const json owners = json::parse(file.at("33"));
    ASSERT_EQ(owners.size(), 21u);
    EXPECT_EQ(owners[0].dump(), kFirstTankOwner);
    for (std::size_t i = 0; i < owners.size(); ++i) {
        EXPECT_EQ(owners[i]["IsUnlock"], i <= 2) << "tank " << i;
        EXPECT_EQ(owners[i]["Speed"], fortara::TankStartSpeed[i]) << "tank " << i;
    }

    const json achievements = json::parse(file.at("35"));
    ASSERT_EQ(achievements.size(), 5u);
    EXPECT_EQ(achievements[0].dump(), kFirstAchievement);
    const int goals[] = {10, 5, 5, 9, 5};
    const int rewards[] = {5, 10, 5, 10, 5};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(achievements[i]["ProcessMax"], goals[i]);
        EXPECT_EQ(achievements[i]["Reward"], rewards[i]);
        EXPECT_EQ(achievements[i]["ProcessPresent"], 0);
    }

    const json bots = json::parse(file.at("40"));
    ASSERT_EQ(bots.size(), 25u);
    EXPECT_EQ(bots[0].dump(), kFirstBot);
    EXPECT_EQ(bots[24]["NameBot"], "POWER");
    EXPECT_EQ(bots[24]["IndexBot"], 24);
    EXPECT_EQ(file.at("38"), "0");

    // The getters answer what is stored.
    EXPECT_EQ(store_->getDataTankOwners(), owners);
    EXPECT_EQ(store_->getDataAchievements(), achievements);
    EXPECT_EQ(store_->getDataBots(), bots);

    // Later launches keep the tables the game has edited.
    json edited = owners;
    edited[5]["IsUnlock"] = true;
    qv::set<saved::TankOwners>(edited.dump());
    frame();
    // Made after the edit, so the edit's own write of 33 is not in its list. The second launch
    // finds 33, 35 and 40 stored and leaves them alone, while stage 1 and the rank are written
    // again.
    WriteRecorder later;
    launch();
    EXPECT_EQ(later.ids(), (std::vector<qv::DataId>{23, 38}));
    EXPECT_EQ(store_->getDataTankOwners()[5]["IsUnlock"], true);
}

// A bot's strength is the sum of its four stats. The call picks the bots that fit the level's
// window, raises some weaker ones to its lower bound and saves the table. At level 50 bot 0 goes
// from 1+1+2+4 = 8 to 4+2+2+4 = 12; at level 250 bot 10 ends at 12+8+2+10 = 32.
TEST_F(PreferencesTablesTest, BotsForALevel) {
    using Stats = std::array<int, 4>;  // HitPoint, Power, ShootRate, Speed
    const struct {
        std::int32_t level;
        std::vector<std::int32_t> indices;
        // Bots whose stats the level sets, with the stats they end with.
        std::vector<std::pair<std::size_t, Stats>> raised;
    } cases[] = {
        // Window 7 to 12: everything that fits starts inside it.
        {1, {0, 1, 2, 3, 4, 21, 22, 23, 24}, {{0, {1, 1, 2, 4}}, {5, {1, 1, 4, 7}}}},
        // 12 to 21: bot 0 (strength 8) is raised to 12 by its hit points and power.
        {50, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21, 22, 23, 24}, {{0, {4, 2, 2, 4}}, {24, {2, 2, 2, 6}}}},
        // 17 to 31: bot 3 reaches 17 through its fire rate.
        {100, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 17, 22}, {{3, {3, 3, 5, 6}}, {0, {1, 1, 2, 4}}}},
        // 32 to 60: bot 10 needs its speed past its maximum.
        {250, {10, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {{10, {12, 8, 2, 10}}}},
    };
    // One launch serves all the cases, so they also check that a call works from the starting
    // stats and not from the last call's result: bot 0, raised to 12 at level 50, is back at {1,
    // 1, 2, 4} for level 100, where it isn't picked.
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(store_->getListIndexBotWithLevel(c.level), c.indices);
        // Read from the saved item because the call returns indices alone and leaves the raised
        // stats in storage.
        const json bots = json::parse(qv::get<saved::Bots>());
        ASSERT_EQ(bots.size(), 25u);
        for (const auto& [bot, stats] : c.raised) {
            const Stats stored = {bots[bot]["HitPoint"], bots[bot]["Power"], bots[bot]["ShootRate"],
                                  bots[bot]["Speed"]};
            EXPECT_EQ(stored, stats) << "bot " << bot;
            // The stored total stays at the starting strength after a raise: bot 0 at level 50 has
            // stats worth 12 but still shows 8.
            EXPECT_EQ(bots[bot]["TotalScoreBot"], fortara::BotStartStrength[bot]) << "bot " << bot;
        }
    }
}

TEST_F(PreferencesTablesTest, InTheDuelModeEveryLevelIsLevelOne) {
    launch();
    const std::vector<std::int32_t> levelOne = store_->getListIndexBotWithLevel(1);
    const std::string levelOneBots = qv::get<saved::Bots>();
    fortara::GameInfo& game = *fortara::DataManager::getInstance().getGameInfo();
    // GameInfo belongs to the process-wide DataManager, so the mode is put back at the end or
    // later tests would run in the last mode set here. The checks are EXPECT because a failed
    // ASSERT would return before that line.
    const fortara::GameMode before = game.mode;
    game.mode = fortara::GameMode::PvP;
    for (std::int32_t level : {50, 100, 250}) {
        EXPECT_EQ(store_->getListIndexBotWithLevel(level), levelOne) << level;
        EXPECT_EQ(qv::get<saved::Bots>(), levelOneBots) << level;
    }
    game.mode = fortara::GameMode::Companion;
    EXPECT_NE(store_->getListIndexBotWithLevel(250), levelOne) << "co-op keeps the level";
    game.mode = before;
}

// Pairs on either side of a step pin the thresholds: 4 stars give rank 0 and 5 give 1, 19 give 1
// and 20 give 2, 3419 give 14 and 3420 give 15. Past the last step the rank stays at 15, and a
// negative count gives 0.
TEST_F(PreferencesTablesTest, TheRankFollowsTheStars) {
    const struct {
        std::int64_t stars;
        std::int64_t rank;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {19, 1}, {20, 2}, {3419, 14}, {3420, 15}, {10000, 15}, {-3, 0}};
    launch();
    for (const auto& c : cases) {
        qv::set<saved::Achievements>(achievementsWithStars(c.stars));
        store_->updatePlayerRank();
        EXPECT_EQ(qv::get<saved::MilitaryRank>(), c.rank) << c.stars << " stars";
    }
    // And at every launch.
    qv::set<saved::Achievements>(achievementsWithStars(760));
    // A stale rank on purpose: 760 stars are worth 9, so reading 9 after the launch proves the
    // rank was worked out again and not just loaded.
    qv::set<saved::MilitaryRank>(2);
    frame();
    launch();
    EXPECT_EQ(qv::get<saved::MilitaryRank>(), 9);
}

// Rows aren't sorted; a new score takes one row and the others keep their places. The first empty
// row is used, even for a score of 0 and with a filled row after it. In a full table the score
// must beat the lowest row: 6 replaces the first of the two 5s (row 1), while 5 against 5 changes
// nothing.
TEST_F(PreferencesTablesTest, HighScores) {
    using Rows = std::vector<HiscoreRow>;
    const HiscoreRow empty;
    const struct {
        const char* name;
        Rows before;
        HiscoreRow score;
        Rows after;
    } cases[] = {
        {"an empty table", {}, {"d", 3}, {{"d", 3}, empty, empty, empty, empty}},
        {"the first empty row", {{"a", 1}, empty, {"c", 4}}, {"d", 0}, {{"a", 1}, {"d", 0}, {"c", 4}, empty, empty}},
        {"the lowest row", {{"a", 10}, {"b", 5}, {"c", 7}, {"d", 5}, {"e", 9}}, {"f", 6},
         {{"a", 10}, {"f", 6}, {"c", 7}, {"d", 5}, {"e", 9}}},
        {"not higher", {{"a", 10}, {"b", 5}, {"c", 7}, {"d", 5}, {"e", 9}}, {"f", 5},
         {{"a", 10}, {"b", 5}, {"c", 7}, {"d", 5}, {"e", 9}}},
        {"lowest last", {{"a", 10}, {"b", 8}, {"c", 7}, {"d", 9}, {"e", 2}}, {"f", 3},
         {{"a", 10}, {"b", 8}, {"c", 7}, {"d", 9}, {"f", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Entries file;
        for (std::size_t r = 0; r < c.before.size(); ++r) {
            // Rows past the end of before are not in the file at all and must read as empty, which
            // is how a case with three rows still checks five.
            file["21___" + std::to_string(r)] = qv::DataTraits<HiscoreRow>::store(c.before[r]);
        }
        leaveFile(file);
        launch();
        store_->saveHiscoreWithDate(c.score);
        for (std::uint64_t r = 0; r < 5; ++r) {
            EXPECT_EQ(qv::get<saved::Hiscore>(r), c.after[r]) << "row " << r;
        }
    }
}

// The recorder sees plain values: the integrity tag that items 10 to 14 carry in the file isn't
// part of what passes down the chain. Item 11, the lives, gets 2 because no configuration is
// registered.
TEST_F(PreferencesTablesTest, ResetDataWritesTheRunInOrder) {
    launch();
    WriteRecorder recorder;
    store_->resetData();
    const std::vector<WriteRecorder::Write> expected = {
        {11, "", "2"}, {10, "", "0"}, {13, "", "1"}, {14, "", "0"}, {12, "", "0"}, {22, "", "0"},
    };
    EXPECT_EQ(recorder.writes, expected);
}

// A registered value of 0 is used as it is and doesn't count as missing; below 0 it becomes 0. The
// 2 applies when no configuration is registered. The online request outranks the configuration:
// with a remote 5 and the flag set, the run starts at 0.
TEST_F(PreferencesTablesTest, TheLivesOfANewRun) {
    const struct {
        const char* name;
        bool registered;
        std::int64_t remote;
        std::uint64_t lives;
        bool onlineReset = false;
    } cases[] = {
        {"the instant-app edition: no configuration registered", false, 0, 2},
        {"a remote value", true, 5, 5},
        {"a remote value of 0", true, 0, 0},
        {"a negative remote value", true, -1, 0},
        {"the online data store asks for a lives reset", true, 5, 0, true},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fortara::ServiceLocator::deregisterConfig();
        if (c.registered) {
            auto config = fortara::ConfigFactory::create(fortara::ConfigFactory::Type::InMemory);
            config->setDefaultLong("player_lives", c.remote);
            fortara::ServiceLocator::registerConfig(std::move(config));
        }
        fortara::DataManager::getInstance().setResetLive(c.onlineReset);
        // No case expects 9, so a reset that skipped the lives would show.
        qv::set<saved::Lives>(9);
        store_->resetData();
        EXPECT_EQ(qv::get<saved::Lives>(), c.lives);
    }
    // Both settings are process-wide, and the other reset tests expect 2 lives, which needs the
    // flag off and no configuration.
    fortara::DataManager::getInstance().setResetLive(false);
    fortara::ServiceLocator::deregisterConfig();
}

// The object is built but initialize() is not called on it. The whole call gives one line, not one
// for each of the six items a reset writes.
TEST_F(PreferencesTablesTest, ResetDataBeforeTheStoreIsOpenWritesAnAssertionLine) {
    fortara::Preferences unopened;
    android::ScopedLogCapture capture(false);
    unopened.resetData();
    EXPECT_EQ(assertionLines(capture), 1u);
    launch();
    android::ScopedLogCapture opened(false);
    store_->resetData();
    EXPECT_EQ(assertionLines(opened), 0u);
}

TEST_F(PreferencesTablesTest, BoughtBoosters) {
    launch();
    std::vector<BoughtBonus>& list = store_->getBoughtBonuses();
    store_->saveBoughtBonus({"bonus_helmet_id_key", BonusType::Helmet, true, 1});
    store_->saveBoughtBonus({"bonus_ship_id_key", BonusType::Ship, false, 4});
    store_->saveBoughtBonus({"bonus_helmet_id_key", BonusType::Helmet, true, 6});
    store_->clearBoughtBonusByItemID("bonus_helmet_id_key");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].itemId, "bonus_ship_id_key");
    EXPECT_EQ(list[1].number, 6) << "only the first helmet goes";
    store_->clearBoughtBonusByItemID("bonus_timer_id_key");
    EXPECT_EQ(list.size(), 2u);
    store_->clearBoughtBonuses();
    EXPECT_TRUE(list.empty());
}

TEST_F(PreferencesTablesTest, ResumedBoostersGoBackToTheWalletOneUnitEach) {
    launch();
    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    wallet.initialize();
    const char* const ids[] = {"bonus_helmet_id_key", "bonus_ship_id_key"};
    // The wallet is a process-wide singleton and may hold units already, so the final balances are
    // measured from these.
    const std::int32_t before[] = {wallet.getItemBalance(ids[0]), wallet.getItemBalance(ids[1])};
    // The numbers 0, 5 and 3 must make no difference: an entry is worth one unit whatever it
    // holds, so the two helmets give +2 and the ship +1.
    store_->saveBoughtBonus({ids[0], BonusType::Helmet, true, 0});
    store_->saveBoughtBonus({ids[1], BonusType::Ship, false, 5});
    store_->saveBoughtBonus({ids[0], BonusType::Helmet, true, 3});
    // A screen that edits the list from its balance callback must not disturb the pass.
    std::vector<std::string> heard;
    store::StoreEventListener screen;
    screen.setGoodBalanceChangedCallback([&](const std::string& id, std::int32_t, std::int32_t added) {
        heard.push_back(id + " " + std::to_string(added));
        // The first call already removes an entry from the list. The pass still has to report all
        // three in saved order, so it can't depend on positions in the live list.
        store_->clearBoughtBonusByItemID(ids[0]);
    });
    store_->resumeBoughtBonuses();
    EXPECT_EQ(heard, (std::vector<std::string>{"bonus_helmet_id_key 1", "bonus_ship_id_key 1",
                                                "bonus_helmet_id_key 1"}));
    EXPECT_EQ(wallet.getItemBalance(ids[0]), before[0] + 2);
    EXPECT_EQ(wallet.getItemBalance(ids[1]), before[1] + 1);
    EXPECT_TRUE(store_->getBoughtBonuses().empty());
    wallet.flush();  // while the folder still exists
}

TEST_F(PreferencesTablesTest, DamagedTablesCostTheirRowsNeverTheLaunch) {
    const std::string row = R"({"IndexProcess":1,"IsDone":false,"ProcessMax":50,"Reward":7,"ProcessPresent":)";
    const struct {
        const char* name;
        const char* key;
        std::string stored;
        std::int64_t rank;
        bool errorLine;
    } cases[] = {
        {"achievements that are not JSON", "35", "[{\"Reward\":5,", 0, true},
        {"achievements as an object", "35", R"({"3":{"ProcessPresent":100}})", 0, true},
        {"an empty text", "35", "", 0, true},
        {"a short array", "35", R"([{},{},{},{"ProcessPresent":45}])", 3, true},
        {"a row that is not an object", "35", "[1,2,3,4,5]", 0, true},
        {"a text where a number belongs", "35", "[{},{},{}," + row + "\"45\"},{}]", 0, true},
        {"a huge number", "35", "[{},{},{}," + row + "99999999999},{}]", 15, true},
        {"a huge negative number", "35", "[{},{},{}," + row + "-99999999999},{}]", 0, true},
        {"extra rows", "35", "[{},{},{}," + row + "45},{},{},{}]", 3, true},
        {"a whole table", "35", achievementsWithStars(45), 3, false},
        {"owned tanks cut short", "33", R"([{"IsUnlock":true,"HitPoint":1)", 0, true},
        {"bots of another shape", "40", R"([{"NameBot":7,"HitPoint":true}])", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leaveFile({{c.key, c.stored}});
        launch();
        // Progress in row 3 that can't be used counts as 0 stars. A huge number ends at the top
        // rank, 15, instead of wrapping, and a short array still gives its 45 stars, rank 3.
        EXPECT_EQ(qv::get<saved::MilitaryRank>(), c.rank);
        frame();
        EXPECT_EQ(fileEntries().at(c.key), c.stored) << "kept until the table is written";

        // Starts after the launch, so what the launch logged about the damage isn't counted. The
        // three getters together may give one line, for the damaged table.
        android::ScopedLogCapture capture(false);
        const json owners = store_->getDataTankOwners();
        const json achievements = store_->getDataAchievements();
        const json bots = store_->getDataBots();
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), c.errorLine ? 1u : 0u);
        // Missing rows are filled in and extra ones dropped: the short array has four rows, the
        // long one seven, and both read as five.
        ASSERT_EQ(owners.size(), 21u);
        ASSERT_EQ(achievements.size(), 5u);
        ASSERT_EQ(bots.size(), 25u);
        // Every row holds exactly its table's keys, each of its type.
        for (std::size_t i = 0; i < 21; ++i) {
            EXPECT_TRUE(owners[i]["IsUnlock"].is_boolean());
            EXPECT_EQ(owners[i].size(), 5u);
        }
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(achievements[i].size(), 5u);
            EXPECT_TRUE(achievements[i]["ProcessPresent"].is_number_integer());
            EXPECT_TRUE(achievements[i]["IsDone"].is_boolean());
        }
        for (std::size_t i = 0; i < 25; ++i) {
            EXPECT_EQ(bots[i].size(), 8u);
            EXPECT_TRUE(bots[i]["NameBot"].is_string());
            EXPECT_EQ(bots[i]["IndexBot"], i);
        }
    }
}

}  // namespace
}  // namespace fortara_test
