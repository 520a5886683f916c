// The UI-thread hops' queue, one-shot delayed tags and messages, against a seam Java side
// that plays the UI thread by calling back when told to.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/UiThread.h"

namespace {

using qv_test::FakePlatformBridge;
namespace core = qv::core;

// The tag the tests call to play one UI-thread callback. The message passed along has no influence
// on what runs, as the tests show by sending both "" and "ignored".
constexpr const char* kCallback = "Utils_runOnUiThreadCallback";

// Sets up a caller that is off the UI thread and a Java side that accepts posts without calling
// back by itself. A test decides when queued work runs by calling kCallback, or replaces the
// answers to get a refusal or a callback from another thread.
class UiThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge_.answer("Utils_isMainThread", "false");
        bridge_.answer("Utils_runOnUiThread", "true");
    }

    // What the Java side's UI thread does for every accepted post, all at once.
    void drain() {
        while (posts_ < bridge_.sent("Utils_runOnUiThread").size()) {
            ++posts_;
            bridge_.callCpp(kCallback, "");
        }
    }

    FakePlatformBridge bridge_;
    size_t posts_ = 0;
};

// On the UI thread the waiting form must not post: it would block the very thread that has to
// deliver the callback. The number of posts is therefore compared before and after both forms.
TEST_F(UiThreadTest, OnTheUiThreadWorkRunsAtOnceWithoutPost) {
    bridge_.answer("Utils_isMainThread", "true");
    const size_t postsBefore = bridge_.sent("Utils_runOnUiThread").size();
    bool ran = false;
    EXPECT_TRUE(core::runOnUiThread([&ran] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(core::runOnUiThreadAndWaitResult<int>([] { return 7; }), 7);
    EXPECT_EQ(bridge_.sent("Utils_runOnUiThread").size(), postsBefore);
}

TEST_F(UiThreadTest, OneCallbackRunsOneQueuedFunctionInOrder) {
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(core::runOnUiThread([&order, i] { order.push_back(i); }));
    }
    EXPECT_TRUE(order.empty()) << "queued work waits for its callback";
    for (int i = 0; i < 3; ++i) {
        // One callback takes one function from the front of the queue, so after round i the list
        // holds i + 1 entries: 1, 2 and then 3.
        EXPECT_EQ(bridge_.callCpp(kCallback, "ignored"), "");
        EXPECT_EQ(order.size(), static_cast<size_t>(i + 1));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(bridge_.callCpp(kCallback, ""), "") << "an empty queue runs nothing";
    EXPECT_EQ(order.size(), 3u);
    posts_ = bridge_.sent("Utils_runOnUiThread").size();
}

// A refused post gets no callback, so its function has to leave the queue at once. If it stayed,
// the callback of the next accepted post would run the old function, and the caller waiting for
// the new one would stay blocked.
TEST_F(UiThreadTest, RefusedPostDropsItsWorkAndLaterHopsGoOn) {
    std::vector<std::string> order;
    android::ScopedLogCapture capture(false);
    bridge_.answer("Utils_runOnUiThread", "false");
    EXPECT_FALSE(core::runOnUiThread([&order] { order.push_back("refused"); }));
    // The waiting forms are released with their empty result instead of blocking for good.
    EXPECT_EQ(core::runOnUiThreadAndWaitResult<int>([] { return 7; }), 0);
    // This form has no result to check. It passes by returning at all, and by leaving no "refused
    // wait" in the list compared at the end.
    core::runOnUiThreadAndWait([&order] { order.push_back("refused wait"); });
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 3u) << "one line per refused post";
    posts_ = bridge_.sent("Utils_runOnUiThread").size();  // no callback comes for them

    // The Java side's UI thread, answering accepted posts on a thread of its own.
    std::vector<std::thread> uiThreads;
    // The callback comes from a new thread, so the caller can receive "true" and go on to wait
    // while its work runs elsewhere.
    bridge_.answer("Utils_runOnUiThread", [this, &uiThreads](const std::string&) {
        uiThreads.emplace_back([this] { bridge_.callCpp(kCallback, ""); });
        return std::string("true");
    });
    EXPECT_TRUE(core::runOnUiThreadAndWaitResult<bool>([] { return true; }));
    core::runOnUiThreadAndWait([&order] { order.push_back("accepted"); });
    // Joining is required before the vector is destroyed, since destroying a joinable std::thread
    // terminates the process.
    for (std::thread& thread : uiThreads) {
        thread.join();
    }
    // Neither "refused" nor "refused wait" may appear here: refused work is dropped, not kept for
    // a later callback.
    EXPECT_EQ(order, std::vector<std::string>{"accepted"});
    EXPECT_EQ(bridge_.callCpp(kCallback, ""), "") << "nothing is left queued";
}

TEST_F(UiThreadTest, DelayThatIsNotAFiniteNumberIsRefused) {
    android::ScopedLogCapture capture(false);
    for (float delay : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
        core::runOnUiThreadDelayed([] {}, delay);
    }
    // A refused delay sends nothing to Java and logs one error line, which makes three lines for
    // the NaN and the two infinities.
    EXPECT_TRUE(bridge_.sent("Utils_runOnUiThreadDelayed").empty());
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 3u);
    core::runOnUiThreadDelayed([] {}, 2.0f);
    const auto sent = bridge_.sent("Utils_runOnUiThreadDelayed");
    ASSERT_EQ(sent.size(), 1u);
    const std::string tag = nlohmann::json::parse(sent[0]).at("callback_id");
    EXPECT_TRUE(bridge_.hasHandler(tag));
    // Tag numbers rise by one. Had the refused delays used up numbers, the last of them would own
    // the number just below this tag's, so that is the one looked up.
    EXPECT_FALSE(bridge_.hasHandler("runOnUiThreadDelayed_" + std::to_string(qv_test::tagNumber(tag) - 1)))
        << "a refused delay leaves no tag registered";
    // The tag is one-shot, so calling it also removes the handler this test registered.
    bridge_.callCpp(tag, "");
}

