// The UI-thread hops against the real JVM and the Java part's simulated UI thread.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/MessageBridge.h"
#include "qv/core/UiThread.h"

namespace {

using android::JavaTestControl;
using Clock = std::chrono::steady_clock;
namespace core = qv::core;

// Long enough for a loaded CI machine; the tests end as soon as the work has run.
constexpr auto kPatience = std::chrono::seconds(10);

// Polls instead of blocking on a signal: `done` is tried at least once, then every 2 ms until it
// holds or the deadline has passed. It runs many times on the calling thread, so it must have no
// side effects and read only data that is safe to share with the UI thread, such as atomics.
template <typename Predicate>
bool waitFor(Predicate done) {
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The parse is told not to throw, so a missing message, broken JSON, a non-object or a non-string
// id all end in an empty string, which then fails the caller's expectations instead of aborting
// the test.
std::string callbackId(const std::optional<std::string>& message) {
    const auto json = nlohmann::json::parse(message.value_or(""), nullptr, false);
    // The order of the checks matters: `json` is const, and `[]` on a const object needs the key
    // to exist, so `contains` must come first.
    return json.is_object() && json.contains("callback_id") && json["callback_id"].is_string()
               ? json["callback_id"].get<std::string>()
               : std::string();
}

class UiThreadJvmTest : public ::testing::Test {
protected:
    void SetUp() override { JavaTestControl::reset(); }
    // The wait comes before the reset so that work still queued by one test is not left to run
    // under the next test's settings.
    void TearDown() override {
        JavaTestControl::awaitUiThread();
        JavaTestControl::reset();
    }
};

TEST_F(UiThreadJvmTest, PostedWorkRunsInOrderOnTheUiThread) {
    EXPECT_FALSE(core::isMainThread());
    std::mutex mutex;
    // Each entry pairs the loop index with whether the work ran on the UI thread, so one
    // comparison per entry checks order and thread together.
    std::vector<std::pair<int, bool>> runs;
    for (int i = 0; i < 20; ++i) {
        // `i` is copied because the loop moves on before the work runs; the references stay valid
        // because the waiting hop below keeps this test's locals alive until the twenty are done.
        EXPECT_TRUE(core::runOnUiThread([&mutex, &runs, i] {
            const bool onUi = core::isMainThread();
            std::lock_guard<std::mutex> guard(mutex);
            runs.emplace_back(i, onUi);
        }));
    }
    core::runOnUiThreadAndWait([] {});  // queued behind the twenty
    std::lock_guard<std::mutex> guard(mutex);
    ASSERT_EQ(runs.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(runs[i], std::make_pair(i, true)) << i;
    }
}

TEST_F(UiThreadJvmTest, OnTheUiThreadWorkRunsAtOnceWithoutPost) {
    JavaTestControl::watch("Utils_runOnUiThread");
    bool ranBeforeReturn = false;
    bool result = false;
    core::runOnUiThreadAndWait([&] {
        bool ran = false;
        result = core::runOnUiThread([&ran] { ran = true; });
        // Copied straight after the inner call: work that had only been queued would still have
        // left `ran` false here.
        ranBeforeReturn = ran;
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(JavaTestControl::received("Utils_runOnUiThread").size(), 1u) << "only the outer hop posts";
}

TEST_F(UiThreadJvmTest, WaitingFormsReturnTheResultOfTheUiThread) {
    const auto caller = std::this_thread::get_id();
    EXPECT_TRUE(core::runOnUiThreadAndWaitResult<bool>([] { return core::isMainThread(); }));
    EXPECT_FALSE(core::runOnUiThreadAndWaitResult<bool>([] { return false; }));
    EXPECT_EQ(core::runOnUiThreadAndWaitResult<int>([] { return 42; }), 42);
    EXPECT_EQ(core::runOnUiThreadAndWaitResult<std::string>([] { return std::string("ad ready"); }), "ad ready");
    bool elsewhere = false;
    core::runOnUiThreadAndWait([&] { elsewhere = std::this_thread::get_id() != caller && core::isMainThread(); });
    EXPECT_TRUE(elsewhere);
}

TEST_F(UiThreadJvmTest, ThrowingWorkReturnsTheDefaultAndLogs) {
    android::ScopedLogCapture capture(false);
    EXPECT_FALSE(core::runOnUiThreadAndWaitResult<bool>([]() -> bool { throw std::runtime_error("sdk down"); }));
    // An int is no std::exception, so this covers the path without a message text; that is why
    // only the first error line is searched for one.
    core::runOnUiThreadAndWait([] { throw 1; });
    const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].text.find("sdk down"), std::string::npos) << errors[0].text;
    EXPECT_TRUE(core::runOnUiThreadAndWaitResult<bool>([] { return true; })) << "the UI thread goes on";
}

TEST_F(UiThreadJvmTest, DelayedWorkRunsOnceOnTheUiThreadAfterItsDelay) {
    JavaTestControl::watch("Utils_runOnUiThreadDelayed");
    const auto caller = std::this_thread::get_id();
    // Written on the UI thread and polled from the test thread. `at` is not atomic: it is safe to
    // read only once `count` has been seen to be 1.
    struct Run {
        std::atomic<int> count{0};
        std::atomic<bool> onUiThread{false};
        std::atomic<bool> onCaller{false};
        Clock::time_point at;
    };
    Run late;
    Run soon;
    // The returned function keeps a reference to its `Run`, so both runs must outlive the delayed
    // work.
    auto record = [caller](Run& run) {
        return [&run, caller] {
            run.at = Clock::now();
            run.onUiThread = core::isMainThread();
            run.onCaller = std::this_thread::get_id() == caller;
            // Counted last, so that a reader who sees the new count also sees the time and the
            // flags.
            ++run.count;
        };
    };
    // Taken before sending, so the measured time includes the sending call and cannot fall short
    // of a delay that was kept.
    const auto sentAt = Clock::now();
    core::runOnUiThreadDelayed(record(late), 0.25f);
    core::runOnUiThreadDelayed(record(soon), 0.0f);
    EXPECT_EQ(late.count.load(), 0) << "never inside the sending call";

    ASSERT_TRUE(waitFor([&] { return late.count == 1 && soon.count == 1; }));
    for (const Run* run : {&late, &soon}) {
        EXPECT_TRUE(run->onUiThread);
        EXPECT_FALSE(run->onCaller);
    }
    EXPECT_GE(late.at - sentAt, std::chrono::milliseconds(250));

    const auto received = JavaTestControl::received("Utils_runOnUiThreadDelayed");
    ASSERT_EQ(received.size(), 2u);
    // Messages are received in sending order, not in running order, so the first is the late one
    // although the soon one has the shorter delay.
    const std::string lateTag = callbackId(received[0]);
    const std::string soonTag = callbackId(received[1]);
    EXPECT_EQ(lateTag.rfind("runOnUiThreadDelayed_", 0), 0u) << lateTag;
    EXPECT_EQ(qv_test::tagNumber(soonTag), qv_test::tagNumber(lateTag) + 1);
    EXPECT_EQ(received[1], "{\"callback_id\":\"" + soonTag + "\",\"delay_time\":0.0}");
    for (const std::string& tag : {lateTag, soonTag}) {
        EXPECT_FALSE(core::MessageBridge::getInstance().findHandler(tag)) << tag << " stays registered";
        // Answering a used tag again must find no handler and give an empty reply; the sum of the
        // counts below then stays 2.
        EXPECT_EQ(JavaTestControl::callNative(tag, ""), std::optional<std::string>(""));
    }
    EXPECT_EQ(late.count.load() + soon.count.load(), 2) << "a one-shot tag runs once";
}

TEST_F(UiThreadJvmTest, RefusedPostIsDroppedAndTheNextWaitingHopWorks) {
    JavaTestControl::fail("Utils_runOnUiThread");
    std::vector<std::string> order;  // written on the UI thread only, read after a wait
    {
        android::ScopedLogCapture capture(false);
        EXPECT_FALSE(core::runOnUiThread([&order] { order.push_back("refused"); }));
        // The work would return true, so false can only be the default value, and getting it at
        // all shows that a refused post does not leave the caller waiting.
        EXPECT_FALSE(core::runOnUiThreadAndWaitResult<bool>([] { return true; }));
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 2u);
    }
    JavaTestControl::awaitUiThread();
    JavaTestControl::reset();
    // Blocked for good while the queue stayed one function ahead of the callbacks.
    core::runOnUiThreadAndWait([&order] { order.push_back("accepted"); });
    EXPECT_TRUE(core::runOnUiThreadAndWaitResult<bool>([] { return true; }));
    // A refused function left in the queue would be picked up by the next callback, and "refused"
    // would show up here.
    EXPECT_EQ(order, std::vector<std::string>{"accepted"});
}

}  // namespace
