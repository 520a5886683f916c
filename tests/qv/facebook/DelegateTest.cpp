// The one-shot delegates: what each answer calls, what it releases, and answers that are
// late, repeated, malformed or raced, delivered through the seam bridge's callCpp.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/PluginManager.h"
#include "qv/facebook/IBridge.h"

namespace {

using qv::facebook::IAccessToken;
using qv::facebook::IBridge;
using qv::facebook::ILoginDelegate;
using qv::facebook::IRequestDelegate;
using qv::facebook::RequestContent;

// What the functions of one delegate saw.
struct Calls {
    // These are counts and not flags, so that a function called twice shows up as 2 and fails a
    // comparison with 1.
    int success = 0;
    int failure = 0;
    int cancel = 0;
    std::string text;  // the success or failure text
    // Filled only by a request's success; the other outcomes leave it empty.
    std::vector<std::string> recipients;
};

// Each test gets a new fixture and with it a new plug-in, so tags start at 0 in every test. The
// functions set by the two send helpers capture `this` and write into `calls_`, which a test with
// several rounds clears before each one.
class FacebookDelegateTest : public ::testing::Test {
protected:
    // A login delegate with all three functions recording into calls_, sent and dropped.
    std::weak_ptr<ILoginDelegate> sendLogIn() {
        auto delegate = plugin_->createLoginDelegate();
        delegate
            ->onSuccess([this](std::shared_ptr<IAccessToken> token) {
                ++calls_.success;
                // Joins the three token fields into one string, so that a swapped or lost field
                // shows in a single comparison, for example "tok|app|42".
                calls_.text = token->getToken() + "|" + token->getApplicationId() + "|" + token->getUserId();
            })
            .onFailure([this](const std::string& error) {
                ++calls_.failure;
                calls_.text = error;
            })
            .onCancel([this] { ++calls_.cancel; });
        plugin_->logIn({"email"}, delegate);
        // Returned as a weak pointer: the local owner ends here, so the result expires as soon as
        // the plug-in lets go of the delegate.
        return delegate;
    }

    // Without an argument it creates a delegate that only the plug-in holds after the return. With
    // one, the caller's own pointer keeps the delegate alive past its answer. Either way the three
    // recording functions are set before the request is sent.
    std::weak_ptr<IRequestDelegate> sendRequest(std::shared_ptr<IRequestDelegate> delegate = nullptr) {
        if (!delegate) {
            delegate = plugin_->createRequestDelegate();
        }
        delegate
            ->onSuccess([this](const std::string& id, const std::vector<std::string>& recipients) {
                ++calls_.success;
                calls_.text = id;
                calls_.recipients = recipients;
            })
            .onFailure([this](const std::string& error) {
                ++calls_.failure;
                calls_.text = error;
            })
            .onCancel([this] { ++calls_.cancel; });
        plugin_->sendRequest(RequestContent(), delegate);
        return delegate;
    }

    // `prefix` ends with an underscore, so "FacebookLoginDelegate_" and tag 0 give
    // "FacebookLoginDelegate_onSuccess_0" and its two siblings. One handler left over is enough
    // for true.
    bool anyHandler(const std::string& prefix, int tag) {
        for (const char* outcome : {"onSuccess_", "onFailure_", "onCancel_"}) {
            if (fake_.hasHandler(prefix + outcome + std::to_string(tag))) {
                return true;
            }
        }
        return false;
    }

