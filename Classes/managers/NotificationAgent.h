// The game's local reminders: decides the set shown while the game is in the background and
// hands it to the notification plug-in. The lifecycle handlers drive it: at launch initialize(),
// clearAll(), unscheduleAll(); going to the background scheduleAll(); back in the foreground
// clearAll(), unscheduleAll(). Nothing about the reminders is stored. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qv/notification/Bridge.h"

namespace fortara {

class NotificationAgent {
public:
    // The game reaches the one agent through getInstance(); tests build their own.
    NotificationAgent();
    ~NotificationAgent();
    NotificationAgent(const NotificationAgent&) = delete;
    NotificationAgent& operator=(const NotificationAgent&) = delete;

    // Created on first use, kept for the life of the process.
    static NotificationAgent& getInstance();

    // Makes the plug-in over the platform bridge of the moment. A second call only writes an
    // assertion line; the first plug-in stays.
    void initialize();
    bool isInitialized() const { return initialized_; }

    // One reminder titled with the game's name; the first repeats every delay, the second every
    // interval (0: once). Nothing before initialize().
    void schedule(const std::string& text, std::int32_t delaySeconds, std::int32_t tag);
    void schedule(const std::string& text, std::int32_t delaySeconds, std::int32_t intervalSeconds,
                  std::int32_t tag);

    // In order: the translated reminder drawn at random, repeating every "notification_interval"
    // days; the daily-gift reminder when a gift is due; the five come-back reminders; the upgrade
    // reminder when some stat upgrade is affordable. Before initialize() an assertion line, and
    // nothing is sent.
    void scheduleAll();
    // The daily-gift reminder when the server's daily-gift state has arrived in this run and a
    // day or more has passed since the last gift by the server's clock.
    void scheduleDailyGift();
    // Unschedules every reminder id, in table order. Nothing before initialize().
    void unscheduleAll();
    // Removes the shown notifications. Nothing before initialize().
    void clearAll();

private:
    void scheduleRandomReminder();
    void scheduleUpgradeReminder();

    bool initialized_ = false;
    std::unique_ptr<qv::notification::Bridge> plugin_;
};

}  // namespace fortara
