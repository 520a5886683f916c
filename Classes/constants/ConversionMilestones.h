// Counts at which an analytics conversion event is sent, and the names of those events.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "constants/TableOf.h"

namespace fortara {

// The milestones of the three counters that share one set of values. Each counter has a table of its own
// (separate objects with equal contents), so one counter's milestones can change without the others'.
struct ConversionMilestoneTables {
    std::array<std::int32_t, 5> watchedVideos;     // rewarded videos watched to the end
    std::array<std::int32_t, 5> pvpMatches;        // PvP matches played
    std::array<std::int32_t, 5> companionMatches;  // co-op (companion) matches played
};

inline constexpr ConversionMilestoneTables ConversionMilestones = {
    tableOf<std::int32_t>({1, 2, 5, 10, 20}),
    tableOf<std::int32_t>({1, 2, 5, 10, 20}),
    tableOf<std::int32_t>({1, 2, 5, 10, 20}),
};

// Daily gifts claimed.
inline constexpr auto DailyGiftConversionDays = tableOf<std::int32_t>({
    1,
    3,
    5,
    7,
    14,
    30,
});

// The military rank reached by a promotion; 20 lies past the last rank and never sends.
inline constexpr auto RankConversionMilestones = tableOf<std::int32_t>({
    2,
    5,
    10,
    20,
});

// Event name formats; "%d" takes the count.
inline constexpr std::string_view WatchAdConversionEvent = "conversion_watch_ad_%d_times";
inline constexpr std::string_view PvpConversionEvent = "conversion_play_pvp_%d_matches";
inline constexpr std::string_view CompanionConversionEvent = "conversion_play_companion_%d_matches";
inline constexpr std::string_view DailyGiftConversionEvent = "conversion_daily_gift_day_%d";
inline constexpr std::string_view RankConversionEvent = "conversion_profile_level_up_%d";

// The event name format with its "%d" replaced by the count in decimal.
std::string formatConversionEvent(std::string_view eventFormat, std::int32_t count);

// True when the count equals a value of the table: each milestone sends once, when the count reaches it.
template <std::size_t N>
constexpr bool isConversionMilestone(const std::array<std::int32_t, N>& milestones, std::int32_t count) {
    for (const std::int32_t milestone : milestones) {
        if (milestone == count) {
            return true;
        }
    }
    return false;
}

// The milestone test: the event to send for a new count, or nothing when the count is no milestone.
template <std::size_t N>
std::optional<std::string> conversionEventFor(const std::array<std::int32_t, N>& milestones,
                                              std::string_view eventFormat, std::int32_t count) {
    if (!isConversionMilestone(milestones, count)) {
        return std::nullopt;
    }
    return formatConversionEvent(eventFormat, count);
}

}  // namespace fortara
