// The reminders end to end: the agent over the real bridge into the Java part's notification
// stand-in, whose clock the test moves so reminders fall due without waiting days.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "fortara/frame/FrameFixture.h"
#include "iap/IAPManager.h"
#include "managers/NotificationAgent.h"
#include "online/DataManager.h"
#include "qv/core/MessageBridge.h"
#include "qv/core/PlatformBridge.h"
#include "services/NullConfig.h"
#include "services/ServiceLocator.h"

namespace fortara_test {
namespace {

using android::JavaTestControl;
using nlohmann::json;
using Messages = std::vector<std::string>;

constexpr const char* kSchedule = "__notification_schedule";
// The stand-in's clock runs with the real one: a margin no test run comes near.
constexpr std::int64_t kMargin = 100;

class NotificationJvmTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The saved data's fixture puts a seam in place; these tests talk to the real Java part.
        qv::core::setPlatformBridge(nullptr);
        JavaTestControl::reset();
        gameSwitcher();
        fortara::ServiceLocator::registerConfig(std::make_unique<fortara::NullConfig>());
        agent_.initialize();
    }
    void TearDown() override {
        JavaTestControl::reset();
        fortara::ServiceLocator::deregisterConfig();
        FrameTest::TearDown();
    }

    static std::vector<json> shown() {
        std::vector<json> result;
        for (const std::string& text : JavaTestControl::shownNotifications()) {
            result.push_back(json::parse(text));
        }
        return result;
    }
    static std::vector<std::int32_t> pendingTags() {
        std::vector<std::int32_t> tags;
        for (const std::string& text : JavaTestControl::pendingNotifications()) {
            tags.push_back(json::parse(text)["tag"].get<std::int32_t>());
        }
        return tags;
    }

    fortara::NotificationAgent agent_;
};

TEST_F(NotificationJvmTest, TheStandInHoldsExactlyTheSetSentAndUnscheduleAllEmptiesIt) {
    fortara::DataManager& store = fortara::DataManager::getInstance();
    store.hasDailyGiftInfo = true;
    store.setServerTime(1'700'000'000);
    // Exactly one day, the smallest age at which the gift reminder is sent.
    store.lastGiftTime = 1'700'000'000 - 86400;
    auto& wallet = fortara::IAPManager::getInstance();
    wallet.initialize();
    // 800 dollars just pay for the cheapest upgrade of a first launch, so the upgrade reminder
    // joins the set.
    wallet.giveItemBalance("dollar_currency_item_id_key", 800);
    // Non-ASCII texts cross the bridge too.
    fortara::LanguageSwitcher::getInstance().changeLanguage(fortara::LanguageSwitcher::Thai);
    // Set before scheduleAll, so that received() has the whole set to compare with.
    JavaTestControl::watch(kSchedule);

    agent_.scheduleAll();
    Messages sent;
    for (const auto& message : JavaTestControl::received(kSchedule)) {
        // A null message would stay in the list as the word null and fail the comparison below,
        // instead of throwing here.
        sent.push_back(message.value_or("null"));
    }
    ASSERT_EQ(sent.size(), 8u) << "random, daily gift, five come-back, upgrade";
    EXPECT_EQ(JavaTestControl::pendingNotifications(), sent);
    // Thai letters begin with these two bytes in UTF-8; a text written with escapes would not
    // contain them.
    EXPECT_NE(sent[0].find("\xE0\xB8"), std::string::npos) << sent[0];

    agent_.unscheduleAll();
    EXPECT_TRUE(JavaTestControl::pendingNotifications().empty());
}

TEST_F(NotificationJvmTest, RemindersShowWhenTheClockPassesTheirDelayAndRepeatByTheirInterval) {
    agent_.schedule("Claim your free reward!", 3600, 0, 3);
    // With three arguments the last is the tag and the reminder repeats by its delay. The call
    // above has four, with the interval third, and its 0 means once.
    agent_.schedule("Battle is calling!", 86400, 4);
    JavaTestControl::advanceNotificationClock(3600 - kMargin);
    EXPECT_TRUE(shown().empty());

    // 3500 and 100 seconds make 3600, just enough for tag 3. The check before it stops 100 seconds
    // short because real time passes too.
    JavaTestControl::advanceNotificationClock(kMargin);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0]["tag"], 3);
    EXPECT_EQ(shown()[0]["title"], "Zorvane: Iron Dawn");
    EXPECT_EQ(shown()[0]["body"], "Claim your free reward!");
    EXPECT_EQ(pendingTags(), std::vector<std::int32_t>{4}) << "an interval of 0 shows once";

    // This brings the total to 86400, where tag 4 shows for the first time; the next day's step
    // shows it again. With tag 3 that makes three.
    JavaTestControl::advanceNotificationClock(86400 - 3600);
    JavaTestControl::advanceNotificationClock(86400);
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[1]["tag"], 4);
    EXPECT_EQ(shown()[2]["tag"], 4);
    // The clock also runs between the two steps, so the gap may be a little more than a day.
    EXPECT_GE(shown()[2]["time"].get<std::int64_t>() - shown()[1]["time"].get<std::int64_t>(), 86400);

    agent_.clearAll();
    EXPECT_TRUE(shown().empty());
    // A repeating reminder stays pending after it has shown, so tag 4 is still there.
    EXPECT_EQ(pendingTags(), std::vector<std::int32_t>{4}) << "clearing the shown ones leaves the pending";
}

