/*
 * Stores each value as given and returns the same builder for chaining; nothing is checked here,
 * so a negative delay goes on unchanged, while an empty title is replaced only when the reminder
 * is scheduled.
 */
#include "qv/notification/NotificationBuilder.h"

namespace qv {
namespace notification {

NotificationBuilder& NotificationBuilder::setTitle(const std::string& title) {
    title_ = title;
    return *this;
}

NotificationBuilder& NotificationBuilder::setBody(const std::string& body) {
    body_ = body;
    return *this;
}

NotificationBuilder& NotificationBuilder::setDelay(std::int32_t delaySeconds) {
    delay_ = delaySeconds;
    return *this;
}

NotificationBuilder& NotificationBuilder::setInterval(std::int32_t intervalSeconds) {
    interval_ = intervalSeconds;
    return *this;
}

NotificationBuilder& NotificationBuilder::setTag(std::int32_t tag) {
    tag_ = tag;
    return *this;
}

}  // namespace notification
}  // namespace qv
