// The Firebase back-end over the analytics stand-in. The app glue takes the thread's JNI
// environment and the activity the Java part handed over at load, hence the real JVM; the
// crash log and the edition question go to a seam Java side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "firebase/testing/AnalyticsControl.h"
#include "firebase/testing/TestControl.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/CrashlyticsAgent.h"
#include "qv/firebase/analytics/Bridge.h"
#include "services/FirebaseAnalytics.h"

namespace {

namespace testing = firebase::testing;
using fortara::Bundle;
using fortara::FirebaseAnalytics;
using Key = fortara::config::analytics::defaultvalue::KEYS;
using Texts = std::vector<std::string>;

// A crash-log line and how many stand-in calls had been made when it was written.
struct CrashLine {
    std::string line;
    // Zero proves that the line was written before any recorded Firebase call; a mere look at the
    // two logs could not show their relative order.
    std::size_t firebaseCallsBefore;
};

// "name=text" or "name=double:<value>".
std::string describe(const testing::AnalyticsParameter& parameter) {
    // The "double:" mark keeps a numeric parameter apart from a text that looks like one: a
    // bundle's value gives "value=double:0.000000", a generic event's gives "value=1.000000".
    return parameter.name + "=" +
           (parameter.kind == testing::AnalyticsParameter::Kind::Text
                ? parameter.text
                : "double:" + std::to_string(parameter.number));
}

// Keeps the order in which the parameters were logged, so a caller that does not care about order
// has to sort the result.
Texts describeAll(const testing::AnalyticsCall& call) {
    Texts described;
    for (const auto& parameter : call.parameters) {
        described.push_back(describe(parameter));
    }
    return described;
}

// The stand-in calls' names, without the app's creation (made once per process).
Texts sdkCalls() {
    // Each entry is the call's name followed by its arguments, separated by blanks, as in
    // "analytics::SetSessionTimeoutDuration 5000".
    Texts names;
    for (const auto& call : testing::calls()) {
        if (call.name != "App::Create") {
            std::string text = call.name;
            for (const auto& arg : call.args) {
                text += " " + arg;
            }
            names.push_back(text);
        }
    }
    return names;
}

// Shares one fake platform bridge across the suite, while each test gets its own events folder, an
// emptied call record and an emptied crash log.
class FirebaseAnalyticsJvmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Kept to the end of the process: the crash-log agent holds it from initialize on.
        static auto* platform = new qv_test::FakePlatformBridge;
        platform_ = platform;
        // The agent is a singleton, so another suite in the same process may have initialised it
        // already.
        if (!fortara::CrashlyticsAgent::getInstance().isInitialized()) {
            fortara::CrashlyticsAgent::getInstance().initialize();
        }
        platform_->answer("FirebaseCrashlytics_log", [](const std::string& line) {
            crashLines().push_back(CrashLine{line, testing::calls().size()});
            return std::string();
        });
    }

    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/firebase_analytics_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        // Set before the test body creates a back-end, and pointing into the test's own folder so
        // that no events are shared between tests.
        setenv("FORTARA_ANALYTICS_EVENTS", (folder_ + "/events.jsonl").c_str(), 1);
        // Put back for each test, because the start-up test leaves the answer at "true".
        platform_->answer("Utils_isInstantApp", "false");
        testing::reset();
        crashLines().clear();
    }
    void TearDown() override {
        testing::reset();
        // The file has to go first: rmdir removes only an empty directory.
        std::remove((folder_ + "/events.jsonl").c_str());
        rmdir(folder_.c_str());
        unsetenv("FORTARA_ANALYTICS_EVENTS");
    }

    // A function-local static, because the crash-log handler outlives each single test and needs a
    // list that does too.
    static std::vector<CrashLine>& crashLines() {
        static std::vector<CrashLine> lines;
        return lines;
    }

    // The analytics calls since the count given.
    static std::vector<testing::AnalyticsCall> callsSince(std::size_t count) {
        // The count is capped at the list's size, so a reset between the two moments gives an
        // empty result instead of an iterator past the end.
        auto calls = testing::analyticsCalls();
        calls.erase(calls.begin(),
                    calls.begin() + static_cast<std::ptrdiff_t>(std::min(count, calls.size())));
        return calls;
    }

    static qv_test::FakePlatformBridge* platform_;
    std::string folder_;
};

qv_test::FakePlatformBridge* FirebaseAnalyticsJvmTest::platform_ = nullptr;

