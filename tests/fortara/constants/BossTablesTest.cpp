/*
 * Compares the boss tables with a hand-written copy of the tuning numbers and checks the lookups
 * that turn a stage into a boss and a reward. Sheets ties each boss kind's table set to its
 * expected rows, and one loop walks the kinds and configurations, passing the stored move factors
 * through bossMoveSpeed first. The stage tests treat bosses and rewards as separate questions,
 * because the reward table runs on to stage 250 while bosses end at 150. A tuning change therefore
 * needs the same edit in the table and in the rows here.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "constants/BossTables.h"

namespace fortara {
namespace {

using Row = std::array<std::int32_t, 6>;

// One boss kind's expected values, one column per configuration. The table set is held by
// reference, so the test reads the real tables and not a copy.
struct BossSheet {
    const char* name;
    const BossTableSet& tables;
    // Holds final speeds, whereas the table set stores factors; the other rows are compared with
    // the tables as they are.
    Row moveSpeeds;
    Row fireSpeeds;
    Row bulletSpeeds;
    Row bulletPowers;
    Row hitPoints;
    Row damages;
    Row totalBulletsFired;
};

// The tuning sheet, with the move speeds the factors must give after truncation.
const BossSheet Sheets[] = {
    {"tank",
     TankBossTables,
     {40, 45, 54, 54, 54, 54},
     {10, 8, 6, 4, 3, 2},
     {100, 100, 100, 300, 300, 300},
     {1, 1, 1, 2, 2, 3},
     {30, 50, 100, 150, 200, 300},
     {1, 2, 3, 5, 5, 5},
     {3, 3, 3, 1, 1, 1}},
    {"factory",
     FactoryBossTables,
     {67, 67, 67, 67, 67, 67},
     {8, 8, 6, 4, 3, 2},
     {100, 100, 100, 300, 300, 300},
     {1, 1, 1, 2, 2, 3},
     {10, 15, 20, 25, 50, 100},
     {1, 2, 3, 4, 5, 5},
     {1, 1, 1, 1, 1, 1}},
    {"helicopter",
     HelicopterBossTables,
     {90, 112, 135, 180, 180, 180},
     {10, 8, 6, 4, 3, 2},
     {100, 100, 100, 300, 300, 300},
     {1, 1, 1, 2, 2, 3},
     {30, 50, 100, 150, 200, 300},
     {1, 2, 3, 5, 5, 5},
     {3, 3, 3, 1, 1, 1}},
    {"train",
     TrainBossTables,
     {40, 45, 54, 67, 81, 90},
     {3, 3, 3, 2, 2, 2},
     {50, 50, 50, 100, 100, 100},
     {1, 1, 1, 2, 2, 3},
     {10, 15, 20, 25, 50, 100},
     {1, 2, 3, 5, 5, 5},
     {3, 3, 3, 1, 1, 1}},
    {"marine",
     MarineBossTables,
     {0, 0, 0, 0, 0, 0},
     {10, 8, 6, 5, 5, 5},
     {100, 100, 100, 300, 300, 300},
     {1, 1, 1, 2, 2, 2},
     {10, 15, 20, 25, 50, 100},
     {1, 2, 3, 5, 5, 5},
     {1, 1, 1, 1, 1, 1}},
};

// The two traces put the boss name and configuration index into a failure message, since the
// compared numbers alone would not tell which cell is off.
TEST(BossTablesTest, EveryKindMatchesTheTuningSheet) {
    for (const BossSheet& sheet : Sheets) {
        SCOPED_TRACE(sheet.name);
        for (std::size_t i = 0; i < BossConfigCount; ++i) {
            SCOPED_TRACE(i);
            // The expected rows are read with an unchecked index, so Row has to keep at least
            // BossConfigCount entries; the table side uses at() and would throw.
            EXPECT_EQ(bossMoveSpeed(sheet.tables.moveFactors.at(i)), sheet.moveSpeeds[i]);
            EXPECT_EQ(sheet.tables.fireSpeeds.at(i), sheet.fireSpeeds[i]);
            EXPECT_EQ(sheet.tables.bulletSpeeds.at(i), sheet.bulletSpeeds[i]);
            EXPECT_EQ(sheet.tables.bulletPowers.at(i), sheet.bulletPowers[i]);
            EXPECT_EQ(sheet.tables.hitPoints.at(i), sheet.hitPoints[i]);
            EXPECT_EQ(sheet.tables.damages.at(i), sheet.damages[i]);
            EXPECT_EQ(sheet.tables.totalBulletsFired.at(i), sheet.totalBulletsFired[i]);
        }
    }
}

// Rockets are checked apart from the sheet because BossSheet has no columns for them.
TEST(BossTablesTest, MarineRockets) {
    EXPECT_EQ(MarineBossTables.rocketSpeeds, (Row{5, 5, 5, 4, 4, 4}));
    EXPECT_EQ(MarineBossTables.rocketDamages, (Row{2, 3, 5, 8, 10, 12}));
}

TEST(BossTablesTest, ConfigurationIndexPastFiveIsRefused) {
    EXPECT_THROW(TankBossTables.moveFactors.at(6), std::out_of_range);
    EXPECT_THROW(FactoryBossTables.hitPoints.at(6), std::out_of_range);
    EXPECT_THROW(MarineBossTables.rocketDamages.at(6), std::out_of_range);
}

// The speed is the factor times 45 with the fraction dropped, not rounded: 2.5 x 45 = 112.5 gives
// 112, and 1.5 x 45 = 67.5 gives 67.
TEST(BossTablesTest, MoveSpeedTruncatesTheSinglePrecisionProduct) {
    struct Case {
        float factor;
        std::int32_t speed;
    };
    // 1.8f x 45 rounds up to 81 in float; the same product in double would truncate to 80.
    const Case cases[] = {{0.9f, 40}, {1.0f, 45},  {1.2f, 54},  {1.5f, 67},  {1.8f, 81},
                          {2.0f, 90}, {2.5f, 112}, {3.0f, 135}, {4.0f, 180}, {0.0f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bossMoveSpeed(c.factor), c.speed) << c.factor;
    }
}

// Bosses come every fifth stage and cycle through the five kinds, with the configuration going up
// by one after each full cycle of 25 stages. Stage 80 is the 16th boss stage: three full cycles
// come before it, so it is the first kind, Tank, with configuration 3.
TEST(BossTablesTest, BossOfStage) {
    struct Case {
        std::int32_t stage;
        StageBoss boss;
    };
    const Case cases[] = {
        {5, {BossType::Tank, 0}},
        {10, {BossType::Factory, 0}},
        {15, {BossType::Helicopter, 0}},
        {20, {BossType::Train, 0}},
        {25, {BossType::Marine, 0}},
        {30, {BossType::Tank, 1}},
        {35, {BossType::Factory, 1}},
        {80, {BossType::Tank, 3}},
        {130, {BossType::Tank, 5}},
        {135, {BossType::Factory, 5}},
        {140, {BossType::Helicopter, 5}},
        {145, {BossType::Train, 5}},
        {150, {BossType::Marine, 5}},
        // Not a multiple of 5, or past 150: no boss, even where a reward is listed.
        {1, {}},
        {7, {}},
        {151, {}},
        {155, {}},
        {200, {}},
        {250, {}},
        {1001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const StageBoss boss = bossOfStage(c.stage);
        EXPECT_EQ(boss.type, c.boss.type);
        // With no boss only the type counts; the configuration index has no meaning then and is
        // left unchecked.
        if (c.boss.type != BossType::None) {
            EXPECT_EQ(boss.configIndex, c.boss.configIndex);
        }
    }
}

// Rewards depend on the stage number alone, so stage 155 pays 9600 although bossOfStage finds no
// boss there.
TEST(BossTablesTest, RewardsByStage) {
    struct Case {
        std::int32_t stage;
        std::int32_t reward;
    };
    const Case cases[] = {
        {5, 3000},
        {10, 3300},
        {15, 3300},
        {50, 5100},
        {100, 7200},
        {125, 8400},
        {150, 9300},
        {155, 9600},
        {200, 11700},
        {245, 13500},
        {250, 13800},
        // Stages the table lacks pay nothing.
        {7, 0},
        {0, 0},
        {251, 0},
        {255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bossRewardOfStage(c.stage), c.reward) << c.stage;
    }
    EXPECT_EQ(BossRewards.at(5), 3000);
    EXPECT_EQ(BossRewards.at(250), 13800);
    // The raw table throws for a stage it lacks, where bossRewardOfStage returns 0 for the same
    // stage 7.
    EXPECT_THROW(BossRewards.at(7), std::out_of_range);
}

// The loop relies on the table's own iteration order, so a missing, extra or misplaced stage
// breaks the count of five at that entry.
TEST(BossTablesTest, RewardTableIteratesInStageOrder) {
    std::int32_t expectedStage = 5;
    for (const auto& [stage, reward] : BossRewards) {
        EXPECT_EQ(stage, expectedStage);
        EXPECT_GT(reward, 0);
        expectedStage += 5;
    }
    // Catches a table that ends early, which the loop alone would let pass: 50 entries from 5 to
    // 250 leave the counter at 255.
    EXPECT_EQ(expectedStage, 255);
}

// The kind's number is the index into the pictures, so reordering BossType means reordering
// BossReviewImages as well.
TEST(BossTablesTest, ReviewPictures) {
    EXPECT_EQ(BossReviewImages.at(static_cast<std::size_t>(BossType::Tank)), "review-boss-tank.png");
    EXPECT_EQ(BossReviewImages.at(static_cast<std::size_t>(BossType::Factory)), "review-boss-factory.png");
    EXPECT_EQ(BossReviewImages.at(static_cast<std::size_t>(BossType::Helicopter)),
              "review-boss-helicopter.png");
    EXPECT_EQ(BossReviewImages.at(static_cast<std::size_t>(BossType::Train)), "review-boss-train.png");
    EXPECT_EQ(BossReviewImages.at(static_cast<std::size_t>(BossType::Marine)), "review-boss-marine.png");
    EXPECT_THROW(BossReviewImages.at(5), std::out_of_range);
}

}  // namespace
}  // namespace fortara
