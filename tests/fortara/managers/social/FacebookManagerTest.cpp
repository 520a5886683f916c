// The social log-in manager over the seam Java side: answers come from a second thread, as
// the Java part's UI thread would deliver them, and must reach the caller on the engine thread
// at the next frame step.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/engine/EngineFixture.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/FacebookManager.h"

namespace {

using fortara::FacebookManager;

// One text feeds both getters: getUserId reads "42" from it and getAccessToken "tok-SECRET". The
// word SECRET is there to be searched for in the log.
constexpr const char* kToken = R"({"applicationId":"777","token":"tok-SECRET","userId":"42"})";

// What the callbacks of one call saw.
struct Answers {
    // One entry per callback run, so the size of calls shows a missing answer as well as a
    // repeated one.
    struct Call {
        bool success;
        std::string token;
        std::thread::id thread;
        unsigned frame;
    };
    std::vector<Call> calls;
};

class FacebookManagerTest : public engine::testing::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        fake_ = std::make_unique<qv_test::FakePlatformBridge>();
        manager_ = std::make_unique<FacebookManager>();
    }
    void TearDown() override {
        manager_.reset();
        fake_.reset();
        EngineTest::TearDown();
    }

protected:
    // Thread and frame are read when the callback runs, not when it is made. The answers object is
    // held by reference and must outlive every frame that could deliver to it.
    FacebookManager::LogInCallback logInRecorder(Answers& answers) {
        return [this, &answers](bool success, const std::string& token) {
            answers.calls.push_back({success, token, std::this_thread::get_id(), frame_});
        };
    }
    // A game request reports only its outcome, so the token is left empty.
    FacebookManager::RequestCallback requestRecorder(Answers& answers) {
        return [this, &answers](bool success) {
            answers.calls.push_back({success, "", std::this_thread::get_id(), frame_});
        };
    }

    // The Java part's answer to the delegate of the last message sent under the tag, delivered
    // on a thread of its own; returns once that thread is done.
    void answerLast(const char* sentTag, const std::string& prefix, const std::string& outcome,
                    const std::string& message) {
        // Each message carries the number of its delegate, and the handler's name ends in it: with
        // tag 5, a successful log-in is answered at "FacebookLoginDelegate_onSuccess_5". Taking
        // the last message means that an earlier call under the same tag stays unanswered.
        const std::vector<std::string> sent = fake_->sent(sentTag);
        // A failed ASSERT leaves only this helper; the test itself goes on and fails again at its
        // own checks.
        ASSERT_FALSE(sent.empty()) << sentTag;
        const int tag = nlohmann::json::parse(sent.back()).at("tag").get<int>();
        answer(prefix + outcome + "_" + std::to_string(tag), message);
    }
    void answer(const std::string& handlerTag, const std::string& message) {
        ASSERT_TRUE(fake_->hasHandler(handlerTag)) << handlerTag;
        // The join makes the order certain: when this returns, the answer has been handed in and
        // no frame has run since. A callback already recorded at that point must have run on the
        // wrong thread.
        std::thread java([this, handlerTag, message] { fake_->callCpp(handlerTag, message); });
        java.join();
    }

    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Counted up before the frame runs, so a callback in the first step after SetUp
            // records 1.
            ++frame_;
            frames(1);
        }
    }

    std::unique_ptr<qv_test::FakePlatformBridge> fake_;
    std::unique_ptr<FacebookManager> manager_;
    unsigned frame_ = 0;  // the number of the frame being stepped
};

