// The social-network plug-in against the Java part's stand-in in the real JVM: log-ins with
// each outcome, the session's token, game requests, and the requests that always fail.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "qv/core/MessageBridge.h"
#include "qv/core/PluginManager.h"
#include "qv/core/UiThread.h"
#include "qv/facebook/IBridge.h"

namespace {

using android::JavaTestControl;
using qv::facebook::IAccessToken;
using qv::facebook::IBridge;
using qv::facebook::RequestContent;

// What the functions of one delegate saw, written on the UI thread.
struct Answers {
    // The handlers write on the UI thread and the test reads on its own. The tests read without
    // locking because sendHeld() has waited for the UI thread by then.
    std::mutex mutex;
    std::vector<std::string> outcomes;  // "success", "failure" or "cancel", with its text
    std::vector<std::string> recipients;
    // Both flags start true and are only ever ANDed, so one bad answer leaves them false for good.
    // With no answer at all they stay true, so they prove something only together with the check
    // of outcomes.
    bool allOnUiThread = true;
    bool allAfterReturn = true;
    std::shared_ptr<IAccessToken> token;
};

// Keeps the simulated UI thread busy until released, so that an answer the Java part posted
// can only run after the sending call has returned; an answer given inside the call would
// still run at once.
class UiThreadHold {
public:
    // Returns only once the UI thread is inside the task: id.get() blocks until the task has
    // stored its thread id, and the task then waits on release. Anything posted afterwards queues
    // up behind it.
    UiThreadHold() {
        std::promise<std::thread::id> started;
        std::future<std::thread::id> id = started.get_future();
        auto release = release_.get_future().share();
        qv::core::runOnUiThread([&started, release] {
            started.set_value(std::this_thread::get_id());
            release.wait();
        });
        uiThread_ = id.get();
    }
    // Frees the UI thread when the scope is left before release() was called, for instance by an
    // exception from the sending call.
    ~UiThreadHold() { release(); }

    void release() {
        // A promise can be set only once and a second set_value() throws. The flag lets sendHeld()
        // release explicitly and the destructor call this again.
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }
    std::thread::id uiThread() const { return uiThread_; }

private:
    std::promise<void> release_;
    std::thread::id uiThread_;
    bool released_ = false;
};

class FacebookJvmTest : public ::testing::Test {
protected:
    // The Java side is reset before the plug-in is made, so the plug-in never starts on a session
    // or script left by an earlier test.
    void SetUp() override {
        JavaTestControl::reset();
        plugin_ = qv::core::PluginManager::createPlugin<IBridge>();
    }
    void TearDown() override {
        // Work already posted may still reach the plug-in's delegates, so the UI thread is emptied
        // before the plug-in goes. The Java side is reset last, when no plug-in is using it any
        // more.
        JavaTestControl::awaitUiThread();
        plugin_.reset();
        JavaTestControl::reset();
    }

    // Records into answers; each function checks its thread and that the sending call returned.
    void record(Answers& answers, const std::string& outcome) {
        // The lock is released on return, and the callers depend on that: a success handler takes
        // the same mutex itself right after this call. Calling record() with the mutex already
        // held would lock a non-recursive mutex twice.
        std::lock_guard<std::mutex> guard(answers.mutex);
        answers.outcomes.push_back(outcome);
        answers.allOnUiThread = answers.allOnUiThread && std::this_thread::get_id() == uiThread_;
        // returned_ is still false while the sending call runs, so an answer given inside the call
        // turns allAfterReturn false.
        answers.allAfterReturn = answers.allAfterReturn && returned_;
    }

    // Logs in with the game's permissions while the UI thread is held, then lets it go.
    void logIn(Answers& answers) {
        auto delegate = plugin_->createLoginDelegate();
        delegate
            ->onSuccess([this, &answers](std::shared_ptr<IAccessToken> token) {
                record(answers, "success");
                std::lock_guard<std::mutex> guard(answers.mutex);
                // Sharing ownership keeps the token readable after the delegate has let its
                // handlers go and after a later log-out.
                answers.token = token;
            })
            .onFailure([this, &answers](const std::string& error) { record(answers, "failure " + error); })
            .onCancel([this, &answers] { record(answers, "cancel"); });
        sendHeld([&] { plugin_->logIn({"email", "public_profile", "user_friends"}, delegate); });
    }