// An exception in the work must still release the waiting caller. The caller then gets the empty
// value of its result type, 0 for int and "" for std::string, and the exception is logged instead
// of crossing to the caller's thread.
TEST_F(UiThreadTest, ThrowingWorkDoesNotLeaveTheWaitingCallerWaiting) {
    // The Java side's UI thread, answering posts on a thread of its own.
    std::vector<std::thread> uiThreads;
    bridge_.answer("Utils_runOnUiThread", [this, &uiThreads](const std::string&) {
        uiThreads.emplace_back([this] { bridge_.callCpp(kCallback, ""); });
        return std::string("true");
    });
    android::ScopedLogCapture capture(false);
    EXPECT_EQ(core::runOnUiThreadAndWaitResult<int>([]() -> int { throw std::runtime_error("ad sdk down"); }), 0);
    // The thrown int is not a std::exception and carries no message, so this entry is counted
    // below but its text is not compared.
    EXPECT_EQ(core::runOnUiThreadAndWaitResult<std::string>([]() -> std::string { throw 3; }), "");
    core::runOnUiThreadAndWait([] { throw std::logic_error("bug"); });
    // A normal hop after three failing ones shows that the queue still matches callbacks to their
    // work.
    EXPECT_EQ(core::runOnUiThreadAndWaitResult<bool>([] { return true; }), true);
    for (std::thread& thread : uiThreads) {
        thread.join();
    }
    const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
    // The callers wait for their work in turn, so the entries stand in call order: 0 is the
    // runtime_error, 1 the thrown int and 2 the logic_error.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].text.find("ad sdk down"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[2].text.find("bug"), std::string::npos) << errors[2].text;
}

TEST_F(UiThreadTest, DelayedCallsSendTheirTagAndDelay) {
    int firstRuns = 0;
    int secondRuns = 0;
    core::runOnUiThreadDelayed([&firstRuns] { ++firstRuns; }, 1.5f);
    core::runOnUiThreadDelayed([&secondRuns] { ++secondRuns; }, 0.0f);
    core::runOnUiThreadDelayed([] {}, 0.1f);
    const auto sent = bridge_.sent("Utils_runOnUiThreadDelayed");
    ASSERT_EQ(sent.size(), 3u);
    const std::string tag0 = nlohmann::json::parse(sent[0]).at("callback_id");
    const std::string tag1 = nlohmann::json::parse(sent[1]).at("callback_id");
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // the tag starts with this prefix.
    EXPECT_EQ(tag0.rfind("runOnUiThreadDelayed_", 0), 0u) << tag0;
    EXPECT_EQ(qv_test::tagNumber(tag1), qv_test::tagNumber(tag0) + 1);
    EXPECT_EQ(sent[0], "{\"callback_id\":\"" + tag0 + "\",\"delay_time\":1.5}");
    // Zero is sent as 0.0, so the delay stays a floating-point number in the JSON text.
    EXPECT_EQ(sent[1], "{\"callback_id\":\"" + tag1 + "\",\"delay_time\":0.0}");
    // The float 0.1f is not exactly 0.1; widened to double it is written as 0.10000000149011612.
    // The 1.5 above is exact in binary and keeps its short form.
    EXPECT_NE(sent[2].find("\"delay_time\":0.10000000149011612}"), std::string::npos)
        << "the single-precision delay widened: " << sent[2];
    EXPECT_EQ(firstRuns + secondRuns, 0) << "nothing runs inside the sending call";

    // The second tag is called first to show that delayed calls are found by tag and not by their
    // order. It must remove its own handler and leave that of tag0 in place.
    EXPECT_EQ(bridge_.callCpp(tag1, "ignored"), "");
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(firstRuns, 0);
    EXPECT_FALSE(bridge_.hasHandler(tag1));
    EXPECT_TRUE(bridge_.hasHandler(tag0));
    bridge_.callCpp(tag1, "");
    EXPECT_EQ(secondRuns, 1) << "a one-shot tag runs once";
    bridge_.callCpp(tag0, "");
    EXPECT_EQ(firstRuns, 1);
}

TEST_F(UiThreadTest, DelayedCallAnsweredAtOnceStillFindsItsHandler) {
    // Java calls back here while the request is still being sent. The handler must therefore be
    // registered before the message goes out; registered afterwards, it would miss this callback
    // and ran would stay false.
    bridge_.answer("Utils_runOnUiThreadDelayed", [this](const std::string& message) {
        return bridge_.callCpp(nlohmann::json::parse(message).at("callback_id").get<std::string>(), "");
    });
    bool ran = false;
    core::runOnUiThreadDelayed([&ran] { ran = true; }, 0.0f);
    EXPECT_TRUE(ran);
}

}  // namespace
