// The shared helpers of Utils: time, date and amount texts, frame lists, ids, the random
// player index and the social links.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FrameFixture.h"
#include "Utils.h"
#include "engine/base/Random.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/engine/EngineFixture.h"

namespace fortara_test {
namespace {

using fortara::Utils;

class UtilsTest : public engine::testing::EngineTest {};

TEST_F(UtilsTest, TimeStrings) {
    struct Case {
        int seconds;
        const char* text;
    };
    // The hour part appears only from 3600 seconds on, and hours are not wrapped into days: 86400
    // reads 24:00:00. 3661 is one hour, one minute and one second.
    const Case cases[] = {
        {0, "00:00"},       {59, "00:59"},       {3599, "59:59"},     {3600, "01:00:00"},
        {3661, "01:01:01"}, {86399, "23:59:59"}, {86400, "24:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::createTimeString(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(UtilsTest, ShortAmountTexts) {
    struct Case {
        int number;
        bool decimal;
        const char* text;
    };
    // The sign is dropped. Without a decimal the value is rounded, so 1500 gives 2K; with one, a
    // zero decimal is left out, so 2000 gives 2K. The unit is picked before rounding, which is why
    // 999'999'999 reads 1000M and not 1B. INT_MIN is included because its magnitude does not fit
    // in an int.
    const Case cases[] = {
        {0, false, "0"},
        {999, false, "999"},
        {-999, true, "999"},
        {1000, true, "1K"},
        {1500, false, "2K"},
        {1500, true, "1.5K"},
        {-2500, true, "2.5K"},
        {2000, true, "2K"},
        {1'000'000, false, "1M"},
        {1'500'000, true, "1.5M"},
        {999'999'999, false, "1000M"},
        {1'000'000'000, false, "1B"},
        {INT_MAX, true, "2.1B"},
        {INT_MIN, true, "2.1B"},
        {INT_MIN, false, "2B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::convertNumberToText(c.number, c.decimal), c.text) << c.number << " " << c.decimal;
    }
}

TEST_F(UtilsTest, TickCountAndDateFollowTheManualClock) {
    // 2023-11-14 22:13:20 UTC.
    clock_.setWallClockMicros(1'700'000'000'123'456);
    // The tick count is the wall clock in whole milliseconds: the last 456 microseconds are cut
    // off.
    EXPECT_EQ(Utils::getTickCount(), 1'700'000'000'123u);

    struct Case {
        int zoneOffsetSeconds;
        int days;
        const char* date;
    };
    // At 22:13:20 UTC an offset of two hours gives 00:13:20 on the 15th, and minus 23 hours gives
    // 23:13:20 on the 13th. Thirty times 365 days ends on 6 November, eight days short of the
    // 14th, because eight leap days lie between. The last row lands before 1970, where the time
    // since the epoch is negative.
    const Case cases[] = {
        {0, 0, "14/11/2023"},          {2 * 3600, 0, "15/11/2023"},  // already tomorrow east of Greenwich
        {-23 * 3600, 0, "13/11/2023"}, {0, 17, "01/12/2023"},       {0, -14, "31/10/2023"},
        {0, 48, "01/01/2024"},         {0, 365 * 30, "06/11/2053"},  // past the 24 days 32-bit milliseconds
                                                                     // allow
        {0, -20000, "10/02/1969"},
    };
    for (const Case& c : cases) {
        clock_.setZoneOffsetSeconds(c.zoneOffsetSeconds);
        EXPECT_EQ(Utils::getCurrentDateInString(c.days), c.date) << c.zoneOffsetSeconds << " " << c.days;
    }
}

TEST_F(UtilsTest, FramesArraysInBothOrders) {
    std::vector<engine::SpriteFrame*> made;
    for (int i = 0; i < 6; ++i) {
        // The frame made in round i has i in its name, so made[i] is the frame the pattern yields
        // for that number.
        made.push_back(cacheFrame("utils-test-" + std::to_string(i) + ".png"));
    }
    // The arguments are a count and a first number: 3 frames from 2 are 2, 3 and 4. The reversed
    // form below returns the same frames from 4 down to 2, not three frames counted down from 2.
    EXPECT_EQ(Utils::createFramesArray("utils-test-%d.png", 3, 2, false),
              (std::vector<engine::SpriteFrame*>{made[2], made[3], made[4]}));
    EXPECT_EQ(Utils::createFramesArray("utils-test-%d.png", 3, 2, true),
              (std::vector<engine::SpriteFrame*>{made[4], made[3], made[2]}));
    EXPECT_TRUE(Utils::createFramesArray("utils-test-%d.png", 0, 2, false).empty());
    EXPECT_TRUE(Utils::createFramesArray("utils-test-%d.png", -3, 2, true).empty());
    // The frame cache is reached through a shared instance, so the frames made here are taken out
    // again before other tests use it.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

TEST_F(UtilsTest, RandomPlayerIndex) {
    android::ScopedLogCapture capture(false);
    engine::seedRandom(42);
    // This is a copy of the generator's state, not a reference, so comparing it later shows
    // whether a number was drawn in between.
    const auto before = engine::randomEngine();
    EXPECT_EQ(Utils::randomIndexPlayer(1), 0);
    EXPECT_EQ(Utils::randomIndexPlayer(0), 0);
    EXPECT_EQ(Utils::randomIndexPlayer(-3), 0);
    EXPECT_TRUE(engine::randomEngine() == before) << "no draw for one player or a bad count";
    int assertions = 0;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        assertions += entry.text.rfind("assertion failed", 0) == 0 ? 1 : 0;
    }
    // The counts 0 and -3 each log one assertion and still return 0. A count of 1 is valid and
    // logs none, hence two.
    EXPECT_EQ(assertions, 2);

    std::set<int> seen;
    // Two hundred draws over three values make a missing index very unlikely, and the seed above
    // makes the draws repeatable.
    for (int i = 0; i < 200; ++i) {
        const int index = Utils::randomIndexPlayer(3);
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 2);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(engine::randomEngine() == before);
}

TEST(UtilsIdsTest, IdsFromEightThreadsAreAllDistinct) {
    constexpr int kThreads = 8;
    constexpr int kEach = 5000;
    // The outer vector gets its full size before a thread starts and each thread appends only to
    // its own inner list, so the lists need no lock. Only generateID is shared.
    std::vector<std::vector<std::uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i) {
                ids[t].push_back(Utils::generateID());
            }
        });
    }
    for (auto& thread : threads) {
        // Every thread has to finish before the lists are read below.
        thread.join();
    }
    std::set<std::uint32_t> all;
    for (const auto& list : ids) {
        all.insert(list.begin(), list.end());
    }
    // A set drops duplicates, so the full 40000 entries remain only if no id was given out twice.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_GT(*all.begin(), Utils::kFirstIdBase);
}

class SocialLinksTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The launcher stands in for the system's: it records the last argument, which is the
        // link, and lets accepts_ decide whether the launch counts as successful.
        engine::UrlOpener::setLauncherForTesting([this](const std::vector<std::string>& argv) {
            opened_.push_back(argv.back());
            return accepts_(argv.back());
        });
    }
    void TearDown() override {
        // The launcher holds a pointer to this fixture, so it has to be removed before the fixture
        // is destroyed.
        engine::UrlOpener::setLauncherForTesting(nullptr);
        EngineTest::TearDown();
    }