// Both editions must make the same six start-up calls; only the breadcrumb depends on the
// instant-app answer.
TEST_F(FirebaseAnalyticsJvmTest, StartUpWritesTheBreadcrumbFirstThenStartsAnalyticsTwice) {
    // Compared in order. The timeout of 5000 must come after the bridge's 1800000, so that the
    // back-end's value is the one set last.
    const Texts kStartUp = {
        "App::GetInstance",
        "analytics::Initialize",
        "analytics::SetAnalyticsCollectionEnabled true",
        "analytics::SetSessionTimeoutDuration 1800000",  // the bridge's own start
        "analytics::SetAnalyticsCollectionEnabled true",
        "analytics::SetSessionTimeoutDuration 5000",  // the back-end's
    };
    const struct {
        const char* edition;
        const char* instantAppAnswer;
        bool breadcrumb;
    } kEditions[] = {{"full", "false", true}, {"instant app", "true", false}};
    for (const auto& e : kEditions) {
        // The two editions run inside one test, so SetUp does not clear the records between them.
        // The answer must also be in place before the constructor runs, since that is what writes
        // the breadcrumb.
        testing::reset();
        crashLines().clear();
        platform_->answer("Utils_isInstantApp", e.instantAppAnswer);
        {
            // Lives in its own block so that its destruction, and the terminate call that goes
            // with it, happen before the checks below.
            FirebaseAnalytics backEnd;
            EXPECT_EQ(sdkCalls(), kStartUp) << e.edition;
        }
        if (e.breadcrumb) {
            // Fatal on purpose: the next lines index the first entry.
            ASSERT_EQ(crashLines().size(), 1u) << e.edition;
            EXPECT_EQ(crashLines()[0].line, "fortara::FirebaseAnalytics::FirebaseAnalytics()");
            EXPECT_EQ(crashLines()[0].firebaseCallsBefore, 0u) << "the breadcrumb comes before any SDK call";
        } else {
            EXPECT_TRUE(crashLines().empty()) << e.edition;
        }
        EXPECT_EQ(sdkCalls().back(), "analytics::Terminate") << "the destruction stops analytics";
    }
}

// One back-end serves all rows, and every row must add exactly one analytics call.
TEST_F(FirebaseAnalyticsJvmTest, EachOperationBecomesItsFirebaseCall) {
    FirebaseAnalytics backEnd;
    // The event builder's open event at stage 3, made by hand in its order.
    const Bundle open = Bundle()
                            .setData(Key::Category, "scene_menu")
                            .setData(Key::Action, "track_open")
                            .setData(Key::Label, "dialog_exit")
                            .setData(Key::Level, "3");
    const struct {
        const char* name;
        // The lambdas capture the back-end and the open bundle by reference, so both are declared
        // before the table and outlive the loop.
        std::function<void()> make;
        const char* call;
        // For LogEvent this is the event name. A generic event joins category, action and label
        // with underscores, and an empty label still leaves its underscore: "shop_free_".
        Texts args;
        // The open bundle sets no value, yet a value of 0 is expected as its last parameter. The
        // generic event's value and the game's rank travel as text instead.
        Texts parameters;
        bool ordered;  // the bundle keeps its order; the others go through a hash map
    } kCases[] = {
        {"bundle",
         [&] { backEnd.trackEvent(open); },
         "LogEvent",
         {"track_open"},
         {"category=scene_menu", "action=track_open", "label=dialog_exit", "level=3",
          "value=double:0.000000"},
         true},
        {"generic",
         [&] { backEnd.trackEvent("shop", "free", "dong_bang", 1.0f); },
         "LogEvent",
         {"shop_free_dong_bang"},
         {"category=shop", "action=free", "label=dong_bang", "value=1.000000"},
         false},
        {"generic, a fraction",
         [&] { backEnd.trackEvent("shop", "free", "", 0.25f); },
         "LogEvent",
         {"shop_free_"},
         {"category=shop", "action=free", "label=", "value=0.250000"},
         false},
        {"conversion",
         [&] { backEnd.trackConversion("conversion_clicked_ad"); },
         "LogEvent",
         {"conversion_clicked_ad"},
         {},
         true},
        {"game start",
         [&] { backEnd.trackGameStart("campaign", "hard"); },
         "LogEvent",
         {"game_start"},
         {"type=campaign", "difficulty=hard"},
         false},
        {"game end, rank -1",
         [&] { backEnd.trackGameEnd("pvp", "easy", -1); },
         "LogEvent",
         {"game_end"},
         {"type=pvp", "difficulty=easy", "rank=-1"},
         false},
        {"screen",
         [&] { backEnd.trackScreen("scene_map"); },
         "LogEvent",
         {"screen"},
         {"name=scene_map"},
         true},
        {"user property",
         [&] { backEnd.setUserProperty("rank", "3"); },
         "SetUserProperty",
         {"rank", "3"},
         {},
         true},
    };
    for (const auto& c : kCases) {
        // Start-up and the earlier rows have already recorded calls, so only those after this
        // count belong to the row.
        const std::size_t before = testing::analyticsCalls().size();
        c.make();
        const auto calls = callsSince(before);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].call, c.call) << c.name;
        EXPECT_EQ(calls[0].args, c.args) << c.name;
        EXPECT_FALSE(calls[0].dropped) << c.name;
        Texts got = describeAll(calls[0]);
        Texts expected = c.parameters;
        // Both sides are sorted, because the order in which a hash map yields its pairs is not
        // fixed. Rows marked as ordered are compared as they came.
        if (!c.ordered) {
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(got, expected) << c.name;
    }
}