    // Declared before `plugin_`, because members are built in this order and destroyed in reverse:
    // the bridge must be there when the plug-in registers its handlers and still be there when it
    // removes them.
    qv_test::FakePlatformBridge fake_;
    std::unique_ptr<IBridge> plugin_ = qv::core::PluginManager::createPlugin<IBridge>();
    Calls calls_;
};

// One counter serves the four kinds, in order of creation: login 0, graph 1, request 2, share 3.
// So no graph handler with number 0 exists. The handlers are there from creation, before anything
// is sent.
TEST_F(FacebookDelegateTest, TagsCountAcrossKindsFromZero) {
    auto login = plugin_->createLoginDelegate();
    auto graph = plugin_->createGraphDelegate();
    auto request = plugin_->createRequestDelegate();
    auto share = plugin_->createShareDelegate();
    EXPECT_TRUE(fake_.hasHandler("FacebookLoginDelegate_onSuccess_0"));
    EXPECT_TRUE(fake_.hasHandler("FacebookGraphDelegate_onSuccess_1"));
    EXPECT_TRUE(fake_.hasHandler("FacebookRequestDelegate_onFailure_2"));
    EXPECT_TRUE(fake_.hasHandler("FacebookShareDelegate_onCancel_3"));
    EXPECT_FALSE(fake_.hasHandler("FacebookGraphDelegate_onSuccess_0"));
}

TEST_F(FacebookDelegateTest, EachOutcomeCallsItsFunctionOnceAndLetsTheDelegateGo) {
    struct Case {
        const char* outcome;
        const char* message;
        Calls expected;
    };
    // The expected values are success, failure and cancel counts, then text and recipients. The
    // cancel case sends a message, yet expects an empty text, because the cancel function takes no
    // argument.
    const Case cases[] = {
        {"onSuccess_", R"({"applicationId":"app","token":"tok","userId":"42"})", {1, 0, 0, "tok|app|42", {}}},
        {"onFailure_", "no network", {0, 1, 0, "no network", {}}},
        {"onCancel_", "ignored", {0, 0, 1, "", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        calls_ = Calls();
        std::weak_ptr<ILoginDelegate> delegate = sendLogIn();
        ASSERT_FALSE(delegate.expired()) << "the plug-in holds a sent delegate";
        // Each round creates one delegate and sends one log-in, so the number of log-ins sent,
        // less one, is the tag: one sent gives tag 0 in the first round, three give tag 2 in the
        // last.
        const int tag = static_cast<int>(fake_.sent("Facebook_logIn").size()) - 1;
        const std::string handler = std::string("FacebookLoginDelegate_") + c.outcome + std::to_string(tag);
        // Answered from a Java thread, not the one that sent the request.
        std::string answer = "not run";
        std::thread java([&] { answer = fake_.callCpp(handler, c.message); });
        // The join makes it safe to read `answer` and `calls_` without a lock.
        java.join();
        EXPECT_EQ(answer, "");
        EXPECT_EQ(calls_.success, c.expected.success);
        EXPECT_EQ(calls_.failure, c.expected.failure);
        EXPECT_EQ(calls_.cancel, c.expected.cancel);
        EXPECT_EQ(calls_.text, c.expected.text);
        // Both have to go after any outcome: the plug-in's hold on the delegate, and all three
        // handlers, not just the one that was answered.
        EXPECT_TRUE(delegate.expired());
        EXPECT_FALSE(anyHandler("FacebookLoginDelegate_", tag));
    }
}

TEST_F(FacebookDelegateTest, RequestSuccessReadsIdAndRecipientsWithDefaults) {
    struct Case {
        const char* message;
        const char* id;
        std::vector<std::string> recipients;
    };
    const Case cases[] = {
        {R"({"requestId":"77","requestRecipients":["1","2"]})", "77", {"1", "2"}},
        {R"({"requestId":"78"})", "78", {}},
        {R"({"requestRecipients":["3"]})", "", {"3"}},
        // The Java part said it succeeded: success, with the details lost.
        {"not json", "", {}},
        {R"(["77"])", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        calls_ = Calls();
        // A value no case expects, so an empty id proves that the success function ran and wrote
        // it.
        calls_.text = "unset";
        std::weak_ptr<IRequestDelegate> delegate = sendRequest();
        const int tag = static_cast<int>(fake_.sent("Facebook_sendRequest").size()) - 1;
        fake_.callCpp("FacebookRequestDelegate_onSuccess_" + std::to_string(tag), c.message);
        // Also holds for the last two messages: text that is no JSON, or JSON that is no object,
        // still counts as success, with an empty id and no recipients.
        EXPECT_EQ(calls_.success, 1);
        EXPECT_EQ(calls_.failure, 0);
        EXPECT_EQ(calls_.text, c.id);
        EXPECT_EQ(calls_.recipients, c.recipients);
        EXPECT_TRUE(delegate.expired());
    }
}

TEST_F(FacebookDelegateTest, LogInSuccessThatIsNoTokenFailsWithoutLeakingTheMessage) {
    // The last two are objects with a token in them: one lacks `userId`, the other has it as a
    // number, which is not converted to a string.
    const char* malformed[] = {
        "",
        "SECRET-token",
        R"(["SECRET-token"])",
        R"({"applicationId":"app","token":"SECRET-token"})",
        R"({"applicationId":"app","token":"SECRET-token","userId":42})",
    };
    for (const char* message : malformed) {
        SCOPED_TRACE(message);
        calls_ = Calls();
        // Opened anew in each round, so the single error expected below belongs to this message
        // alone.
        android::ScopedLogCapture log(false);
        std::weak_ptr<ILoginDelegate> delegate = sendLogIn();
        const int tag = static_cast<int>(fake_.sent("Facebook_logIn").size()) - 1;
        fake_.callCpp("FacebookLoginDelegate_onSuccess_" + std::to_string(tag), message);
        EXPECT_EQ(calls_.success, 0);
        // A success without a usable token is turned into a failure call with a text, so the
        // caller still gets exactly one answer.
        EXPECT_EQ(calls_.failure, 1);
        EXPECT_FALSE(calls_.text.empty());
        EXPECT_TRUE(delegate.expired());
        ASSERT_EQ(log.entries(ANDROID_LOG_ERROR).size(), 1u);
        for (const android::LogEntry& entry : log.entries()) {
            EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
        }
    }
}

TEST_F(FacebookDelegateTest, UnsetFunctionParsesAndCallsNothingYetLetsGo) {
    for (const char* outcome : {"onSuccess_", "onFailure_", "onCancel_"}) {
        SCOPED_TRACE(outcome);
        int failures = 0;
        auto delegate = plugin_->createLoginDelegate();
        // Read before this round's log-in is sent, so nothing is subtracted here: no log-ins so
        // far means tag 0, two mean tag 2.
        const int tag = static_cast<int>(fake_.sent("Facebook_logIn").size());
        // Only failure is set: a malformed success must not be turned into a failure call.
        if (std::string(outcome) != "onFailure_") {
            delegate->onFailure([&failures](const std::string&) { ++failures; });
        }
        plugin_->logIn({"email"}, delegate);
        std::weak_ptr<ILoginDelegate> weak = delegate;
        delegate.reset();
        // For success this text is malformed, but with no success function set it must not reach
        // `onFailure`. For failure the function itself is unset, and for cancel the text plays no
        // part.
        fake_.callCpp(std::string("FacebookLoginDelegate_") + outcome + std::to_string(tag), "not a token");
        EXPECT_EQ(failures, 0);
        // The delegate is released even though no function was there to call.
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(FacebookDelegateTest, LateAnswerAfterTheDelegateIsGoneReachesNothing) {
    std::weak_ptr<IRequestDelegate> delegate = sendRequest();
    fake_.callCpp("FacebookRequestDelegate_onFailure_0", "denied");
    ASSERT_TRUE(delegate.expired());
    // The first answer took away all three handlers, so the later ones find none and get an empty
    // reply, and the counts stay as they were.
    EXPECT_EQ(fake_.callCpp("FacebookRequestDelegate_onCancel_0", ""), "");
    EXPECT_EQ(fake_.callCpp("FacebookRequestDelegate_onSuccess_0", "{}"), "");
    EXPECT_EQ(calls_.failure, 1);
    EXPECT_EQ(calls_.cancel, 0);
    EXPECT_EQ(calls_.success, 0);
}

TEST_F(FacebookDelegateTest, KeptDelegateIsCalledAgainByASecondAnswer) {
    auto kept = plugin_->createRequestDelegate();
    // `kept` stays a second owner. The first answer ends only the plug-in's hold, so the handlers
    // live on with the delegate and the second answer still arrives.
    sendRequest(kept);
    fake_.callCpp("FacebookRequestDelegate_onCancel_0", "");
    fake_.callCpp("FacebookRequestDelegate_onSuccess_0", R"({"requestId":"9"})");
    EXPECT_EQ(calls_.cancel, 1);
    EXPECT_EQ(calls_.success, 1);
    EXPECT_EQ(calls_.text, "9");
    std::weak_ptr<IRequestDelegate> weak = kept;
    kept.reset();
    EXPECT_TRUE(weak.expired()) << "answered, so nothing holds it but the caller";
    // The handlers go with the delegate itself, once its last owner has let go.
    EXPECT_FALSE(anyHandler("FacebookRequestDelegate_", 0));
}

TEST_F(FacebookDelegateTest, ThrowingFunctionStaysInsideTheHandler) {
    auto delegate = plugin_->createShareDelegate();
    delegate->onSuccess([](const std::string&) { throw std::runtime_error("caller bug"); });
    plugin_->shareLinkContent("https://example.org", delegate);
    std::weak_ptr<qv::facebook::IShareDelegate> weak = delegate;
    delegate.reset();
    android::ScopedLogCapture log(false);
    std::string answer = "not run";
    // Here `callCpp` stands for the call from Java: the exception must end inside the handler,
    // become one error line and still give the normal empty reply.
    EXPECT_NO_THROW(answer = fake_.callCpp("FacebookShareDelegate_onSuccess_0", "posted"));
    EXPECT_EQ(answer, "");
    // The release must not depend on the function returning normally, or a throwing caller would
    // leave the delegate held.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log.entries(ANDROID_LOG_ERROR).size(), 1u);
}

// Two Java threads answer a dropped delegate at once: the one that loses the race finds
// nothing or a live delegate, never freed memory (the sanitizer run shows it).
TEST_F(FacebookDelegateTest, RacingAnswersNeverReachAFreedDelegate) {
    constexpr int kRounds = 200;  // enough for the sanitizer to see a use after free
    // Atomic because both threads may be inside the success function at the same time.
    std::atomic<int> successes{0};
    for (int round = 0; round < kRounds; ++round) {
        auto delegate = plugin_->createGraphDelegate();
        delegate->onSuccess([&successes](const std::string&) { ++successes; });
        plugin_->graphRequest(qv::facebook::GraphRequest().setPath("me"), delegate);
        std::weak_ptr<qv::facebook::IGraphDelegate> weak = delegate;
        // Dropped before the threads start, so the plug-in is the only owner and the first answer
        // can free the delegate while the second is on its way.
        delegate.reset();
        // One delegate is created per round and nothing else takes a number, so the tag equals the
        // round.
        const std::string tag = "FacebookGraphDelegate_onSuccess_" + std::to_string(round);
        std::thread first([&] { fake_.callCpp(tag, "{}"); });
        std::thread second([&] { fake_.callCpp(tag, "{}"); });
        first.join();
        second.join();
        // Checked after both joins, when neither thread can still hold the delegate for the length
        // of its call.
        EXPECT_TRUE(weak.expired());
        EXPECT_FALSE(fake_.hasHandler(tag));
    }
    // In each round the first answer to arrive finds the handler, and the second gets in only if
    // it is quick enough. So a round adds 1 or 2, and 200 rounds give between 200 and 400.
    EXPECT_GE(successes.load(), kRounds);
    EXPECT_LE(successes.load(), 2 * kRounds);
}

}  // namespace
