/*
 * Checks when a scope guard's function runs: at the end of the scope, not after a dismissal, once
 * after a move, and when the last shared owner lets go. The guard's functions write to locals
 * captured by reference, which the tests read once the guard is gone. The last test captures the
 * log to show that an exception thrown by the function ends up as one error entry.
 */
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "qv/core/ScopeGuard.h"

namespace {

using qv::core::ScopeGuard;

TEST(ScopeGuardTest, RunsWhenItGoesUnlessDismissed) {
    int runs = 0;
    {
        ScopeGuard guard([&] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    {
        ScopeGuard guard([&] { ++runs; });
        guard.dismiss();
        EXPECT_TRUE(guard.isDismissed());
    }
    EXPECT_EQ(runs, 1);
}

TEST(ScopeGuardTest, TakesABoundCallback) {
    int received = 0;
    auto store = [&](int value) { received = value; };
    { ScopeGuard guard(std::bind(store, 7)); }
    EXPECT_EQ(received, 7);
}

TEST(ScopeGuardTest, MovedGuardRunsOnce) {
    int runs = 0;
    {
        ScopeGuard first([&] { ++runs; });
        // The move must leave first dismissed; otherwise both destructors would run the function
        // and runs would be 2.
        ScopeGuard second(std::move(first));
        EXPECT_TRUE(first.isDismissed());
    }
    EXPECT_EQ(runs, 1);
}

TEST(ScopeGuardTest, SharedGuardRunsWhenTheLastHolderLetsGo) {
    int runs = 0;
    auto guard = std::make_shared<ScopeGuard>([&] { ++runs; });
    std::function<void()> completion = [guard] {};
    // The lambda inside completion still holds a copy of the pointer, so the guard outlives this
    // reset.
    guard.reset();
    EXPECT_EQ(runs, 0);
    completion = nullptr;
    EXPECT_EQ(runs, 1);
}

TEST(ScopeGuardTest, ThrowingFunctionIsLoggedNotLetOut) {
    android::ScopedLogCapture capture(false);
    EXPECT_NO_THROW({ ScopeGuard guard([] { throw std::runtime_error("boom"); }); });
    const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("boom"), std::string::npos) << errors[0].text;
}

}  // namespace
