// The analytics stand-in: its record, its events file and its calls at process exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "firebase/App.h"
#include "firebase/analytics/Analytics.h"
#include "firebase/testing/AnalyticsControl.h"
#include "firebase/testing/TestControl.h"

namespace {

namespace analytics = firebase::analytics;
namespace testing = firebase::testing;
using Json = nlohmann::json;

// The stand-in's app only checks that an environment and an activity were given; nothing here
// runs a JVM, so two placeholders stand for them.
const firebase::App& theApp() {
    static int placeholder = 0;
    firebase::App* app =
        firebase::App::Create(firebase::AppOptions{}, reinterpret_cast<JNIEnv*>(&placeholder),
                              reinterpret_cast<jobject>(&placeholder));
    return *app;
}

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

class AnalyticsStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/analytics_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/events.jsonl";
        setenv("FORTARA_ANALYTICS_EVENTS", path_.c_str(), 1);
        testing::reset();
    }
    void TearDown() override {
        testing::reset();
        unsetenv("FORTARA_ANALYTICS_EVENTS");
        std::remove(path_.c_str());
        rmdir(folder_.c_str());
    }

    std::string folder_;
    std::string path_;
};

// Each call is one line that parses, in the file before the call returns.
TEST_F(AnalyticsStandInTest, EveryCallIsOneLineInTheFileWhenItReturns) {
    const std::string bytes = "caf\xC3\xA9 \xFF";  // valid UTF-8, then a byte that is not
    const analytics::Parameter parameters[] = {{"category", "scene_menu"},
                                               {"label", bytes.c_str()},
                                               {"missing", static_cast<const char*>(nullptr)},
                                               {"value", 1.5}};
    // clang-format off
    const struct {
        const char* call;
        std::function<void()> make;
        Json members;  // the members after "call" and "time_ms"
    } kCalls[] = {
        {"LogEvent", [] { analytics::LogEvent("early"); },
         {{"name", "early"}, {"parameters", Json::array()}, {"dropped", true}, {"reason", "not started"}}},
        {"Initialize", [] { analytics::Initialize(theApp()); }, Json::object()},
        {"SetAnalyticsCollectionEnabled", [] { analytics::SetAnalyticsCollectionEnabled(true); },
         {{"enabled", true}}},
        {"SetSessionTimeoutDuration", [] { analytics::SetSessionTimeoutDuration(1800000); },
         {{"milliseconds", 1800000}}},
        {"SetUserId", [] { analytics::SetUserId(nullptr); }, {{"user_id", nullptr}}},
        {"SetUserProperty", [] { analytics::SetUserProperty("rank", "3"); }, {{"name", "rank"}, {"value", "3"}}},
        {"SetCurrentScreen", [] { analytics::SetCurrentScreen("scene_menu", nullptr); },
         {{"screen_name", "scene_menu"}, {"screen_class", nullptr}}},
        {"LogEvent", [&] { analytics::LogEvent("track_open", parameters, 4); },
         {{"name", "track_open"},
          {"parameters", {{{"name", "category"}, {"kind", "text"}, {"value", "scene_menu"}},
                          {{"name", "label"}, {"kind", "text"}, {"value", "caf\xC3\xA9 \xEF\xBF\xBD"}},
                          {{"name", "missing"}, {"kind", "text"}, {"value", nullptr}},
                          {{"name", "value"}, {"kind", "double"}, {"value", 1.5}}}},
          {"dropped", false}}},
        {"LogEvent", [] { analytics::LogEvent(nullptr); },
         {{"name", nullptr}, {"parameters", Json::array()}, {"dropped", true}, {"reason", "no name"}}},
        {"SetAnalyticsCollectionEnabled", [] { analytics::SetAnalyticsCollectionEnabled(false); },
         {{"enabled", false}}},
        {"LogEvent", [] { analytics::LogEvent("while_off"); },
         {{"name", "while_off"}, {"parameters", Json::array()}, {"dropped", true}, {"reason", "collection off"}}},
        {"Terminate", [] { analytics::Terminate(); }, Json::object()},
        {"SetAnalyticsCollectionEnabled", [] { analytics::SetAnalyticsCollectionEnabled(true); },
         {{"enabled", true}}},
        {"LogEvent", [] { analytics::LogEvent("after_terminate"); },
         {{"name", "after_terminate"}, {"parameters", Json::array()}, {"dropped", true}, {"reason", "not started"}}},
    };
    // clang-format on
    std::size_t made = 0;
    for (const auto& c : kCalls) {
        c.make();
        ++made;
        const auto lines = fileLines(path_);
        ASSERT_EQ(lines.size(), made) << "after " << c.call;
        const Json line = Json::parse(lines.back(), nullptr, false);
        ASSERT_FALSE(line.is_discarded()) << lines.back();
        EXPECT_EQ(line.begin().key(), "call") << lines.back();
        EXPECT_EQ(line["call"], c.call);
        EXPECT_TRUE(line["time_ms"].is_number_integer()) << lines.back();
        Json members = line;
        members.erase("call");
        members.erase("time_ms");
        EXPECT_EQ(members, c.members) << lines.back();
    }
    EXPECT_EQ(testing::analyticsEventsPath(), path_);
    EXPECT_EQ(testing::analyticsCalls().size(), made);
}

