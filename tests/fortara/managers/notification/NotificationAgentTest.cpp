// The reminder set over a seam Java side, with the game's string tables, an in-memory
// configuration, the online data store's daily-gift state, and the game's wallet over the saved
// owned-tank table of a first launch.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "constants/Notifications.h"
#include "engine/base/Random.h"
#include "fortara/frame/FrameFixture.h"
#include "iap/IAPManager.h"
#include "managers/NotificationAgent.h"
#include "online/DataManager.h"
#include "qv/core/PlatformBridge.h"
#include "services/NullConfig.h"
#include "services/ServiceLocator.h"

namespace fortara_test {
namespace {

using fortara::NotificationAgent;
using nlohmann::json;
using Messages = std::vector<std::string>;

constexpr const char* kSchedule = "__notification_schedule";
constexpr const char* kUnschedule = "__notification_unschedule";
constexpr const char* kClearAll = "__notification_clear_all";
constexpr const char* kIntervalKey = "notification_interval";
constexpr const char* kDollar = "dollar_currency_item_id_key";
// Any server time well after the epoch.
constexpr std::int64_t kServerNow = 1'700'000'000;

// Counts log entries, not occurrences: an entry that holds the part twice still counts once.
std::size_t linesContaining(const std::vector<android::LogEntry>& entries, const std::string& part) {
    std::size_t count = 0;
    for (const auto& entry : entries) {
        count += entry.text.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The tests steer scheduleAll through the configuration, the gift state, the wallet and the
// language, and judge it by the messages that reach javaSide(). before_ holds a mark for each tag,
// and sent() returns only what came after it; a test moves the mark to look at one round alone.
class NotificationAgentTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gameSwitcher();
        auto config = std::make_unique<fortara::NullConfig>();
        // The plain pointer is taken before the move hands the object to the locator. Tests use it
        // to change settings, and it must not be used once TearDown has deregistered the
        // configuration.
        config_ = config.get();
        fortara::ServiceLocator::registerConfig(std::move(config));
        fortara::DataManager& store = fortara::DataManager::getInstance();
        // The store is shared by the whole process, so a gift state left by an earlier test is
        // wiped here. Without it the daily-gift reminder stays out of the set.
        store.hasDailyGiftInfo = false;
        store.lastGiftTime = 0;
        fortara::IAPManager::getInstance().initialize();
        setDollars(0);
        // The marks are set before initialize, so a message sent by initialize itself would show
        // up in sent().
        for (const char* tag : {kSchedule, kUnschedule, kClearAll}) {
            before_[tag] = javaSide().sent(tag).size();
        }
        agent_.initialize();
    }
    void TearDown() override {
        fortara::ServiceLocator::deregisterConfig();
        FrameTest::TearDown();
    }

    static void setDollars(std::int32_t dollars) {
        auto& wallet = fortara::IAPManager::getInstance();
        // Emptying the balance first makes the result the given amount and not a sum: going from
        // 800 to 799 works the same way as going up.
        wallet.takeItemBalance(kDollar, wallet.getItemBalance(kDollar));
        wallet.giveItemBalance(kDollar, dollars);
    }
    static void giftState(bool received, std::int64_t secondsSinceLastGift) {
        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.hasDailyGiftInfo = received;
        store.setServerTime(kServerNow);
        // An age of 86400 puts the last gift at 1699913600. A negative age puts it in the server's
        // future: -5 gives 1700000005.
        store.lastGiftTime = kServerNow - secondsSinceLastGift;
    }

    // What the Java side received under the tag since the test began.
    Messages sent(const char* tag) const {
        const Messages all = javaSide().sent(tag);
        // at() throws for a tag without a mark, so only the three tags marked in SetUp can be
        // asked for here.
        return Messages(all.begin() + static_cast<std::ptrdiff_t>(before_.at(tag)), all.end());
    }
    std::vector<json> scheduled() const {
        std::vector<json> result;
        for (const std::string& message : sent(kSchedule)) {
            result.push_back(json::parse(message));
        }
        return result;
    }
    std::vector<std::int32_t> scheduledTags() const {
        std::vector<std::int32_t> tags;
        for (const json& reminder : scheduled()) {
            tags.push_back(reminder["tag"].get<std::int32_t>());
        }
        return tags;
    }
    // Adds up all three tags, so zero means that the agent sent nothing under any of them.
    std::size_t sentCount() const { return sent(kSchedule).size() + sent(kUnschedule).size() + sent(kClearAll).size(); }

    fortara::NullConfig* config_ = nullptr;
    std::map<std::string, std::size_t> before_;
    NotificationAgent agent_;
};

TEST_F(NotificationAgentTest, TheRandomReminderRepeatsEveryConfiguredNumberOfDays) {
    agent_.scheduleAll();  // the configuration's own default
    ASSERT_FALSE(scheduled().empty());
    // The default is two days, 2 * 86400 = 172800 seconds, used both as the first delay and as the
    // repeat. The random reminder is always the first of the set, hence index 0.
    EXPECT_EQ(scheduled()[0]["delay"], 172800);
    EXPECT_EQ(scheduled()[0]["interval"], 172800);

    // Values that cannot be used fall back to two days with one warning. 24855 days are 2147472000
    // seconds, just under the 32-bit limit of 2147483647, while 24856 days are 2147558400. The
    // last row would overflow even 64 bits if it were multiplied before being checked.
    const struct {
        std::int64_t days;
        std::int32_t delay;
        std::size_t warnings;
    } cases[] = {
        {1, 86400, 0},
        {2, 172800, 0},
        {24855, 24855 * 86400, 0},
        {0, 172800, 1},
        {-1, 172800, 1},
        {24856, 172800, 1},  // 24856 days overflow the wire's 32-bit seconds
        {std::numeric_limits<std::int64_t>::max(), 172800, 1},
    };
    for (const auto& c : cases) {
        config_->setDefaultLong(kIntervalKey, c.days);
        // Without moving the mark, index 0 would still be the reminder of the very first call.
        before_[kSchedule] = javaSide().sent(kSchedule).size();
        android::ScopedLogCapture log(false);
        agent_.scheduleAll();
        ASSERT_FALSE(scheduled().empty()) << c.days;
        EXPECT_EQ(scheduled()[0]["delay"], c.delay) << c.days;
        EXPECT_EQ(scheduled()[0]["interval"], c.delay) << c.days;
        EXPECT_EQ(log.entries(ANDROID_LOG_WARN).size(), c.warnings) << c.days;
    }
}

TEST_F(NotificationAgentTest, TheRandomReminderSaysTheTextOfItsTag) {
    std::set<std::int32_t> tagsSeen;
    // Each seed fixes its draw, so the test is repeatable, and the twelve seeds together must
    // reach all three tags.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        engine::seedRandom(seed);
        before_[kSchedule] = javaSide().sent(kSchedule).size();
        agent_.scheduleAll();
        const json first = scheduled().at(0);
        const auto tag = first["tag"].get<std::int32_t>();
        // Fatal checks, because the tag is used as an array index just below and a negative one
        // would become a huge index.
        ASSERT_GE(tag, 0);
        ASSERT_LE(tag, 2);
        const std::string key(fortara::NotificationTextKeys[static_cast<std::size_t>(tag)]);
        EXPECT_EQ(first["body"], fortara::LanguageSwitcher::getInstance().getText(key)) << seed;
        // A missing text reads the same on both sides of the comparison above, so that one alone
        // would pass.
        EXPECT_NE(first["body"], "{null}") << key << " is missing from the English table";
        tagsSeen.insert(tag);
    }
    EXPECT_EQ(tagsSeen, (std::set<std::int32_t>{0, 1, 2}));
}

TEST_F(NotificationAgentTest, TheRandomReminderFollowsTheCurrentLanguage) {
    auto& switcher = fortara::LanguageSwitcher::getInstance();
    switcher.changeLanguage(fortara::LanguageSwitcher::Russian);
    agent_.scheduleAll();
    const json first = scheduled().at(0);
    const std::string key(fortara::NotificationTextKeys[first["tag"].get<std::size_t>()]);
    const std::string body = first["body"];
    // getText answers for the current language, so the test switches to English to show that the
    // body is not the English text, then back to Russian to show that it is the Russian one.
    switcher.changeLanguage(fortara::LanguageSwitcher::English);
    EXPECT_NE(body, switcher.getText(key));
    switcher.changeLanguage(fortara::LanguageSwitcher::Russian);
    EXPECT_EQ(body, switcher.getText(key));
    // Looks at the raw message, since parsing would hide escapes. The body key comes first because
    // the keys are sorted, and \xD0 is the first byte of many Cyrillic letters in UTF-8.
    EXPECT_EQ(sent(kSchedule)[0].find("{\"body\":\"\xD0"), 0u) << "Cyrillic, written as UTF-8";
}

TEST_F(NotificationAgentTest, TheDailyGiftReminderComesADayAfterTheLastGift) {
    // The limit is inclusive: 86400 seconds count as a day and 86399 do not. The last row has a
    // gift old enough, but without a received state that age does not count.
    const struct {
        const char* name;
        bool received;
        std::int64_t sinceLastGift;
        bool expected;
    } cases[] = {
        {"a second short of a day", true, 86399, false},
        {"a day", true, 86400, true},
        {"a year", true, 365 * 86400, true},
        {"a last gift after the server's now", true, -5, false},
        {"no daily-gift state in this run", false, 365 * 86400, false},
    };
    for (const auto& c : cases) {
        giftState(c.received, c.sinceLastGift);
        before_[kSchedule] = javaSide().sent(kSchedule).size();
        agent_.scheduleAll();
        const std::vector<json> reminders = scheduled();
        // When no gift reminder is sent, index 1 holds the first come-back reminder, tag 4, so
        // there are two entries in either case.
        ASSERT_GE(reminders.size(), 2u) << c.name;
        const bool sent = reminders[1]["tag"] == 3;
        EXPECT_EQ(sent, c.expected) << c.name;
        if (sent) {
            // An interval of 0 makes it a single reminder, unlike the random and come-back ones.
            // Comparing parsed values leaves key order out of it.
            EXPECT_EQ(reminders[1], json::parse(R"({"body":"Claim your free reward!","delay":3600,"interval":0,)"
                                                R"("tag":3,"title":"Zorvane: Iron Dawn"})"));
        }
    }
}

TEST_F(NotificationAgentTest, TheUpgradeReminderNeedsAnAffordableUpgrade) {
    // A first launch: tank 0's hit points rise from level 1 for 800 dollars, nothing is cheaper.
    setDollars(799);
    agent_.scheduleAll();
    // One random and five come-back reminders. SetUp left no gift state, so tag 3 is absent, and
    // 799 dollars are one short, so tag 9 is too.
    EXPECT_EQ(scheduledTags().size(), 6u) << "the random reminder and the five come-back ones";
    EXPECT_EQ(scheduledTags().back(), 8);

    setDollars(800);
    before_[kSchedule] = javaSide().sent(kSchedule).size();
    agent_.scheduleAll();
    ASSERT_EQ(scheduled().size(), 7u);
    // Compared as text, which also fixes the layout on the wire: no spaces and sorted keys. The
    // reminder is the last of the set.
    EXPECT_EQ(sent(kSchedule).back(),
              R"({"body":"Upgrade available!","delay":7200,"interval":0,"tag":9,"title":"Zorvane: Iron Dawn"})");
}

TEST_F(NotificationAgentTest, TheWholeSetGoesInItsOrder) {
    // Both conditions sit exactly on their limits, so the set is complete: one random, one gift,
    // five come-back and one upgrade make eight.
    giftState(true, 86400);
    setDollars(800);
    agent_.scheduleAll();
    const std::vector<std::int32_t> tags = scheduledTags();
    ASSERT_EQ(tags.size(), 8u);
    // The first tag depends on the random draw, so only its upper limit is checked; the other
    // seven are fixed.
    EXPECT_LE(tags[0], 2);
    EXPECT_EQ(std::vector<std::int32_t>(tags.begin() + 1, tags.end()),
              (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8, 9}));
    const Messages messages = sent(kSchedule);
    const Messages comeback = {
        R"({"body":"Battle is calling!","delay":86400,"interval":86400,"tag":4,"title":"Zorvane: Iron Dawn"})",
        R"({"body":"Time to blast some tanks!","delay":259200,"interval":259200,"tag":5,"title":"Zorvane: Iron Dawn"})",
        R"({"body":"Time to return to combat!","delay":604800,"interval":604800,"tag":6,"title":"Zorvane: Iron Dawn"})",
        R"({"body":"The tanks miss you!","delay":1209600,"interval":1209600,"tag":7,"title":"Zorvane: Iron Dawn"})",
        R"({"body":"Tank battles await!","delay":2592000,"interval":2592000,"tag":8,"title":"Zorvane: Iron Dawn"})",
    };
    // Positions 2 to 6, after the random and the gift reminder. The delays are 1, 3, 7, 14 and 30
    // days in seconds, and each reminder repeats by its own delay.
    EXPECT_EQ(Messages(messages.begin() + 2, messages.begin() + 7), comeback);
}

