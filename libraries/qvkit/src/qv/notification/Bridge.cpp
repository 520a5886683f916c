/*
 * Writes reminders and removals as JSON and sends them under fixed tags. Each public call first
 * builds its message and then hands it to send(), and both steps catch exceptions and log them, so
 * a failure costs only that one reminder or removal.
 */
#include "qv/notification/Bridge.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "qv/core/Logger.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/PlatformUtils.h"

namespace qv {
namespace notification {

namespace {
constexpr const char* kScheduleTag = "__notification_schedule";
constexpr const char* kUnscheduleTag = "__notification_unschedule";
constexpr const char* kClearAllTag = "__notification_clear_all";
}  // namespace

Bridge::Bridge() : Bridge(core::getPlatformBridge()) {}

Bridge::Bridge(core::IMessageBridge& bridge) : bridge_(bridge) {}

void Bridge::schedule(const NotificationBuilder& builder) noexcept {
    std::string message;
    try {
        std::string title = builder.getTitle();
        // The name is looked up inside the try, so a failure there also drops just this reminder.
        if (title.empty()) {
            title = core::getApplicationName();
        }
        // nlohmann's objects are sorted maps: the members come out in ascending key order.
        nlohmann::json reminder = nlohmann::json::object();
        reminder["body"] = builder.getBody();
        reminder["delay"] = builder.getDelay();
        reminder["interval"] = builder.getInterval();
        reminder["tag"] = builder.getTag();
        reminder["title"] = title;
        // dump() throws on text that is not valid UTF-8. A normal result looks like
        // {"body":"Hi","delay":60,"interval":0,"tag":7,"title":"Game"}.
        message = reminder.dump();
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: reminder %d not scheduled: %s", __PRETTY_FUNCTION__,
                                              builder.getTag(), e.what());
        // Nothing is sent, since the message was never completed.
        return;
    }
    send(kScheduleTag, message, __PRETTY_FUNCTION__);
}

void Bridge::unschedule(std::int32_t tag) noexcept {
    std::string message;
    try {
        nlohmann::json removal = nlohmann::json::object();
        removal["tag"] = tag;
        // Tag 7 gives {"tag":7}.
        message = removal.dump();
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: reminder %d not unscheduled: %s", __PRETTY_FUNCTION__, tag,
                                              e.what());
        return;
    }
    send(kUnscheduleTag, message, __PRETTY_FUNCTION__);
}

void Bridge::clearAll() noexcept {
    send(kClearAllTag, std::string(), __PRETTY_FUNCTION__);
}

// The last step of all three calls. It also catches what is not a std::exception, because anything
// that escaped a noexcept function would end the process.
void Bridge::send(const char* tag, const std::string& message, const char* operation) noexcept {
    try {
        bridge_.call(tag, message);
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: \"%s\" not sent: %s", operation, tag, e.what());
    } catch (...) {
        core::Logger::getSystemLogger().error("%s: \"%s\" not sent: unknown exception", operation, tag);
    }
}

}  // namespace notification
}  // namespace qv