// The record keeps what the parameters pointed to at the call, not what they point to later.
TEST_F(AnalyticsStandInTest, TheRecordCopiesTheParametersInsideTheCall) {
    analytics::Initialize(theApp());
    std::string name = "level";
    std::string text = "12";
    const analytics::Parameter parameters[] = {{name.c_str(), text.c_str()}, {"value", 0.0}};
    analytics::LogEvent("track_open", parameters, 2);
    name = "changed";
    text = "99";

    const auto calls = testing::analyticsCalls();
    ASSERT_EQ(calls.size(), 2u);
    const auto& event = calls[1];
    EXPECT_EQ(event.call, "LogEvent");
    EXPECT_EQ(event.args, std::vector<std::string>{"track_open"});
    EXPECT_FALSE(event.dropped);
    ASSERT_EQ(event.parameters.size(), 2u);
    EXPECT_EQ(event.parameters[0].name, "level");
    EXPECT_EQ(event.parameters[0].kind, testing::AnalyticsParameter::Kind::Text);
    EXPECT_EQ(event.parameters[0].text, "12");
    EXPECT_EQ(event.parameters[1].kind, testing::AnalyticsParameter::Kind::Double);
    EXPECT_EQ(event.parameters[1].number, 0.0);
    // The calls also join the stand-in's one record of every call, in order.
    const auto all = testing::calls();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2].name, "analytics::Initialize");
    EXPECT_EQ(all.back().name, "analytics::LogEvent");
}

TEST_F(AnalyticsStandInTest, AFileThatCannotBeOpenedLeavesTheRecord) {
    setenv("FORTARA_ANALYTICS_EVENTS", (folder_ + "/no/such/folder/events.jsonl").c_str(), 1);
    testing::reset();
    analytics::Initialize(theApp());
    analytics::LogEvent("track_open");
    EXPECT_EQ(testing::analyticsCalls().size(), 2u);
}

// The game's fan-out is a static whose destructor terminates analytics at process exit. A
// static made before the service's first use is destroyed after any static of the service,
// so the service's state must outlive static destruction.
struct TerminatesAtExit {
    ~TerminatesAtExit() {
        analytics::LogEvent("app_exit");
        analytics::Terminate();
    }
};

// No fixture: the child process runs this body afresh and must not touch the service before
// its static exists. It inherits the parent's events file through the environment.
TEST(AnalyticsAtExitTest, CallsFromStaticDestructorsAtExitAreStillWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the service not used yet
    const bool child = std::getenv("FORTARA_ANALYTICS_EVENTS") != nullptr;
    std::string folder;
    if (!child) {
        char made[] = "/tmp/analytics_exit_XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        folder = made;
        setenv("FORTARA_ANALYTICS_EVENTS", (folder + "/events.jsonl").c_str(), 1);
    }
    const std::string path = std::getenv("FORTARA_ANALYTICS_EVENTS");
    EXPECT_EXIT(
        {
            static TerminatesAtExit atExit;
            analytics::Initialize(theApp());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto lines = fileLines(path);
    unsetenv("FORTARA_ANALYTICS_EVENTS");
    std::remove(path.c_str());
    rmdir(folder.c_str());
    ASSERT_EQ(lines.size(), 3u);
    const Json event = Json::parse(lines[1], nullptr, false);
    EXPECT_EQ(event.value("name", ""), "app_exit") << lines[1];
    EXPECT_EQ(event.value("dropped", true), false) << lines[1];
    EXPECT_EQ(Json::parse(lines[2], nullptr, false).value("call", ""), "Terminate") << lines[2];
}

}  // namespace