TEST_F(FacebookManagerTest, BeforeInitializeEachCallAssertsOnceAndAnswersLoggedOut) {
    // The bridge is ready to say "logged in", so a false or empty result below can only come from
    // the manager refusing to ask.
    fake_->answer("Facebook_isLoggedIn", "true");
    fake_->answer("Facebook_getAccessToken", kToken);
    Answers answers;
    // The first member is also the text looked for in the error, so it must stay equal to the
    // method's name.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"isLoggedIn", [&] { EXPECT_FALSE(manager_->isLoggedIn()); }},
        {"getUserId", [&] { EXPECT_EQ(manager_->getUserId(), ""); }},
        {"getAccessToken", [&] { EXPECT_EQ(manager_->getAccessToken(), ""); }},
        {"logIn", [&] { manager_->logIn(logInRecorder(answers)); }},
        {"logOut", [&] { manager_->logOut(); }},
        {"sendRequest", [&] { manager_->sendRequest({"1"}, requestRecorder(answers)); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        // A new capture for each call, so that one error is counted per method and not over the
        // whole loop.
        android::ScopedLogCapture log(false);
        call.second();
        const auto errors = log.entries(ANDROID_LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find("assertion failed"), std::string::npos) << errors[0].text;
        EXPECT_NE(errors[0].text.find(call.first), std::string::npos) << errors[0].text;
    }
    // Frames are stepped so that a callback that was only put off would show up too.
    step(2);
    EXPECT_TRUE(answers.calls.empty());
    // Nothing may have gone to the Java side, the registration included, which is sent only once
    // the manager is initialized.
    for (const char* tag : {"Facebook_isLoggedIn", "Facebook_getAccessToken", "Facebook_logIn",
                            "Facebook_logOut", "Facebook_sendRequest", "Facebook_registerNotifications"}) {
        EXPECT_TRUE(fake_->sent(tag).empty()) << tag;
    }
}

TEST_F(FacebookManagerTest, InitializeTwiceMakesOnePlugin) {
    manager_->initialize();
    manager_->initialize();
    EXPECT_TRUE(manager_->isInitialized());
    // The registration message stands for the plugin here: a second plugin would send a second
    // one.
    EXPECT_EQ(fake_->sent("Facebook_registerNotifications").size(), 1u);
}

TEST_F(FacebookManagerTest, SuccessfulLogInCallsBackOnceAtTheNextFrameOnTheEngineThread) {
    manager_->initialize();
    // Started before the log-in so that it covers the whole way of the token, from the call to the
    // callback.
    android::ScopedLogCapture log(false);
    Answers answers;
    manager_->logIn(logInRecorder(answers));
    const std::vector<std::string> sent = fake_->sent("Facebook_logIn");
    ASSERT_EQ(sent.size(), 1u);
    // Compared as parsed JSON, so spacing does not matter, but the order of the permissions does.
    EXPECT_EQ(nlohmann::json::parse(sent[0]).at("permissions"),
              nlohmann::json::parse(R"(["email","public_profile","user_friends"])"));

    answerLast("Facebook_logIn", "FacebookLoginDelegate_", "onSuccess", kToken);
    EXPECT_TRUE(answers.calls.empty()) << "not on the answering thread";
    // One frame is enough for the answer; the two extra ones would reveal a second call.
    step(3);
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_TRUE(answers.calls[0].success);
    EXPECT_EQ(answers.calls[0].token, "tok-SECRET");
    EXPECT_EQ(answers.calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(answers.calls[0].frame, 1u);
    // Entries of every level are searched: the token may reach the caller but not the log.
    for (const android::LogEntry& entry : log.entries()) {
        EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
    }
}

TEST_F(FacebookManagerTest, CancelAndFailureGiveFalseAndNoText) {
    manager_->initialize();
    const std::pair<const char*, const char*> outcomes[] = {
        {"onCancel", ""},
        {"onFailure", "error: the user refused"},
    };
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.first);
        Answers answers;
        manager_->logIn(logInRecorder(answers));
        // The failure text goes in as the answer's message and must not come out as the token,
        // hence the check for an empty one below.
        answerLast("Facebook_logIn", "FacebookLoginDelegate_", outcome.first, outcome.second);
        step(2);
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_FALSE(answers.calls[0].success);
        EXPECT_EQ(answers.calls[0].token, "");
    }
}

TEST_F(FacebookManagerTest, UnansweredLogInNeverCallsAndALaterOneIsAnsweredOnItsOwn) {
    manager_->initialize();
    Answers silent;
    Answers second;
    manager_->logIn(logInRecorder(silent));
    manager_->logIn(logInRecorder(second));
    // Both log-ins are open and only the second is answered, through the tag in its own message.
    // If the delegates shared a tag, the first callback could be called as well.
    answerLast("Facebook_logIn", "FacebookLoginDelegate_", "onSuccess", kToken);
    step(3);
    EXPECT_TRUE(silent.calls.empty());
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_TRUE(second.calls[0].success);
}