    TestApplication application_;
    std::vector<std::string> opened_;
    // Accepts every link by default. A test may replace it midway, because the launcher looks it
    // up on each call.
    std::function<bool(const std::string&)> accepts_ = [](const std::string&) { return true; };
};

TEST_F(SocialLinksTest, TheAppLinkFirstThenTheWebPageWhenRefused) {
    EXPECT_TRUE(Utils::openFacebookPage("1234"));
    EXPECT_EQ(opened_, (std::vector<std::string>{"fb://page/1234"}));

    opened_.clear();
    // Refuses only links that start with fb:, so the web page is the first one accepted.
    accepts_ = [](const std::string& link) { return link.rfind("fb:", 0) != 0; };
    EXPECT_TRUE(Utils::openFacebookPage("1234"));
    EXPECT_EQ(opened_, (std::vector<std::string>{"fb://page/1234", "https://www.facebook.com/1234"}));

    opened_.clear();
    accepts_ = [](const std::string&) { return false; };
    // With both links refused the result is false, yet both were tried, the app link first.
    EXPECT_FALSE(Utils::openTwitterPage("77"));
    EXPECT_EQ(opened_, (std::vector<std::string>{"twitter://user?id=77", "https://twitter.com/77"}));
}

TEST_F(SocialLinksTest, ALinkTheOpenerRefusesIsNotHandedOn) {
    android::ScopedLogCapture capture(false);
    EXPECT_FALSE(Utils::openFacebookPage("12 34"));  // a blank in either form
    // An empty list shows that neither the app link nor the web page reached the launcher,
    // although it would have accepted them.
    EXPECT_TRUE(opened_.empty());
    // There is no app link here: the web page is the first and only link tried.
    EXPECT_TRUE(Utils::openGooglePlusPage("99"));
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://plus.google.com/99"}));
}

}  // namespace
}  // namespace fortara_test
