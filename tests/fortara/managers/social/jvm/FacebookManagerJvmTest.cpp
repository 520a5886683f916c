// The social log-in manager end to end: the real bridge, the Java part's social-network
// stand-in answering on its UI thread, and the engine's queue handing the outcome over.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "fixtures/engine/EngineFixture.h"
#include "managers/FacebookManager.h"

namespace {

using android::JavaTestControl;
using fortara::FacebookManager;

struct LogInAnswer {
    bool success;
    std::string token;
    std::thread::id thread;
};

class FacebookManagerJvmTest : public engine::testing::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        JavaTestControl::reset();
        manager_.initialize();
    }
    void TearDown() override {
        JavaTestControl::awaitUiThread();
        JavaTestControl::reset();
        EngineTest::TearDown();
    }

protected:
    // Logs in and returns what the callback saw once the Java part has answered and one frame ran.
    std::vector<LogInAnswer> logIn() {
        std::vector<LogInAnswer> answers;
        manager_.logIn([&answers](bool success, const std::string& token) {
            answers.push_back({success, token, std::this_thread::get_id()});
        });
        JavaTestControl::awaitUiThread();
        EXPECT_TRUE(answers.empty()) << "the answer waits for the engine's queue";
        frames(1);
        return answers;
    }

    FacebookManager manager_;
};

TEST_F(FacebookManagerJvmTest, TestUserLogsInAndOut) {
    EXPECT_FALSE(manager_.isLoggedIn());
    const std::vector<LogInAnswer> answers = logIn();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].success);
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(answers[0].token.empty());
    EXPECT_EQ(answers[0].token, manager_.getAccessToken());
    EXPECT_TRUE(manager_.isLoggedIn());
    EXPECT_EQ(manager_.getUserId(), "100000000000001");  // the stand-in's test user

    manager_.logOut();
    EXPECT_FALSE(manager_.isLoggedIn());
    EXPECT_EQ(manager_.getUserId(), "");
    EXPECT_EQ(manager_.getAccessToken(), "");
}

TEST_F(FacebookManagerJvmTest, RefusedLogInGivesFalseAndNoText) {
    JavaTestControl::social(R"({"log_in":"refuse","log_in_error":"denied by the user"})");
    const std::vector<LogInAnswer> answers = logIn();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].success);
    EXPECT_EQ(answers[0].token, "");
    EXPECT_FALSE(manager_.isLoggedIn());
}

}  // namespace
