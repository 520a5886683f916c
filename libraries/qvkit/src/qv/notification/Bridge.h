// The local-notification plug-in: carries reminders to the app's Java part, which shows them at
// their time. Schedule and unschedule messages are compact JSON objects, members in ascending key
// order; every answer is ignored. Engine thread.
#pragma once

#include <cstdint>

#include "qv/core/IMessageBridge.h"
#include "qv/notification/NotificationBuilder.h"

namespace qv {
namespace notification {

class Bridge {
public:
    // Talks through the platform bridge of the moment: the process-wide message bridge, unless a
    // test has put a seam in its place.
    Bridge();
    // The bridge must outlive this object.
    explicit Bridge(core::IMessageBridge& bridge);

    // "__notification_schedule" {"body","delay","interval","tag","title"}; an empty title goes
    // out as the application's name. None of the three throws: they run from the lifecycle
    // handlers, so a reminder that cannot be written (a text that is not valid UTF-8) or carried
    // is dropped with one error line, and the caller goes on with the next.
    void schedule(const NotificationBuilder& builder) noexcept;
    // "__notification_unschedule" {"tag"}.
    void unschedule(std::int32_t tag) noexcept;
    // "__notification_clear_all" with the empty message: removes every shown notification.
    void clearAll() noexcept;

private:
    void send(const char* tag, const std::string& message, const char* operation) noexcept;

    core::IMessageBridge& bridge_;
};

}  // namespace notification
}  // namespace qv