TEST_F(NotificationAgentTest, UnscheduleAllNamesEveryIdInOrderAndClearAllSendsOneMessage) {
    agent_.unscheduleAll();
    agent_.clearAll();
    Messages expected;
    // Eleven messages, one for each id, sent although this test scheduled nothing: the agent does
    // not look at what is pending.
    for (int tag = 0; tag <= 10; ++tag) {
        expected.push_back("{\"tag\":" + std::to_string(tag) + "}");
    }
    EXPECT_EQ(sent(kUnschedule), expected);
    // One message with an empty text, which is not the same as no message.
    EXPECT_EQ(sent(kClearAll), Messages{""});
    EXPECT_TRUE(javaSide().sent("__notification_unschedule_all").empty());
}

TEST_F(NotificationAgentTest, BeforeInitializeNothingIsSentAndScheduleAllReportsFirst) {
    NotificationAgent fresh;
    // Everything is made due, so an agent that went ahead anyway would have a full set to send.
    giftState(true, 86400);
    setDollars(800);
    android::ScopedLogCapture log(false);
    fresh.schedule("text", 60, 1);
    fresh.schedule("text", 60, 0, 1);
    fresh.unscheduleAll();
    fresh.clearAll();
    // Checked before scheduleAll runs, to show that the four calls above do nothing without a word
    // and that the report comes from scheduleAll alone.
    EXPECT_TRUE(log.entries().empty());
    fresh.scheduleAll();
    EXPECT_EQ(sentCount(), 0u);
    const auto entries = log.entries();
    ASSERT_FALSE(entries.empty());
    // The assertion must come before any other line. Further lines may follow, but no second
    // assertion.
    EXPECT_EQ(entries[0].priority, ANDROID_LOG_ERROR);
    EXPECT_NE(entries[0].text.find("assertion failed"), std::string::npos) << entries[0].text;
    EXPECT_EQ(linesContaining(entries, "assertion failed"), 1u);
}

