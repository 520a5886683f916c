// Texts and ids of the local reminder notifications.
#pragma once

#include <cstdint>
#include <string_view>

#include "constants/TableOf.h"

namespace fortara {

// Translation keys of the three varying reminder texts; the reminder under NotificationIds[i] uses key i.
inline constexpr auto NotificationTextKeys = tableOf<std::string_view>({
    "notification_text_1",
    "notification_text_2",
    "notification_text_3",
});

// Every reminder id in use (3 daily gift, 4 to 8 comeback, 9 upgrade); unscheduling them all cancels every
// reminder.
inline constexpr auto NotificationIds = tableOf<std::int32_t>({
    0,
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    10,
});

// The varying reminder draws one of three texts; the ids run 0 to 10.
static_assert(NotificationTextKeys.size() == 3);
static_assert(NotificationIds.size() == 11);

// Every reminder's title, as the store lists the game.
inline constexpr std::string_view NotificationTitle = "Zorvane: Iron Dawn";

// One come-back reminder: shown after delaySeconds, then again every delaySeconds.
struct ComebackReminder {
    std::string_view body;
    std::int32_t delaySeconds;
    std::int32_t tag;
};

// The come-back reminders by increasing delay; their bodies are not translated.
inline constexpr auto ComebackReminders = tableOf<ComebackReminder>({
    {"Battle is calling!",         86400,   NotificationIds[4]},  // 1 day
    {"Time to blast some tanks!",  259200,  NotificationIds[5]},  // 3 days
    {"Time to return to combat!",  604800,  NotificationIds[6]},  // 7 days
    {"The tanks miss you!",        1209600, NotificationIds[7]},  // 14 days
    {"Tank battles await!",        2592000, NotificationIds[8]},  // 30 days
});
static_assert(ComebackReminders.size() == 5);

// The daily-gift reminder, once, an hour after the game leaves the screen.
inline constexpr std::string_view DailyGiftReminderBody = "Claim your free reward!";
inline constexpr std::int32_t DailyGiftReminderDelaySeconds = 3600;
inline constexpr std::int32_t DailyGiftReminderTag = NotificationIds[3];

// The upgrade reminder, once, two hours after the game leaves the screen.
inline constexpr std::string_view UpgradeReminderBody = "Upgrade available!";
inline constexpr std::int32_t UpgradeReminderDelaySeconds = 7200;
inline constexpr std::int32_t UpgradeReminderTag = NotificationIds[9];

}  // namespace fortara
