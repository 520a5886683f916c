// The crash-log agent and its plug-in against a seam Java side.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/CrashlyticsAgent.h"

namespace {

using fortara::CrashlyticsAgent;
using qv_test::FakePlatformBridge;
using Lines = std::vector<std::string>;

// Both logDebug() and logError() send under this one tag, so the bridge keeps their lines in a
// single list in the order they were written.
constexpr const char* kTag = "FirebaseCrashlytics_log";

// The line kinds the game writes, as they must reach the Java side.
const struct {
    const char* name;
    bool error;
    std::string line;
} kLines[] = {
    {"signature", false, "void fortara::Game::savePlayerData()"},
    {"virtual", false, "virtual void fortara::PrivacyDialog::resume()"},
    {"with detail", false, "void fortara::Game::startGame(): level 17"},
    {"error line", true,
     "file: Classes/managers/Preferences.cpp function: void fortara::Preferences::load() line:42"},
    {"empty", false, ""},
    {"accented", false, "void fortara::Game::hello(): Jos\xC3\xA9 \xE5\x9D\xA6\xE5\x85\x8B \xF0\x9F\x98\x80"},
    {"line breaks of its own", false, "first\nsecond\r\n"},
};

// The whole lists are compared, so a line that is lost, doubled, reordered or trimmed fails the
// test. The empty line has to arrive as a message of its own.
TEST(CrashlyticsAgentTest, EveryLineReachesTheJavaSideUnchanged) {
    FakePlatformBridge bridge;
    CrashlyticsAgent agent;
    agent.initialize();
    Lines expected;
    for (const auto& l : kLines) {
        l.error ? agent.logError(l.line) : agent.logDebug(l.line);
        expected.push_back(l.line);
    }
    EXPECT_EQ(bridge.sent(kTag), expected);
}

TEST(CrashlyticsAgentTest, LinesBeforeInitializeAreDroppedWithAnAssertionLine) {
    FakePlatformBridge bridge;
    CrashlyticsAgent agent;
    const struct {
        const char* operation;
        // Pointers to the two methods let one loop check both; their type includes noexcept, which
        // the agent has to keep.
        void (CrashlyticsAgent::*log)(const std::string&) const noexcept;
    } operations[] = {{"logDebug", &CrashlyticsAgent::logDebug}, {"logError", &CrashlyticsAgent::logError}};
    for (const auto& o : operations) {
        // A new capture for each operation, so the single expected line belongs to that call.
        android::ScopedLogCapture capture(false);
        (agent.*o.log)("void fortara::Game::update(float)");
        const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
        ASSERT_EQ(errors.size(), 1u) << o.operation;
        EXPECT_NE(errors[0].text.find(std::string("fortara::CrashlyticsAgent::") + o.operation),
                  std::string::npos)
            << errors[0].text;
    }
    // The bridge was there all along, yet nothing reached it and the agent is still not
    // initialized: logging does not initialize it on demand.
    EXPECT_TRUE(bridge.sent(kTag).empty());
    EXPECT_FALSE(agent.isInitialized());
}

TEST(CrashlyticsAgentTest, ASecondInitializeKeepsTheFirstBridge) {
    FakePlatformBridge first;
    CrashlyticsAgent agent;
    agent.initialize();
    {
        // The second bridge lives only in this block. The line logged inside must go to the first
        // bridge, and so must the one logged after the second is gone.
        FakePlatformBridge second;
        android::ScopedLogCapture capture(false);
        agent.initialize();
        const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find("fortara::CrashlyticsAgent::initialize"), std::string::npos)
            << errors[0].text;
        agent.logDebug("after");
        EXPECT_TRUE(second.sent(kTag).empty());
    }
    agent.logDebug("later");
    EXPECT_EQ(first.sent(kTag), (Lines{"after", "later"}));
}

TEST(CrashlyticsAgentTest, ALineFromAnotherThreadArrives) {
    FakePlatformBridge bridge;
    CrashlyticsAgent agent;
    agent.initialize();
    std::thread sdkThread([&agent] { agent.logDebug("void fortara::RemoteConfig::onFetched(): done"); });
    // Joined before the bridge is read, so the line has been delivered and the agent outlives the
    // thread that refers to it.
    sdkThread.join();
    EXPECT_EQ(bridge.sent(kTag), Lines{"void fortara::RemoteConfig::onFetched(): done"});
}

TEST(CrashlyticsAgentTest, ALineTheBridgeRefusesIsDroppedWithAnErrorLine) {
    // What the message bridge raises for text that is not UTF-8 and when the Java method is missing.
    const struct {
        const char* name;
        // The third refusal throws an int, which a handler for std::exception alone would let
        // through. The log methods are noexcept, so the agent has to stop each of these inside
        // itself.
        void (*raise)();
    } refusals[] = {
        {"malformed UTF-8", [] { throw std::range_error("wstring_convert::from_bytes"); }},
        {"no Java method", [] { throw std::runtime_error("Method not found!"); }},
        {"not a standard exception", [] { throw 7; }},
    };
    for (const auto& r : refusals) {
        FakePlatformBridge bridge;
        CrashlyticsAgent agent;
        agent.initialize();
        // The return after raise() is not reached; it gives the lambda the string result the
        // bridge expects.
        bridge.answer(kTag, [&r](const std::string&) -> std::string {
            r.raise();
            return std::string();
        });
        android::ScopedLogCapture capture(false);
        EXPECT_NO_THROW(agent.logDebug("refused")) << r.name;
        EXPECT_NO_THROW(agent.logError("refused too")) << r.name;
        // One error line for each refused call, two in all.
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 2u) << r.name;

        // An ordinary reply replaces the throwing one. The bridge also lists the lines it refused,
        // so each of the three appearing exactly once shows that the agent neither sent a refused
        // line again nor stopped after a failure.
        bridge.answer(kTag, "");
        agent.logDebug("accepted");
        EXPECT_EQ(bridge.sent(kTag), (Lines{"refused", "refused too", "accepted"}))
            << r.name << ": nothing retried";
    }
}

}  // namespace