TEST_F(NotificationJvmTest, ALaterReminderOfTheSameTagReplacesTheEarlierOne) {
    agent_.schedule("first", 600, 0, 7);
    agent_.schedule("other", 600, 0, 8);
    agent_.schedule("second", 60, 0, 7);
    // The replacement joins at the end, so 8 now comes before 7, and the first reminder of tag 7
    // is gone.
    EXPECT_EQ(pendingTags(), (std::vector<std::int32_t>{8, 7}));
    // 160 seconds are past the new delay of 60 and well short of 600, so only the second text can
    // show.
    JavaTestControl::advanceNotificationClock(60 + kMargin);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0]["body"], "second");
}

TEST_F(NotificationJvmTest, AMalformedMessageSchedulesNothing) {
    auto& bridge = qv::core::MessageBridge::getInstance();
    // Sent straight over the bridge, because the agent's own calls would not produce these forms.
    // 4294967296 is one more than 32 bits can hold and would become tag 0 if it were cut down. The
    // last message is a valid object followed by extra text.
    const char* const messages[] = {
        "",
        "not json",
        "[1,2]",
        R"({"body":"b","delay":1,"interval":0,"tag":1})",
        R"({"body":"b","delay":"1","interval":0,"tag":1,"title":"t"})",
        R"({"body":"b","delay":1.5,"interval":0,"tag":1,"title":"t"})",
        R"({"body":"b","delay":-1,"interval":0,"tag":1,"title":"t"})",
        R"({"body":"b","delay":1,"interval":0,"tag":4294967296,"title":"t"})",
        R"({"body":7,"delay":1,"interval":0,"tag":1,"title":"t"})",
        R"({"body":"b","delay":1,"interval":0,"tag":1,"title":"t"} extra)",
    };
    for (const char* message : messages) {
        EXPECT_EQ(bridge.call(kSchedule, message), "") << message;
    }
    EXPECT_TRUE(JavaTestControl::pendingNotifications().empty());

    // A pending reminder is needed here, so that a bad unschedule message that removed something
    // would be noticed. The tag written as the string "5" must not match it.
    agent_.schedule("kept", 60, 5);
    for (const char* message : {"", "{}", R"({"tag":"5"})"}) {
        EXPECT_EQ(bridge.call("__notification_unschedule", message), "") << message;
    }
    EXPECT_EQ(pendingTags(), std::vector<std::int32_t>{5});
    // The answer is empty for accepted and refused messages alike, so only the pending list tells
    // them apart.
    EXPECT_EQ(bridge.call("__notification_unschedule_all", ""), "");
    EXPECT_TRUE(JavaTestControl::pendingNotifications().empty());
}

}  // namespace
}  // namespace fortara_test
