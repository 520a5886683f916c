// One local reminder as the notification plug-in carries it: title, body, the seconds until it
// is first shown, the seconds between repeats (0: shown once) and the tag that names it when it
// is removed. The setters chain.
#pragma once

#include <cstdint>
#include <string>

namespace qv {
namespace notification {

class NotificationBuilder {
public:
    NotificationBuilder& setTitle(const std::string& title);
    NotificationBuilder& setBody(const std::string& body);
    NotificationBuilder& setDelay(std::int32_t delaySeconds);
    NotificationBuilder& setInterval(std::int32_t intervalSeconds);
    NotificationBuilder& setTag(std::int32_t tag);

    const std::string& getTitle() const { return title_; }
    const std::string& getBody() const { return body_; }
    std::int32_t getDelay() const { return delay_; }
    std::int32_t getInterval() const { return interval_; }
    std::int32_t getTag() const { return tag_; }

private:
    std::string title_;
    std::string body_;
    std::int32_t delay_ = 0;
    std::int32_t interval_ = 0;
    std::int32_t tag_ = 0;
};

}  // namespace notification
}  // namespace qv
