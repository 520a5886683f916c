#include "managers/NotificationAgent.h"

#include <cstddef>
#include <limits>

#include "constants/Notifications.h"
#include "dialogs/TankUpgradeDialog.h"
#include "engine/base/Random.h"
#include "managers/LanguageSwitcher.h"
#include "online/DataManager.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "services/ConfigDefaults.h"
#include "services/ServiceLocator.h"

namespace fortara {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// The configuration's own default, used when the remote value is out of range.
constexpr std::int64_t kDefaultIntervalDays = 2;
// A day since the last gift makes the next one due.
constexpr std::int64_t kDailyGiftPeriodSeconds = 86400;

// The repeat of the random reminder in seconds for `days` whole days. The value comes from the
// remote configuration: anything below a day or past the 32-bit seconds of the wire falls back
// to the default, with one warning line.
std::int32_t randomReminderDelaySeconds(std::int64_t days) {
    constexpr std::int64_t kMaxDays = std::numeric_limits<std::int32_t>::max() / kSecondsPerDay;
    if (days < 1 || days > kMaxDays) {
        qv::core::Logger::getSystemLogger().warn(
            "%s: \"%s\" of %lld days is outside 1 to %lld, using %lld", __PRETTY_FUNCTION__,
            config::remote::kNotificationIntervalDays, static_cast<long long>(days), static_cast<long long>(kMaxDays),
            static_cast<long long>(kDefaultIntervalDays));
        days = kDefaultIntervalDays;
    }
    return static_cast<std::int32_t>(days * kSecondsPerDay);
}

// serverNow - lastGift >= period, without overflow for server values far apart.
bool dailyGiftDue(std::int64_t serverNow, std::int64_t lastGift) {
    std::int64_t elapsed = 0;
    if (__builtin_sub_overflow(serverNow, lastGift, &elapsed)) {
        return serverNow > lastGift;
    }
    return elapsed >= kDailyGiftPeriodSeconds;
}

}  // namespace

NotificationAgent::NotificationAgent() = default;

NotificationAgent::~NotificationAgent() = default;

NotificationAgent& NotificationAgent::getInstance() {
    static NotificationAgent agent;
    return agent;
}

void NotificationAgent::initialize() {
    if (initialized_) {
        qv::core::reportFailedAssertion("!initialized_", __FILE__, __PRETTY_FUNCTION__, __LINE__);
        return;
    }
    plugin_ = std::make_unique<qv::notification::Bridge>();
    initialized_ = true;
}

void NotificationAgent::schedule(const std::string& text, std::int32_t delaySeconds, std::int32_t tag) {
    schedule(text, delaySeconds, delaySeconds, tag);
}

void NotificationAgent::schedule(const std::string& text, std::int32_t delaySeconds, std::int32_t intervalSeconds,
                                 std::int32_t tag) {
    if (!initialized_) {
        return;
    }
    qv::notification::NotificationBuilder builder;
    builder.setTitle(std::string(NotificationTitle))
        .setBody(text)
        .setDelay(delaySeconds)
        .setTag(tag)
        .setInterval(intervalSeconds);
    plugin_->schedule(builder);
}

void NotificationAgent::scheduleAll() {
    if (!initialized_) {
        // The steps still run: each schedule below sends nothing.
        qv::core::reportFailedAssertion("initialized_", __FILE__, __PRETTY_FUNCTION__, __LINE__);
    }
    scheduleRandomReminder();
    scheduleDailyGift();
    for (const ComebackReminder& reminder : ComebackReminders) {
        schedule(std::string(reminder.body), reminder.delaySeconds, reminder.tag);
    }
    scheduleUpgradeReminder();
}

void NotificationAgent::scheduleRandomReminder() {
    const std::int32_t delay =
        randomReminderDelaySeconds(ServiceLocator::getConfig()->getLong(config::remote::kNotificationIntervalDays));
    const auto index = static_cast<std::size_t>(engine::random_int(0, NotificationTextKeys.size() - 1));
    const std::string text = LanguageSwitcher::getInstance().getText(std::string(NotificationTextKeys[index]));
    schedule(text, delay, NotificationIds[index]);
}

void NotificationAgent::scheduleDailyGift() {
    const DataManager& store = DataManager::getInstance();
    if (store.hasDailyGiftInfo && dailyGiftDue(store.getServerTime(), store.lastGiftTime)) {
        schedule(std::string(DailyGiftReminderBody), DailyGiftReminderDelaySeconds, 0, DailyGiftReminderTag);
    }
}

void NotificationAgent::scheduleUpgradeReminder() {
    // The order of the questions; the first yes is enough.
    constexpr UpgradeType kStats[] = {UpgradeType::HitPoint, UpgradeType::Power, UpgradeType::Speed,
                                      UpgradeType::ShootRate};
    for (const UpgradeType stat : kStats) {
        if (TankUpgradeDialog::canUpgrade(stat)) {
            schedule(std::string(UpgradeReminderBody), UpgradeReminderDelaySeconds, 0, UpgradeReminderTag);
            return;
        }
    }
}

void NotificationAgent::unscheduleAll() {
    if (!initialized_) {
        return;
    }
    for (const std::int32_t tag : NotificationIds) {
        plugin_->unschedule(tag);
    }
}

void NotificationAgent::clearAll() {
    if (!initialized_) {
        return;
    }
    plugin_->clearAll();
}

}  // namespace fortara
