/*
 * Checks the presence texts and colours, the design size, and the milestones at which a counter
 * produces a conversion event. conversionEventFor takes a milestone table, an event and a count,
 * and gives the finished event name only when the count is itself in the table. The tables are
 * pinned first, and the later cases then probe counts on, between and past those milestones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "constants/ConversionMilestones.h"
#include "constants/DesignSize.h"
#include "constants/Presence.h"

namespace fortara {
namespace {

TEST(PresenceTest, KeyAndColourOfEachState) {
    struct Row {
        UserState state;
        std::string_view key;
        engine::Color3B color;
    };
    const Row rows[] = {
        {UserState::Offline, "player_state_offline_key", {255, 255, 255}},
        {UserState::Idle, "player_state_idle_key", {0, 255, 0}},
        {UserState::Online, "player_state_online_key", {255, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        EXPECT_EQ(UserStateKeys.at(row.state), row.key);
        EXPECT_TRUE(UserStateColors.at(row.state) == row.color);
    }
}

// The three states use the numbers 0 to 2, so 3 and -1 are the nearest values outside them on
// either side.
TEST(PresenceTest, UnknownStateIsRefused) {
    EXPECT_THROW(UserStateKeys.at(static_cast<UserState>(3)), std::out_of_range);
    EXPECT_THROW(UserStateColors.at(static_cast<UserState>(-1)), std::out_of_range);
}

TEST(DesignSizeTest, IsFourEightyByThreeTwenty) {
    EXPECT_EQ(DesignSize.width, 480.0f);
    EXPECT_EQ(DesignSize.height, 320.0f);
}

TEST(ConversionMilestonesTest, Tables) {
    for (const auto* table : {&ConversionMilestones.watchedVideos, &ConversionMilestones.pvpMatches,
                              &ConversionMilestones.companionMatches}) {
        EXPECT_EQ(*table, (std::array<std::int32_t, 5>{1, 2, 5, 10, 20}));
    }
    // The three tables hold the same numbers, so equal contents could hide one table used twice;
    // only the addresses show that each counter has its own.
    EXPECT_NE(&ConversionMilestones.watchedVideos, &ConversionMilestones.pvpMatches) << "one table per counter";
    EXPECT_NE(&ConversionMilestones.pvpMatches, &ConversionMilestones.companionMatches);
    EXPECT_EQ(DailyGiftConversionDays, (std::array<std::int32_t, 6>{1, 3, 5, 7, 14, 30}));
    EXPECT_EQ(RankConversionMilestones, (std::array<std::int32_t, 4>{2, 5, 10, 20}));
}

// An empty optional stands for a count that produces no event.
struct MilestoneCase {
    std::int32_t count;
    std::optional<std::string> event;
};

// A count has to match a milestone exactly. Count 4 lies between 2 and 5 and gives nothing, and
// past the last milestone there is no repeat, so 40 gives nothing although it is twice 20.
TEST(ConversionMilestonesTest, WatchedVideos) {
    const MilestoneCase cases[] = {
        {1, "conversion_watch_ad_1_times"},
        {2, "conversion_watch_ad_2_times"},
        {3, std::nullopt},
        {4, std::nullopt},
        {5, "conversion_watch_ad_5_times"},
        {20, "conversion_watch_ad_20_times"},
        {21, std::nullopt},
        {40, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conversionEventFor(ConversionMilestones.watchedVideos, WatchAdConversionEvent, c.count), c.event)
            << c.count;
    }
}

// The count's place in the name depends on the event: it stands before "matches" for the match
// events and at the very end for daily gifts and ranks.
TEST(ConversionMilestonesTest, MatchesDailyGiftsAndRanks) {
    EXPECT_EQ(conversionEventFor(ConversionMilestones.pvpMatches, PvpConversionEvent, 10),
              "conversion_play_pvp_10_matches");
    EXPECT_EQ(conversionEventFor(ConversionMilestones.companionMatches, CompanionConversionEvent, 1),
              "conversion_play_companion_1_matches");
    EXPECT_EQ(conversionEventFor(ConversionMilestones.companionMatches, CompanionConversionEvent, 3), std::nullopt);

    EXPECT_EQ(conversionEventFor(DailyGiftConversionDays, DailyGiftConversionEvent, 1),
              "conversion_daily_gift_day_1");
    EXPECT_EQ(conversionEventFor(DailyGiftConversionDays, DailyGiftConversionEvent, 2), std::nullopt);
    EXPECT_EQ(conversionEventFor(DailyGiftConversionDays, DailyGiftConversionEvent, 30),
              "conversion_daily_gift_day_30");

    // Rank milestones start at 2, so rank 1 has no event, unlike the other counters, whose tables
    // start at 1.
    EXPECT_EQ(conversionEventFor(RankConversionMilestones, RankConversionEvent, 1), std::nullopt);
    EXPECT_EQ(conversionEventFor(RankConversionMilestones, RankConversionEvent, 2),
              "conversion_profile_level_up_2");
    EXPECT_EQ(conversionEventFor(RankConversionMilestones, RankConversionEvent, 15), std::nullopt);
}

}  // namespace
}  // namespace fortara
