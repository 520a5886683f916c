/*
 * Exercises the capture of stack addresses and their text form: the capacity limit, the exact line
 * layout and the line count of a live dump. Real stacks differ between runs, so whole lines are
 * compared only for made-up addresses.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "qv/core/Backtrace.h"

namespace {

// Puts depth + 1 frames of its own on the stack before capturing; noinline keeps them real. Depth
// 20 gives 21 frames, far more than the three slots offered.
__attribute__((noinline)) size_t captureAtDepth(int depth, void** buffer, size_t capacity) {
    if (depth == 0) {
        return qv::core::captureBacktrace(buffer, capacity);
    }
    const size_t count = captureAtDepth(depth - 1, buffer, capacity);
    asm volatile("" ::: "memory");  // keeps the recursion from becoming a loop
    return count;
}

TEST(BacktraceTest, CaptureStopsAtCapacity) {
    void* buffer[3] = {};
    EXPECT_EQ(captureAtDepth(20, buffer, 3), 3u);
    for (void* address : buffer) {
        EXPECT_NE(address, nullptr);
    }
    EXPECT_EQ(qv::core::captureBacktrace(buffer, 0), 0u);
    EXPECT_EQ(qv::core::dumpBacktrace(0), "");
}

TEST(BacktraceTest, DumpLinesAreNumberedInAFieldOfTwo) {
    std::vector<void*> addresses;
    // Thirteen addresses, 0x10 to 0x1c, reach index 12, where the second digit takes the place of
    // the padding space.
    for (uintptr_t i = 0; i < 13; ++i) {
        addresses.push_back(reinterpret_cast<void*>(0x10 + i));  // no symbol at these
    }
    std::ostringstream out;
    qv::core::dumpBacktrace(out, addresses.data(), addresses.size());
    std::istringstream lines(out.str());
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) {
        read.push_back(line);
    }
    ASSERT_EQ(read.size(), 13u);
    EXPECT_EQ(read[0], "  # 0: 0x10  ");
    EXPECT_EQ(read[3], "  # 3: 0x13  ");
    EXPECT_EQ(read[12], "  #12: 0x1c  ");
}

TEST(BacktraceTest, LiveDumpHasOneLinePerFrame) {
    const std::string dump = qv::core::dumpBacktrace(4);
    EXPECT_EQ(dump.rfind("  # 0: 0x", 0), 0u) << dump;
    size_t lines = 0;
    for (char c : dump) {
        lines += c == '\n';
    }
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 4u);
}

}  // namespace
