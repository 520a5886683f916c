/*
 * Pins the achievement ladders and the military rank tables to literal numbers, then checks the
 * two lookups built on the ranks. starsForRank turns a rank into the total of stars it takes and
 * rankForStars goes the other way, so the totals and boundary cases here have to change together
 * with RankSteps. Reading a table past its end must throw std::out_of_range, while a star count
 * beyond either end is clamped to the first or last rank.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "constants/Achievements.h"
#include "constants/MilitaryRanks.h"

namespace fortara {
namespace {

TEST(AchievementsTest, GoalLadders) {
    EXPECT_EQ(DestroyTankThresholds.front(), 10);
    EXPECT_EQ(DestroyTankThresholds.at(3), 1000);
    EXPECT_EQ(DestroyTankThresholds.back(), 25000);

    EXPECT_EQ(PassLevelThresholds.front(), 5);
    EXPECT_EQ(PassLevelThresholds.at(6), 150);
    EXPECT_EQ(PassLevelThresholds.at(7), 200);
    EXPECT_EQ(PassLevelThresholds.back(), 250);

    EXPECT_EQ(UpgradeTankThresholds.front(), 5);
    EXPECT_EQ(UpgradeTankThresholds.at(7), 175);
    EXPECT_EQ(UpgradeTankThresholds.back(), 200);

    // Stars jump from 650 to 750.
    EXPECT_EQ(CollectStarThresholds.front(), 10);
    EXPECT_EQ(CollectStarThresholds.at(1), 50);
    EXPECT_EQ(CollectStarThresholds.at(8), 400);
    EXPECT_EQ(CollectStarThresholds.at(13), 650);
    EXPECT_EQ(CollectStarThresholds.back(), 750);

    EXPECT_EQ(WinPvPThresholds.front(), 5);
    EXPECT_EQ(WinPvPThresholds.at(2), 50);
    EXPECT_EQ(WinPvPThresholds.back(), 500);

    EXPECT_THROW(WinPvPThresholds.at(5), std::out_of_range);
    // Index 13 holds 650 and the last entry 750, so refusing index 15 fixes this ladder at fifteen
    // goals.
    EXPECT_THROW(CollectStarThresholds.at(15), std::out_of_range);
}

TEST(AchievementsTest, FirstGoalsAndRewards) {
    // Achievement 3 starts at 9 stars, not at its ladder's 10.
    EXPECT_EQ(AchievementStartTargets, (std::array<std::int32_t, 5>{10, 5, 5, 9, 5}));
    EXPECT_EQ(AchievementRewards, (std::array<std::int32_t, 5>{5, 10, 5, 10, 5}));
}

TEST(AchievementsTest, RecordKeyNames) {
    EXPECT_EQ(KeyReward, "Reward");
    EXPECT_EQ(KeyIsDone, "IsDone");
    EXPECT_EQ(KeyProcessMax, "ProcessMax");
    EXPECT_EQ(KeyProcessPresent, "ProcessPresent");
    EXPECT_EQ(KeyIndexProcess, "IndexProcess");
}

TEST(MilitaryRanksTest, Tables) {
    EXPECT_EQ(RankImages.front(), "rank-private.png");
    EXPECT_EQ(RankImages.at(5), "rank-2nd-lieutenant.png");
    EXPECT_EQ(RankImages.at(11), "rank-brigadier-general.png");
    EXPECT_EQ(RankImages.at(12), "rank-brigadier.png");
    EXPECT_EQ(RankImages.back(), "rank-general-of-the-army.png");

    EXPECT_EQ(RankSteps.front(), 0);
    EXPECT_EQ(RankSteps.at(1), 5);
    EXPECT_EQ(RankSteps.at(8), 170);
    EXPECT_EQ(RankSteps.at(15), 650);
    EXPECT_EQ(RankSteps.back(), 700);

    EXPECT_EQ(RankDailyRewards.front(), 1000);
    EXPECT_EQ(RankDailyRewards.at(4), 1460);
    EXPECT_EQ(RankDailyRewards.at(10), 10500);
    EXPECT_EQ(RankDailyRewards.back(), 40000);

    EXPECT_EQ(RankUpCoinRewards.front(), 4);
    EXPECT_EQ(RankUpCoinRewards.at(7), 30);
    EXPECT_EQ(RankUpCoinRewards.at(13), 105);
    EXPECT_EQ(RankUpCoinRewards.back(), 150);

    EXPECT_THROW(RankImages.at(16), std::out_of_range);
    // RankSteps runs one entry further than RankImages: index 16 is valid here and holds the step
    // after the last rank.
    EXPECT_THROW(RankSteps.at(17), std::out_of_range);
}

// A rank's total is the running sum of the steps up to and including its own: rank 8 takes the 380
// of rank 7 plus RankSteps.at(8), 170, which makes 550.
TEST(MilitaryRanksTest, StarsNeededForEachRank) {
    const std::int32_t expected[] = {0,   5,   20,   45,   90,   160,  250,  380,
                                     550, 760, 1030, 1360, 1750, 2220, 2770, 3420};
    for (std::int32_t rank = 0; rank < 16; ++rank) {
        EXPECT_EQ(starsForRank(rank), expected[rank]) << rank;
    }
    // Rank 16 has no picture but does have a step, so the sum still works: 3420 + 700 = 4120. Rank
    // 17 has no step and throws.
    EXPECT_EQ(starsForRank(16), 4120);
    EXPECT_THROW(starsForRank(17), std::out_of_range);
    EXPECT_THROW(starsForRank(-1), std::out_of_range);
}

TEST(MilitaryRanksTest, RankFromStars) {
    struct Case {
        std::int32_t stars;
        std::int32_t rank;
    };
    // The pairs sit on both sides of a boundary, such as 759 and 760. From 3420 stars on the
    // answer stays 15, even at the 4120 that starsForRank(16) returns, and a negative count gives
    // rank 0.
    const Case cases[] = {{0, 0},     {4, 0},     {5, 1},     {19, 1},    {20, 2},     {759, 8}, {760, 9},
                          {3419, 14}, {3420, 15}, {4119, 15}, {4120, 15}, {99999, 15}, {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(rankForStars(c.stars), c.rank) << c.stars;
    }
}

TEST(MilitaryRanksTest, ProgressAtTheLastRankSpansTheLastStep) {
    const std::int32_t stars = 3770;
    const std::int32_t rank = rankForStars(stars);
    ASSERT_EQ(rank, 15);
    // 3770 - 3420 = 350, half of the 700 in the entry after rank 15. That extra entry keeps rank +
    // 1 a valid index at the top rank.
    EXPECT_EQ(stars - starsForRank(rank), 350);
    EXPECT_EQ(RankSteps.at(static_cast<std::size_t>(rank) + 1), 700);
}

}  // namespace
}  // namespace fortara
