// The platform agent's questions and requests against a seam Java side.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <fortara/BuildSettings.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/engine/EngineFixture.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/PlatformAgent.h"

namespace {

using fortara::PlatformAgent;
using qv_test::FakePlatformBridge;
using Messages = std::vector<std::string>;

// Turns yes-or-no answers into text so that they share one table with the questions that return
// strings.
std::string text(bool value) {
    return value ? "true" : "false";
}

// Each question, the tag it must ask under with its message, a scripted reply and the answer.
const struct {
    const char* tag;
    const char* message;
    // Only the exact text "true" counts as yes: "True" and an empty reply both come out as false.
    const char* reply;
    // Kept as a function so that the question is asked inside the test, once the bridge and its
    // reply are in place, and not when the table is built.
    std::function<std::string()> ask;
    const char* expected;
} kQuestions[] = {
    {"Utils_isInstantApp", "", "true", [] { return text(PlatformAgent::isInstantApp()); }, "true"},
    {"Utils_isInstantApp", "", "True", [] { return text(PlatformAgent::isInstantApp()); }, "false"},
    {"Utils_getVersionName", "", "2.4.1 beta", [] { return PlatformAgent::getVersionName(); }, "2.4.1 beta"},
    {"Utils_getVersionCode", "", "57", [] { return PlatformAgent::getVersionCode(); }, "57"},
    {"Utils_isTablet", "", "true", [] { return text(PlatformAgent::isTablet()); }, "true"},
    {"Utils_isTablet", "", "false", [] { return text(PlatformAgent::isTablet()); }, "false"},
    {"Utils_testConnection", "", "true", [] { return text(PlatformAgent::isConnected()); }, "true"},
    {"Utils_testConnection", "", "", [] { return text(PlatformAgent::isConnected()); }, "false"},
    {"Utils_isApplicationInstalled", "com.example.full", "true",
     [] { return text(PlatformAgent::isAppInstalled("com.example.full")); }, "true"},
};

TEST(PlatformAgentTest, QuestionsForwardToTheJavaPart) {
    for (const auto& q : kQuestions) {
        // A new bridge for each row, so exactly one message is expected. Two rows may ask the same
        // question with different replies, which also shows that an earlier answer is not kept.
        FakePlatformBridge bridge;
        bridge.answer(q.tag, q.reply);
        EXPECT_EQ(q.ask(), q.expected) << q.tag << " answering \"" << q.reply << "\"";
        EXPECT_EQ(bridge.sent(q.tag), Messages{q.message}) << q.tag;
    }
}

TEST(PlatformAgentTest, FeedbackMailGreetsThenCarriesTheMessage) {
    FakePlatformBridge bridge;
    // The agent puts the greeting in front of the player's message and leaves the message's own
    // line break in place.
    PlatformAgent::sendFeedback("Fortara 2.4.1", "The tank stops on ice.\nStage 17");
    const nlohmann::json expected = {{"body", "Hello Velmora, The tank stops on ice.\nStage 17"},
                                     {"recipient", fortara::settings::FORTARA_FEEDBACK_ADDRESS},
                                     {"subject", "Fortara 2.4.1"}};
    // The message is compared as text. nlohmann::json writes its keys in alphabetical order, so
    // body, recipient and subject come out the same way whatever order they were set in.
    EXPECT_EQ(bridge.sent("Utils_sendMail"), Messages{expected.dump()});
}

TEST(PlatformAgentTest, InstallPromptNamesTheFullGameAndTheReferrer) {
    FakePlatformBridge bridge;
    PlatformAgent::showInstallPrompt();
    const nlohmann::json expected = {{"referrer", "TankActivity"},
                                     {"url", fortara::settings::FORTARA_INSTALL_LINK}};
    EXPECT_EQ(bridge.sent("Utils_showInstallPrompt"), Messages{expected.dump()});
}

// Covers one question of each kind, yes-or-no and text, and one request. Without the Java part
// they answer false, answer an empty string and do nothing.
TEST(PlatformAgentTest, AnUnreachableJavaPartGivesNeutralAnswersAndErrorLines) {
    FakePlatformBridge bridge;
    for (const char* tag : {"Utils_isInstantApp", "Utils_getVersionCode", "Utils_sendMail"}) {
        bridge.answer(
            tag, [](const std::string&) -> std::string { throw std::runtime_error("Method not found!"); });
    }
    android::ScopedLogCapture capture(false);
    EXPECT_FALSE(PlatformAgent::isInstantApp());
    EXPECT_EQ(PlatformAgent::getVersionCode(), "");
    EXPECT_NO_THROW(PlatformAgent::sendFeedback("subject", "message"));
    // A player's text that is not UTF-8 cannot become the mail's JSON.
    EXPECT_NO_THROW(PlatformAgent::sendFeedback("subject", "cut \xE5\x9D"));
    // One line for each of the four calls. The two mails fail at different points: the first
    // reaches the bridge and is refused there, while the second ends in two bytes of an unfinished
    // three-byte UTF-8 character, which dump() rejects by throwing before anything is sent.
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 4u);
    EXPECT_EQ(bridge.sent("Utils_sendMail").size(), 1u) << "the malformed text never left";
}

using PlatformAgentEngineTest = engine::testing::EngineTest;

// Needs the engine fixture for a running director. The request alone ends nothing; a single
// stepped frame has to carry it out.
TEST_F(PlatformAgentEngineTest, ExitApplicationEndsTheDirector) {
    PlatformAgent::exitApplication();
    EXPECT_FALSE(director_->isEnded()) << "the director ends at the start of the next frame";
    director_->stepFrame(engine::testing::kFrame);
    EXPECT_TRUE(director_->isEnded());
}

}  // namespace
