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

}  // namespace fortara