    void sendRequest(Answers& answers, const std::vector<std::string>& recipients) {
        auto delegate = plugin_->createRequestDelegate();
        delegate
            ->onSuccess([this, &answers](const std::string& id, const std::vector<std::string>& to) {
                // An empty id is recorded under another outcome, so a test that expects plain
                // "success" also checks that an id arrived.
                record(answers, id.empty() ? "success without id" : "success");
                std::lock_guard<std::mutex> guard(answers.mutex);
                answers.recipients = to;
            })
            .onFailure([this, &answers](const std::string& error) { record(answers, "failure " + error); })
            .onCancel([this, &answers] { record(answers, "cancel"); });
        const RequestContent content = RequestContent()
                                           .setTitle("Invite friends")
                                           .setMessage("Send request to friends")
                                           .setRecipients(recipients);
        sendHeld([&] { plugin_->sendRequest(content, delegate); });
    }

    template <typename Send>
    void sendHeld(Send send) {
        // The order of the steps carries the proof. The UI thread is occupied first, its id is
        // stored and returned_ cleared before any handler can run, then the call is made.
        // returned_ turns true before the release, so a posted answer sees true while one given
        // inside the call sees false.
        UiThreadHold hold;
        uiThread_ = hold.uiThread();
        returned_ = false;
        send();
        returned_ = true;
        hold.release();
        // Waits until the posted answers have run. The handlers hold a reference to the caller's
        // Answers, which must not go out of scope before they are done.
        JavaTestControl::awaitUiThread();
    }

    std::unique_ptr<IBridge> plugin_;
    std::thread::id uiThread_;
    // Atomic because the test thread writes it while a handler on the UI thread may be reading it.
    std::atomic<bool> returned_{false};
};

TEST_F(FacebookJvmTest, LogInOutcomesArriveOnTheUiThreadAfterTheCall) {
    struct Case {
        const char* social;
        // An empty list marks the case in which the Java part never answers; the check of waiting
        // handlers below relies on that.
        std::vector<std::string> outcomes;
        bool loggedIn;
    };
    const Case cases[] = {
        {R"({"log_in":"accept"})", {"success"}, true},
        {R"({"log_in":"refuse","log_in_error":"denied by the user"})", {"failure denied by the user"}, false},
        {R"({"log_in":"cancel"})", {"cancel"}, false},
        {R"({"log_in":"silent"})", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.social);
        // The old plug-in goes before the reset and a new one is made after it, as in TearDown and
        // SetUp. The new one numbers its delegates from 0 again, which is why the handler name
        // looked up below ends in _0 in each case.
        plugin_.reset();
        JavaTestControl::reset();
        plugin_ = qv::core::PluginManager::createPlugin<IBridge>();
        // Comes after the reset, which would otherwise wipe the script for this case.
        JavaTestControl::social(c.social);
        Answers answers;
        logIn(answers);
        EXPECT_EQ(answers.outcomes, c.outcomes);
        EXPECT_TRUE(answers.allOnUiThread);
        EXPECT_TRUE(answers.allAfterReturn);
        EXPECT_EQ(plugin_->isLoggedIn(), c.loggedIn);
        // An answered delegate lets its handlers go; a silent one waits until the plug-in ends.
        const bool waiting = static_cast<bool>(
            qv::core::MessageBridge::getInstance().findHandler("FacebookLoginDelegate_onSuccess_0"));
        // For "silent" the outcomes are empty and the handler must still be registered; for
        // "accept", "refuse" and "cancel" there is one outcome and it must be gone.
        EXPECT_EQ(waiting, c.outcomes.empty());
        plugin_.reset();
        // Matters most for the silent case, where the handler was still registered a moment ago:
        // destroying the plug-in must remove it.
        EXPECT_FALSE(qv::core::MessageBridge::getInstance().findHandler("FacebookLoginDelegate_onSuccess_0"));
    }
}

TEST_F(FacebookJvmTest, AccessTokenFollowsTheSession) {
    JavaTestControl::deviceProfile(
        R"({"social":{"user_id":"4242","user_name":"Ann","application_id":"777"}})");
    EXPECT_FALSE(plugin_->isLoggedIn());
    EXPECT_FALSE(plugin_->getAccessToken());

    Answers first;
    logIn(first);
    // Stops the test here if the log-in failed, because first.token is dereferenced further down
    // and would be null.
    ASSERT_EQ(first.outcomes, std::vector<std::string>{"success"});
    auto token = plugin_->getAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->getUserId(), "4242");
    EXPECT_EQ(token->getApplicationId(), "777");
    EXPECT_FALSE(token->getToken().empty());
    // The token asked for later and the one handed to the handler must carry the same text, so
    // both describe the same session.
    EXPECT_EQ(token->getToken(), first.token->getToken());
    EXPECT_EQ(first.token->getUserId(), "4242");