// The parameters point into the name and value lists: those must be complete before the first
// parameter is made, or the growth of the lists leaves the parameters pointing at freed texts.
TEST_F(FirebaseAnalyticsJvmTest, ABundleWhoseListsGrowManyTimesLogsEveryPair) {
    constexpr int kPairs = 300;  // the lists double in size some nine times on the way
    FirebaseAnalytics backEnd;
    Bundle bundle;
    Texts expected;
    // The value is set early here but expected last, after all the pairs: its place in the event
    // does not depend on when it was set.
    bundle.setData(Key::Action, "track_many").setValue(2.5);
    expected.push_back("action=track_many");
    // Starts at 1 because the action pair is already in the bundle, which makes 300 pairs in all,
    // plus the value.
    for (int i = 1; i < kPairs; ++i) {
        // Cycles through twenty keys, so keys repeat: 1, 21 and 41 all give the same one. Every
        // repeat is expected in the event, so a later pair must not replace an earlier one with
        // the same key.
        const auto key = static_cast<Key>(i % 20);
        const std::string text = "v" + std::to_string(i);  // short: held inside the text, moved by growth
        bundle.setData(key, text);
        expected.push_back(FirebaseAnalytics::getParamName(key) + "=" + text);
    }
    expected.push_back("value=double:2.500000");
    const std::size_t before = testing::analyticsCalls().size();
    backEnd.trackEvent(bundle);
    const auto calls = callsSince(before);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, Texts{"track_many"});
    EXPECT_EQ(describeAll(calls[0]), expected);

    // A second, smaller bundle refills the lists rather than adding to them.
    backEnd.trackEvent(Bundle().setData(Key::Action, "track_open"));
    // Exactly two parameters: anything left over from the 300 pairs before would show up here.
    EXPECT_EQ(describeAll(testing::analyticsCalls().back()),
              (Texts{"action=track_open", "value=double:0.000000"}));
}

TEST_F(FirebaseAnalyticsJvmTest, WithoutAFirebaseAppNothingReachesTheService) {
    // Must come before the back-end and the bridge are made, as both look for the app when they
    // start.
    testing::hideDefaultApp(true);
    {
        FirebaseAnalytics backEnd;
        qv::firebase::analytics::Bridge bridge;
        EXPECT_FALSE(bridge.initialize());
        backEnd.trackScreen("scene_menu");
        backEnd.trackEvent("shop", "free", "bat_tu", 1.0f);
        backEnd.trackEvent(Bundle().setData(Key::Action, "track_open"));
        backEnd.trackGameStart("campaign", "easy");
        backEnd.trackGameEnd("campaign", "easy", 1);
        backEnd.trackConversion("conversion_clicked_ad");
        backEnd.setUserProperty("rank", "3");
        bridge.analyticsCollectionEnabled(true);
        bridge.setSessionTimeoutDuration(5000);
        bridge.setUserId("player");
        bridge.setUserProperty("rank", "3");
        bridge.setCurrentScreeen("scene_menu", std::nullopt);
        bridge.logEvent("screen", {{"name", "scene_menu"}});
    }
    for (const std::string& call : sdkCalls()) {
        EXPECT_EQ(call, "App::GetInstance") << "only the question for the app, twice";
    }
    EXPECT_TRUE(testing::analyticsCalls().empty());
    // Undoes the setting for the tests that follow. The checks above are all non-fatal, so a
    // failing one does not skip this line.
    testing::hideDefaultApp(false);
}

// The bridge's own calls that the back-end does not use.
TEST_F(FirebaseAnalyticsJvmTest, TheBridgePassesUserIdAndScreenThroughOnceStarted) {
    // Used directly, without a back-end, so the calls recorded after the start are the bridge's
    // own.
    qv::firebase::analytics::Bridge bridge;
    ASSERT_TRUE(bridge.initialize());
    ASSERT_TRUE(bridge.initialize()) << "a second start answers true at once";
    // Counted after both starts: the second one must not initialise the SDK again.
    EXPECT_EQ(testing::callsNamed("analytics::Initialize").size(), 1u);
    const std::size_t before = testing::analyticsCalls().size();
    bridge.setUserId("player-7");
    bridge.setCurrentScreeen("scene_menu", std::nullopt);
    bridge.setCurrentScreeen("scene_map", std::string("MapScene"));
    const auto calls = callsSince(before);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, Texts{"player-7"});
    // A screen without a class is recorded with "null" as its second argument, so it still has
    // two.
    EXPECT_EQ(calls[1].args, (Texts{"scene_menu", "null"}));
    EXPECT_EQ(calls[2].args, (Texts{"scene_map", "MapScene"}));
}

}  // namespace
