/*
 * Compares the constant tables for tanks, upgrade prices and record keys with values written out
 * by hand. The tank data lies in parallel tables that share one index, so the row test reads the
 * same position from each table and checks it against one sample row. Two more tests scan the
 * first PlayerTankCount positions for rules that span several tables: which tanks cost nothing,
 * and which stats start at their maximum. The tests share no changing state and need no order.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "constants/UpgradePrices.h"

namespace fortara {
namespace {

// Each two-element array holds the start value, then the maximum. T24's speed {4, 6} is therefore
// checked as 4 in TankStartSpeed and 6 in TankMaxSpeed at index 0. The views point at string
// literals, which live as long as the program.
struct CatalogueRow {
    std::size_t index;
    std::string_view name, tankClass, icon, frameFormat, badge;
    std::int32_t hitPoint[2], power[2], shootRate[2], speed[2];
    std::int32_t price, botReward, botStart, botMax;
};

// Rows of the catalogue: the first and last of each end, and some between.
// clang-format off
const CatalogueRow Rows[] = {
    // index, name, class, icon, frame format, badge,
    //     hit points, power, shoot rate, speed (start, max), price, bot reward, bot start, bot max
    {0, "T24", "C", "tank-c-t24-01.png", "tank-c-t24-%d%d.png", "tank-type-c.png",
        {1, 4}, {1, 3}, {2, 3}, {4, 6}, 0, 100, 8, 16},
    {2, "BIG GUY", "C", "tank-c-bigguy-01.png", "tank-c-bigguy-%d%d.png", "tank-type-c.png",
        {2, 5}, {2, 3}, {1, 2}, {3, 5}, 0, 100, 8, 15},
    {6, "TIGER", "B", "tank-b-tiger-01.png", "tank-b-tiger-%d%d.png", "tank-type-b.png",
        {5, 10}, {5, 7}, {1, 1}, {3, 5}, 50, 200, 14, 23},
    {9, "JUSTICE", "A", "tank-a-justice-01.png", "tank-a-justice-%d%d.png", "tank-type-a.png",
        {5, 10}, {2, 4}, {3, 5}, {4, 8}, 200, 500, 14, 27},
    {12, "PHEONIX", "S", "tank-s-pheonix-01.png", "tank-s-pheonix-%d%d.png", "tank-type-s.png",
        {8, 12}, {3, 5}, {3, 5}, {8, 14}, 1000, 1000, 22, 36},
    {18, "WAR HORSE", "SS", "tank-ss-warhorse-01.png", "tank-ss-warhorse-%d%d.png", "tank-type-ss.png",
        {20, 25}, {10, 15}, {2, 2}, {5, 9}, 5000, 5000, 37, 51},
    {19, "DESTROYER", "SSS", "tank-sss-destroyer-01.png", "tank-sss-destroyer-%d%d.png", "tank-type-sss.png",
        {25, 30}, {20, 30}, {2, 2}, {10, 12}, 10000, 10000, 57, 74},
    {20, "SAVIOR", "SSS", "tank-sss-savior-01.png", "tank-sss-savior-%d%d.png", "tank-type-sss.png",
        {15, 20}, {15, 20}, {3, 4}, {12, 12}, 10000, 10000, 45, 59},
    {21, "BASIC", "D", "tank-d-basic-01.png", "tank-d-basic-%d%d.png", "",
        {1, 2}, {1, 2}, {1, 2}, {4, 6}, 0, 100, 7, 12},
    {23, "ARMOR", "D", "tank-d-armor-01.png", "tank-d-armor-%d%d.png", "",
        {4, 4}, {1, 2}, {1, 2}, {4, 8}, 0, 100, 10, 16},
    {24, "POWER", "D", "tank-d-power-01.png", "tank-d-power-%d%d.png", "",
        {1, 2}, {2, 2}, {2, 2}, {4, 6}, 0, 100, 9, 12},
};
// clang-format on

TEST(TankCatalogueTest, RowsAsListed) {
    for (const CatalogueRow& row : Rows) {
        const std::size_t i = row.index;
        // Adds the catalogue index to every failure below, since the compared values alone do not
        // tell which row was wrong.
        SCOPED_TRACE(i);
        // at() throws when a table is too short for the index, so a table that lost a row fails
        // the test instead of being read past its end.
        EXPECT_EQ(TankNames.at(i), row.name);
        EXPECT_EQ(TankClasses.at(i), row.tankClass);
        EXPECT_EQ(TankIcons.at(i), row.icon);
        EXPECT_EQ(TankFrameFormats.at(i), row.frameFormat);
        EXPECT_EQ(TankClassBadges.at(i), row.badge);
        EXPECT_EQ(TankStartHitPoint.at(i), row.hitPoint[0]);
        EXPECT_EQ(TankMaxHitPoint.at(i), row.hitPoint[1]);
        EXPECT_EQ(TankStartPower.at(i), row.power[0]);
        EXPECT_EQ(TankMaxPower.at(i), row.power[1]);
        EXPECT_EQ(TankStartShootRate.at(i), row.shootRate[0]);
        EXPECT_EQ(TankMaxShootRate.at(i), row.shootRate[1]);
        EXPECT_EQ(TankStartSpeed.at(i), row.speed[0]);
        EXPECT_EQ(TankMaxSpeed.at(i), row.speed[1]);
        EXPECT_EQ(TankPrices.at(i), row.price);
        EXPECT_EQ(BotRewards.at(i), row.botReward);
        EXPECT_EQ(BotStartStrength.at(i), row.botStart);
        EXPECT_EQ(BotMaxStrength.at(i), row.botMax);
    }
}

// The last sample row is index 24, so 25 is the first position that must be refused. A tank added
// to one of these four tables would make its at(25) succeed and fail here.
TEST(TankCatalogueTest, TwentySixthTankIsRefused) {
    EXPECT_THROW(TankNames.at(25), std::out_of_range);
    EXPECT_THROW(TankFrameFormats.at(25), std::out_of_range);
    EXPECT_THROW(TankMaxSpeed.at(25), std::out_of_range);
    EXPECT_THROW(BotMaxStrength.at(25), std::out_of_range);
}

// Class and price are checked together: a class C player tank must cost 0 and any other player
// tank more than 0.
TEST(TankCatalogueTest, OnlyClassCIsOwnedFromTheStart) {
    std::set<std::size_t> classC;
    // The bound matters: BASIC at index 21 is class D with price 0 and would fail the price check.
    // SAVIOR at index 20 is expected by the next test, so the count must be 21.
    for (std::size_t i = 0; i < PlayerTankCount; ++i) {
        if (TankClasses[i] == "C") {
            classC.insert(i);
            EXPECT_EQ(TankPrices[i], 0);
        } else {
            EXPECT_GT(TankPrices[i], 0) << i;
        }
    }
    // Comparing the whole set catches a class C tank that is missing as well as one too many.
    EXPECT_EQ(classC, (std::set<std::size_t>{0, 1, 2}));
}

TEST(TankCatalogueTest, StatsThatCannotBeUpgraded) {
    // Player tanks whose start level equals their maximum: no upgrade is ever offered for them.
    std::set<std::pair<std::string_view, std::string>> fixed;
    // The bound also keeps ARMOR out, whose hit points are {4, 4} at index 23. TIGER at index 6
    // has shoot rate {1, 1} and is collected.
    for (std::size_t i = 0; i < PlayerTankCount; ++i) {
        if (TankStartHitPoint[i] == TankMaxHitPoint[i])
            fixed.emplace(TankNames[i], "hit points");
        if (TankStartPower[i] == TankMaxPower[i])
            fixed.emplace(TankNames[i], "power");
        if (TankStartShootRate[i] == TankMaxShootRate[i])
            fixed.emplace(TankNames[i], "shoot rate");
        if (TankStartSpeed[i] == TankMaxSpeed[i])
            fixed.emplace(TankNames[i], "speed");
    }
    // Both sides are ordered sets, so the order of the entries here is free. A tank may appear
    // once for each fixed stat, as ONION does.
    const std::set<std::pair<std::string_view, std::string>> expected = {
        {"FRENZY", "power"},    {"TIGER", "shoot rate"},     {"ONION", "shoot rate"},     {"ONION", "speed"},
        {"SOUL", "hit points"}, {"WAR HORSE", "shoot rate"}, {"DESTROYER", "shoot rate"}, {"SAVIOR", "speed"},
    };
    EXPECT_EQ(fixed, expected);
}

// Samples the price ladder rather than listing it whole. Level 0 costs nothing, level 30 is the
// last one, and 31 must throw.
TEST(UpgradePricesTest, Ladder) {
    struct Case {
        std::size_t level;
        std::int32_t price;
    };
    const Case cases[] = {{0, 0},        {1, 800},      {7, 12000},     {15, 36000},    {16, 48000},
                          {23, 1200000}, {24, 1600000}, {27, 20000000}, {29, 80000000}, {30, 100000000}};
    for (const Case& c : cases) {
        EXPECT_EQ(UpgradePrices.at(c.level), c.price) << c.level;
    }
    EXPECT_THROW(UpgradePrices.at(31), std::out_of_range);
}

// The keys are compared with literal text, so a changed spelling fails here even when all users of
// the constant would still agree with each other.
TEST(TankRecordKeysTest, KeyNames) {
    EXPECT_EQ(KeyIsUnlock, "IsUnlock");
    EXPECT_EQ(KeyHitPoint, "HitPoint");
    EXPECT_EQ(KeyPower, "Power");
    EXPECT_EQ(KeyShootRate, "ShootRate");
    EXPECT_EQ(KeySpeed, "Speed");
    EXPECT_EQ(KeyRewardBot, "RewardBot");
    EXPECT_EQ(KeyTotalScoreBot, "TotalScoreBot");
    EXPECT_EQ(KeyNameBot, "NameBot");
    EXPECT_EQ(KeyIndexBot, "IndexBot");
}

}  // namespace
}  // namespace fortara
