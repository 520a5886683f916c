// The bridge's handler registry and callCpp, and its behaviour before a JVM is handed over.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qv/core/JniUtils.h"
#include "qv/core/MessageBridge.h"

namespace {

using qv::core::MessageBridge;

// The bridge is a singleton, so a handler would outlive its test and make a later registration of
// the same tag fail. Tests therefore get their tags through tag(), and TearDown removes them all;
// a tag that is already gone only yields false.
class MessageBridgeRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& tag : tags_) {
            bridge_.deregisterHandler(tag);
        }
    }

    // A tag of this test, removed again afterwards.
    std::string tag(const std::string& name) {
        tags_.push_back(name);
        return name;
    }

    MessageBridge& bridge_ = MessageBridge::getInstance();
    std::vector<std::string> tags_;
};

TEST_F(MessageBridgeRegistryTest, HandlerAnswersUntilDeregistered) {
    const std::string t = tag("registry_answer");
    EXPECT_EQ(bridge_.callCpp(t, "x"), "");
    EXPECT_TRUE(bridge_.registerHandler([](const std::string& m) { return "first:" + m; }, t));
    // A taken tag is refused and the first handler stays, as the next call shows with "first:x".
    EXPECT_FALSE(bridge_.registerHandler([](const std::string&) { return std::string("second"); }, t));
    EXPECT_EQ(bridge_.callCpp(t, "x"), "first:x");
    EXPECT_TRUE(static_cast<bool>(bridge_.findHandler(t)));

    EXPECT_TRUE(bridge_.deregisterHandler(t));
    EXPECT_FALSE(bridge_.deregisterHandler(t));
    EXPECT_EQ(bridge_.callCpp(t, "x"), "");
    EXPECT_FALSE(static_cast<bool>(bridge_.findHandler(t)));

    // Deregistering frees the tag, so the same name can be registered again with a different
    // handler.
    EXPECT_TRUE(bridge_.registerHandler([](const std::string&) { return std::string("third"); }, t));
    EXPECT_EQ(bridge_.callCpp(t, "x"), "third");
}

TEST_F(MessageBridgeRegistryTest, OneShotHandlerFinishesItsRunAfterDeregisteringItself) {
    const std::string t = tag("registry_one_shot");
    int runs = 0;
    bridge_.registerHandler(
        [this, t, &runs](const std::string& message) {
            bridge_.deregisterHandler(t);
            ++runs;
            return "done:" + message;  // the captures are still alive: callCpp runs a copy
        },
        t);
    EXPECT_EQ(bridge_.callCpp(t, "id-7"), "done:id-7");
    // The handler removed itself during the first call, so this one finds nothing, returns an
    // empty string and leaves runs at 1.
    EXPECT_EQ(bridge_.callCpp(t, "id-7"), "");
    EXPECT_EQ(runs, 1);
}

TEST_F(MessageBridgeRegistryTest, HandlerMayRegisterOtherHandlers) {
    const std::string outer = tag("registry_outer");
    const std::string inner = tag("registry_inner");
    bridge_.registerHandler(
        [this, inner](const std::string&) {
            // Registering from inside a handler works only because callCpp does not hold the
            // registry's lock while the handler runs. The first outer call stores the inner
            // handler; the second finds its tag taken.
            const bool stored =
                bridge_.registerHandler([](const std::string&) { return std::string("inner"); }, inner);
            return std::string(stored ? "stored" : "taken");
        },
        outer);
    EXPECT_EQ(bridge_.callCpp(outer, ""), "stored");
    EXPECT_EQ(bridge_.callCpp(outer, ""), "taken");
    EXPECT_EQ(bridge_.callCpp(inner, ""), "inner");
}

TEST_F(MessageBridgeRegistryTest, ConcurrentRegistrationsOfOneTagStoreExactlyOne) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        // Each round needs a fresh tag: handlers of earlier rounds stay until TearDown, and with a
        // reused name no thread could store one.
        const std::string t = tag("registry_race_" + std::to_string(round));
        std::atomic<bool> go{false};
        std::atomic<int> stored{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // i is captured by value because the loop goes on changing it. The references stay
            // valid because the threads are joined before the round ends.
            threads.emplace_back([&, i] {
                // Spinning on the flag lets the threads register at nearly the same moment;
                // otherwise the first could be done before the last has started.
                while (!go.load()) {
                }
                if (bridge_.registerHandler([i](const std::string&) { return std::to_string(i); }, t)) {
                    stored.fetch_add(1);
                }
            });
        }
        go.store(true);
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(stored.load(), 1) << "round " << round;
        // The winner answers with its index, "0" to "7", so an empty reply would mean that no
        // handler was stored.
        EXPECT_NE(bridge_.callCpp(t, ""), "");
    }
}

TEST_F(MessageBridgeRegistryTest, RunningHandlerHoldsNoLock) {
    const std::string slow = tag("registry_slow");
    const std::string other = tag("registry_other");
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bridge_.registerHandler(
        [&entered, released](const std::string&) {
            // A promise can be set only once, so this handler must run a single time; a second
            // call would throw here.
            entered.set_value();
            released.wait();
            return std::string("slow");
        },
        slow);
    bridge_.registerHandler([](const std::string&) { return std::string("other"); }, other);

    // std::launch::async is needed: a deferred call would start only at get(), and the wait on the
    // next line would never end.
    auto slowCall = std::async(std::launch::async, [&] { return bridge_.callCpp(slow, ""); });
    entered.get_future().wait();
    // While the slow handler runs, the map stays usable from other threads.
    EXPECT_EQ(bridge_.callCpp(other, ""), "other");
    EXPECT_TRUE(bridge_.deregisterHandler(other));
    // Must come before get(), since the slow handler returns only after this.
    release.set_value();
    EXPECT_EQ(slowCall.get(), "slow");
}

// Holds only while no VM has been set in this process, so no test that runs earlier may set one.
// Both the direct getEnv() and a call through the bridge must raise the error.
TEST(JniWithoutVmTest, EveryJavaCallRaisesTheSetupError) {
    try {
        qv::core::JniUtils::getEnv();
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "java vm has not been set, call setVm in main first!");
    }
    EXPECT_THROW(MessageBridge::getInstance().call("Utils_isTablet"), std::runtime_error);
}

}  // namespace