TEST_F(NotificationAgentTest, ASecondInitializeReportsAndKeepsTheFirstPlugIn) {
    {
        qv_test::FakePlatformBridge later;  // the platform bridge while it lives
        android::ScopedLogCapture log(false);
        agent_.initialize();
        EXPECT_EQ(linesContaining(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 1u);
        // If the second initialize had taken the newer bridge, this message would land in later.
        // It must reach javaSide(), which is checked after the block.
        agent_.clearAll();
        EXPECT_TRUE(later.sent(kClearAll).empty());
    }
    // Makes the fixture's side the platform bridge again once later is gone, so that the tear-down
    // does not meet a destroyed object.
    qv::core::setPlatformBridge(&javaSide());
    EXPECT_EQ(sent(kClearAll), Messages{""});
    EXPECT_TRUE(agent_.isInitialized());
}

TEST_F(NotificationAgentTest, AReminderThatCannotBeWrittenIsRefusedAndTheOthersGo) {
    // The string tables are assets: one that is not valid UTF-8 must not stop the set.
    const qv::language::Language broken("xx");
    engine::ValueMap table;
    // Every reminder text in the table gets a three-byte sequence without its last byte, so
    // whichever of tags 0 to 2 is drawn, its message cannot be written.
    for (const auto key : fortara::NotificationTextKeys) {
        table[std::string(key)] = engine::Value("cut \xE5\x9D");
    }
    auto& switcher = gameSwitcher();
    switcher.loadLanguage(broken, table);
    switcher.changeLanguage(broken);
    std::size_t errorLines = 0;
    {
        android::ScopedLogCapture log(false);
        EXPECT_NO_THROW(agent_.scheduleAll());
        errorLines = log.entries(ANDROID_LOG_ERROR, "qvkit").size();
    }
    // The switcher outlives the test, so the broken language is left before the checks.
    switcher.changeLanguage(fortara::LanguageSwitcher::English);
    // Only the random reminder is refused, with one error line. Tags 3 and 9 are absent for
    // another reason: there is no gift state and there are no dollars.
    EXPECT_EQ(scheduledTags(), (std::vector<std::int32_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(errorLines, 1u);
}

}  // namespace
}  // namespace fortara_test