    plugin_->logOut();
    EXPECT_FALSE(plugin_->isLoggedIn());
    EXPECT_FALSE(plugin_->getAccessToken());

    Answers second;
    logIn(second);
    ASSERT_TRUE(second.token);
    EXPECT_NE(second.token->getToken(), first.token->getToken()) << "a fresh token per log-in";
}

// A user the game server knows logs in with the token it lists, at every log-in; "signed_in"
// opens that session at launch, as the SDK restores a cached one.
TEST_F(FacebookJvmTest, AKnownUsersTokenIsTheOneItsLogInsHandOutAndItsSessionCanBeOpenAtLaunch) {
    // With a token listed, each log-in hands out that text, unlike the preceding test, where two
    // log-ins give two different tokens.
    JavaTestControl::social(R"({"token":"tok-listed","signed_in":true})");
    ASSERT_TRUE(plugin_->isLoggedIn());
    ASSERT_TRUE(plugin_->getAccessToken());
    EXPECT_EQ(plugin_->getAccessToken()->getToken(), "tok-listed");
    plugin_->logOut();
    EXPECT_FALSE(plugin_->isLoggedIn()) << "a log-out is not undone by the launch's session";
    Answers again;
    logIn(again);
    ASSERT_TRUE(again.token);
    EXPECT_EQ(again.token->getToken(), "tok-listed");
}

TEST_F(FacebookJvmTest, GameRequestIsRecordedAndAnsweredAsSet) {
    Answers accepted;
    sendRequest(accepted, {"11", "22"});
    // The Java side must have received the very bytes of the message. Its tag is 0 because this is
    // the first delegate of the plug-in made in SetUp.
    EXPECT_EQ(JavaTestControl::socialRequests(),
              std::vector<std::string>{R"({"actionType":0,"filter":0,"message":"Send request to friends",)"
                                       R"("recipients":["11","22"],"tag":0,"title":"Invite friends"})"});
    EXPECT_EQ(accepted.outcomes, std::vector<std::string>{"success"});
    EXPECT_EQ(accepted.recipients, (std::vector<std::string>{"11", "22"}));
    EXPECT_TRUE(accepted.allOnUiThread);
    EXPECT_TRUE(accepted.allAfterReturn);

    const std::pair<const char*, const char*> outcomes[] = {
        {R"({"request":"cancel"})", "cancel"},
        {R"({"request":"refuse","request_error":"no friends"})", "failure no friends"},
    };
    for (const auto& o : outcomes) {
        JavaTestControl::social(o.first);
        Answers answers;
        // These requests have no recipients, and each gets its own Answers, so an outcome cannot
        // be mistaken for one from the previous round.
        sendRequest(answers, {});
        EXPECT_EQ(answers.outcomes, std::vector<std::string>{o.second}) << o.first;
    }
    // One accepted, one cancelled and one refused request make three: a request is recorded
    // whatever its answer is.
    EXPECT_EQ(JavaTestControl::socialRequests().size(), 3u);
}

TEST_F(FacebookJvmTest, GraphRequestsAndSharesFailOnTheDesktop) {
    Answers answers;
    auto graph = plugin_->createGraphDelegate();
    graph->onFailure([this, &answers](const std::string& error) { record(answers, "graph " + error); });
    auto share = plugin_->createShareDelegate();
    share->onFailure([this, &answers](const std::string& error) { record(answers, "share " + error); });
    // Both calls are made under one hold, so neither answer can run before the second call has
    // returned. The expected list then also fixes that the answers come in the order of the calls.
    sendHeld([&] {
        plugin_->graphRequest(qv::facebook::GraphRequest().setPath("me"), graph);
        plugin_->shareLinkContent("https://example.org", share);
    });
    EXPECT_EQ(answers.outcomes, (std::vector<std::string>{"graph not available on the desktop",
                                                          "share not available on the desktop"}));
    EXPECT_TRUE(answers.allAfterReturn);
}

}  // namespace
