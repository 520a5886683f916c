/*
 * Checks what the macros of qv/core/Assert.h write to the Android log, by capturing the log around
 * each use and comparing the entries. The expected line numbers come from __LINE__ + 1, so the
 * macro has to stay directly below that constant.
 */
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>

#include "qv/core/Assert.h"

namespace {

TEST(AssertTest, FailedCheckWritesOneErrorLineAndGoesOn) {
    android::ScopedLogCapture capture(false);
    int evaluations = 0;
    const int line = __LINE__ + 1;
    // The increment makes this 1 == 2, which fails, and the counter also counts evaluations: a
    // macro that evaluated its condition twice would leave it at 2.
    QV_ASSERT(++evaluations == 2);
    bool wentOn = true;

    EXPECT_TRUE(wentOn);
    EXPECT_EQ(evaluations, 1);
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(entries[0].tag, "qvkit");
    EXPECT_EQ(entries[0].text,
              "assertion failed: ++evaluations == 2, file: AssertTest.cpp function: TestBody line:" +
                  std::to_string(line));
}

TEST(AssertTest, PassingCheckIsSilentAndEvaluatedOnce) {
    android::ScopedLogCapture capture(false);
    int evaluations = 0;
    QV_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, 1);
    EXPECT_TRUE(capture.entries().empty());
}

TEST(AssertTest, UnconditionalReportNamesThePlace) {
    android::ScopedLogCapture capture(false);
    const int line = __LINE__ + 1;
    QV_ASSERT_FAILED();
    const auto entries = capture.entries(ANDROID_LOG_ERROR, "qvkit");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text,
              "assertion failed, file: AssertTest.cpp function: TestBody line:" + std::to_string(line));
}

}  // namespace