TEST_F(FacebookManagerTest, SessionTextsFollowTheToken) {
    manager_->initialize();
    // The bridge has no answers prepared yet, so this is the state of a player without a session.
    EXPECT_EQ(manager_->getUserId(), "");
    EXPECT_EQ(manager_->getAccessToken(), "");
    EXPECT_FALSE(manager_->isLoggedIn());

    // The answers change after the getters have already been used, so the manager has to ask again
    // each time instead of keeping its first result.
    fake_->answer("Facebook_isLoggedIn", "true");
    fake_->answer("Facebook_getAccessToken", kToken);
    EXPECT_TRUE(manager_->isLoggedIn());
    EXPECT_EQ(manager_->getUserId(), "42");
    EXPECT_EQ(manager_->getAccessToken(), "tok-SECRET");

    manager_->logOut();
    EXPECT_EQ(fake_->sent("Facebook_logOut").size(), 1u);
}

TEST_F(FacebookManagerTest, GameRequestSendsTheInvitationAndReportsItsOutcome) {
    manager_->initialize();
    Answers first;
    manager_->sendRequest({}, requestRecorder(first));
    const std::vector<std::string> sent = fake_->sent("Facebook_sendRequest");
    ASSERT_EQ(sent.size(), 1u);
    const nlohmann::json content = nlohmann::json::parse(sent[0]);
    // The empty default turns a missing key into a failed comparison instead of an exception.
    EXPECT_EQ(content.value("title", ""), "Invite friends");
    EXPECT_EQ(content.value("message", ""), "Send request to friends");
    // With no recipients the key is left out altogether, not sent as an empty list.
    EXPECT_FALSE(content.contains("recipients"));
    answerLast("Facebook_sendRequest", "FacebookRequestDelegate_", "onSuccess",
               R"({"requestId":"r1","requestRecipients":[]})");
    EXPECT_TRUE(first.calls.empty());
    step(2);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(first.calls[0].success);
    EXPECT_EQ(first.calls[0].frame, 1u);

    const std::pair<const char*, const char*> refusals[] = {{"onCancel", ""}, {"onFailure", "no friends"}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.first);
        Answers answers;
        manager_->sendRequest({"11", "22"}, requestRecorder(answers));
        // The ids stay strings in the message; as JSON, the numbers 11 and 22 would not be equal
        // to them.
        EXPECT_EQ(nlohmann::json::parse(fake_->sent("Facebook_sendRequest").back()).at("recipients"),
                  nlohmann::json::parse(R"(["11","22"])"));
        answerLast("Facebook_sendRequest", "FacebookRequestDelegate_", refusal.first, refusal.second);
        step(2);
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_FALSE(answers.calls[0].success);
    }
}

TEST_F(FacebookManagerTest, EmptyOrThrowingCallbacksStopAtTheEngineQueue) {
    manager_->initialize();
    // The caller may pass no callback at all; the log-in must still be sent, and its answer must
    // do no harm when the queue reaches it.
    manager_->logIn(FacebookManager::LogInCallback());
    answerLast("Facebook_logIn", "FacebookLoginDelegate_", "onSuccess", kToken);
    manager_->sendRequest({}, FacebookManager::RequestCallback());
    answerLast("Facebook_sendRequest", "FacebookRequestDelegate_", "onCancel", "");
    manager_->logIn([](bool, const std::string&) { throw std::runtime_error("from the caller"); });
    answerLast("Facebook_logIn", "FacebookLoginDelegate_", "onFailure", "");

    // All three answers are waiting by now, so the capture sees only what their delivery logs.
    android::ScopedLogCapture log(false);
    step(2);  // an empty function or an escaping exception would end the process here
    // One error in total for the three answers; neither the empty callbacks nor the exception
    // keeps the queue from going on.
    EXPECT_EQ(log.entries(ANDROID_LOG_ERROR).size(), 1u);
    // The two log-ins are the one with the empty callback and the one whose callback throws.
    EXPECT_EQ(fake_->sent("Facebook_logIn").size(), 2u) << "the log-in still starts";
}

}  // namespace
