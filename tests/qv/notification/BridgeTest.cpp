// The notification plug-in's messages over a seam Java side.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/notification/Bridge.h"
#include "qv/notification/NotificationBuilder.h"

namespace {

using qv::notification::Bridge;
using qv::notification::NotificationBuilder;
using Messages = std::vector<std::string>;

constexpr const char* kSchedule = "__notification_schedule";
constexpr const char* kUnschedule = "__notification_unschedule";
constexpr const char* kClearAll = "__notification_clear_all";

class NotificationBridgeTest : public ::testing::Test {
protected:
    // An untitled reminder asks for this name. A test may answer the same tag again to replace it.
    void SetUp() override { java_.answer("Utils_getApplicationName", "Fortara"); }

    // Must be declared before bridge_, which takes it in its constructor: members are built in the
    // order of declaration and destroyed in reverse.
    qv_test::FakePlatformBridge java_;
    Bridge bridge_{java_};
};

TEST_F(NotificationBridgeTest, ScheduleWritesCompactSortedJsonWithIntegersAndUtf8) {
    const struct {
        const char* name;
        NotificationBuilder builder;
        // The exact text expected, members in alphabetical order without spaces. In the non-ASCII
        // case the literal is split after \x87, because a hex escape would swallow the "a" that
        // follows as another digit. Quotes and the newline are escaped, while other characters go
        // out as raw UTF-8. The smallest int is written as -2147483647 - 1 because 2147483648 does
        // not fit an int.
        std::string message;
    } cases[] = {
        {"a repeating reminder",
         NotificationBuilder().setTitle("Zorvane: Iron Dawn").setBody("Battle is calling!").setDelay(86400)
             .setInterval(86400).setTag(4),
         R"({"body":"Battle is calling!","delay":86400,"interval":86400,"tag":4,"title":"Zorvane: Iron Dawn"})"},
        // The setters may come in any order; the members never do.
        {"set in another order",
         NotificationBuilder().setTag(3).setInterval(0).setBody("Claim your free reward!").setDelay(3600)
             .setTitle("T"),
         R"({"body":"Claim your free reward!","delay":3600,"interval":0,"tag":3,"title":"T"})"},
        {"non-ASCII and characters that need escaping",
         NotificationBuilder().setTitle("Танки").setBody("\"Ça\" va\n\xF0\x9F\x98\x80").setDelay(1).setTag(-1),
         "{\"body\":\"\\\"\xC3\x87" "a\\\" va\\n\xF0\x9F\x98\x80\",\"delay\":1,\"interval\":0,\"tag\":-1,"
         "\"title\":\"\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xBA\xD0\xB8\"}"},
        {"the largest numbers",
         NotificationBuilder().setTitle("T").setDelay(2147483647).setInterval(-2147483647 - 1).setTag(10),
         R"({"body":"","delay":2147483647,"interval":-2147483648,"tag":10,"title":"T"})"},
    };
    Messages expected;
    for (const auto& c : cases) {
        bridge_.schedule(c.builder);
        expected.push_back(c.message);
    }
    EXPECT_EQ(java_.sent(kSchedule), expected);
    EXPECT_TRUE(java_.sent("Utils_getApplicationName").empty()) << "a title of its own needs no name";
}

TEST_F(NotificationBridgeTest, AnUntitledReminderGoesOutWithTheApplicationsName) {
    // With nothing set, the members are still all sent, with an empty body and zeros.
    bridge_.schedule(NotificationBuilder());
    bridge_.schedule(NotificationBuilder().setBody("b").setTag(7));
    EXPECT_EQ(java_.sent(kSchedule),
              (Messages{R"({"body":"","delay":0,"interval":0,"tag":0,"title":"Fortara"})",
                        R"({"body":"b","delay":0,"interval":0,"tag":7,"title":"Fortara"})"}));
}

TEST_F(NotificationBridgeTest, UnscheduleAndClearAll) {
    bridge_.unschedule(0);
    bridge_.unschedule(10);
    bridge_.clearAll();
    EXPECT_EQ(java_.sent(kUnschedule), (Messages{R"({"tag":0})", R"({"tag":10})"}));
    // One message with empty text, which is different from no message at all.
    EXPECT_EQ(java_.sent(kClearAll), Messages{""});
    EXPECT_TRUE(java_.sent("__notification_unschedule_all").empty());
}

TEST_F(NotificationBridgeTest, AReminderThatCannotBeWrittenIsDroppedWithAnErrorLineAndTheNextGoes) {
    // The first body ends after two bytes of a three-byte character, and 0xFF occurs nowhere in
    // UTF-8. The third reminder has no title, so it picks up the application name set below, a
    // lead byte with nothing after it.
    const struct {
        const char* name;
        NotificationBuilder builder;
    } cases[] = {
        {"a body cut inside a character", NotificationBuilder().setTitle("T").setBody("Cut \xE5\x9D")},
        {"a title that is not UTF-8", NotificationBuilder().setTitle("\xFF").setBody("b")},
        {"an application name that is not UTF-8", NotificationBuilder().setBody("b")},
    };
    java_.answer("Utils_getApplicationName", "\xC3");
    for (const auto& c : cases) {
        // A fresh capture per reminder, so the count of one holds for each and not just for the
        // sum.
        android::ScopedLogCapture log(false);
        EXPECT_NO_THROW(bridge_.schedule(c.builder)) << c.name;
        EXPECT_EQ(log.entries(ANDROID_LOG_ERROR, "qvkit").size(), 1u) << c.name;
    }
    EXPECT_TRUE(java_.sent(kSchedule).empty());
    // Its own title keeps the bad application name out of the message, so this one shows that the
    // earlier failures left the bridge working.
    bridge_.schedule(NotificationBuilder().setTitle("T").setTag(5));
    EXPECT_EQ(java_.sent(kSchedule).size(), 1u);
}

TEST_F(NotificationBridgeTest, ABridgeThatThrowsCostsOneErrorLineNeverTheCaller) {
    for (const char* tag : {kSchedule, kUnschedule, kClearAll}) {
        // The answer is a function run when the message arrives, so the exception comes out of the
        // platform call itself.
        java_.answer(tag, [](const std::string&) -> std::string { throw std::runtime_error("Method not found!"); });
    }
    android::ScopedLogCapture log(false);
    // With a title set, no name is asked for and the throwing tag is the one that schedules.
    EXPECT_NO_THROW(bridge_.schedule(NotificationBuilder().setTitle("T")));
    EXPECT_NO_THROW(bridge_.unschedule(1));
    EXPECT_NO_THROW(bridge_.clearAll());
    EXPECT_EQ(log.entries(ANDROID_LOG_ERROR, "qvkit").size(), 3u);
}

}  // namespace
