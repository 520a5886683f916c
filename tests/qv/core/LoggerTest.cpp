/*
 * Checks Logger's levels, formatting, dropping of messages, copying and the shared system logger.
 * A recording sink shows what a Logger hands over, and a log capture shows what reaches the
 * Android log. The system logger is one object for the whole process, so the fixture copies it
 * before each test and writes the copy back afterwards.
 */
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/core/Logger.h"

namespace {

using qv::core::Logger;
using qv::core::LogLevel;

// Formatting this as %s would crash: proof that a dropped message is never formatted.
const char* const kUnreadable = reinterpret_cast<const char*>(0x1);

struct SinkCall {
    // Keeps the address, not a copy, so that a test can prove the sink received the LogLevel
    // constant itself and not an equal object.
    const LogLevel* level;
    std::string tag;
    std::string message;
};

class LoggerTest : public ::testing::Test {
protected:
    // A recording sink captures this fixture. Left in the system logger, it would point to a
    // destroyed object once the test is over.
    void TearDown() override { Logger::setSystemLogger(saved_); }

    qv::core::LogSink recordingSink() {
        return [this](const LogLevel& level, const std::string& tag, const std::string& message) {
            calls_.push_back({&level, tag, message});
        };
    }

    // A copy, although getSystemLogger() returns a reference; changes made in place by a test do
    // not reach it.
    Logger saved_ = Logger::getSystemLogger();
    std::vector<SinkCall> calls_;
    android::ScopedLogCapture capture_{false};
};

TEST_F(LoggerTest, LevelConstantsCarryAndroidPriorities) {
    const struct {
        const LogLevel& level;
        int priority;
        const char* name;
    } cases[] = {
        {LogLevel::Verbose, 2, "[VERBOSE]"}, {LogLevel::Debug, 3, "[DEBUG]"},
        {LogLevel::Info, 4, "[INFO]"},       {LogLevel::Warn, 5, "[WARN]"},
        {LogLevel::Error, 6, "[ERROR]"},     {LogLevel::Assert, 7, "[ASSERT]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.level.getPriority(), c.priority) << c.name;
        EXPECT_EQ(c.level.getName(), c.name);
    }
}

TEST_F(LoggerTest, EachOperationHandsItsLevelConstantTagAndTextToTheSink) {
    Logger logger("tanks", recordingSink());
    logger.verbose("%s: v%d", "f()", 1);
    logger.debug("d");
    logger.info("i");
    logger.warn("w");
    logger.error("e %s", "x");
    logger.wtf("a");
    logger.log(LogLevel::Info, "%d", 0);  // a literal 0 is a value, not an argument list
    ASSERT_EQ(calls_.size(), 7u);
    const LogLevel* expected[] = {&LogLevel::Verbose, &LogLevel::Debug,  &LogLevel::Info, &LogLevel::Warn,
                                  &LogLevel::Error,   &LogLevel::Assert, &LogLevel::Info};
    for (size_t i = 0; i < calls_.size(); ++i) {
        EXPECT_EQ(calls_[i].level, expected[i]) << i;
        EXPECT_EQ(calls_[i].tag, "tanks");
    }
    EXPECT_EQ(calls_[0].message, "f(): v1");
    EXPECT_EQ(calls_[4].message, "e x");
    EXPECT_EQ(calls_[6].message, "0");
}

TEST_F(LoggerTest, DroppedMessagesAreNeverFormatted) {
    Logger disabled("off", recordingSink());
    disabled.setEnabled(false);
    // Three reasons for dropping are covered: the flag is off, the logger is the null logger, or
    // the sink is empty. Even wtf obeys the flag.
    disabled.wtf("%s", kUnreadable);
    disabled.log(LogLevel::Error, "%s", kUnreadable);
    Logger::nullLogger().error("%s", kUnreadable);
    Logger("no sink", qv::core::LogSink()).error("%s", kUnreadable);
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(capture_.entries().empty());
}

TEST_F(LoggerTest, SystemLoggerWritesToTheAndroidLogLiterally) {
    Logger::getSystemLogger().wtf("plain text");
    // The argument contains %d on purpose. If the finished text were used as a format again, the
    // %d would be read as a conversion and "100%d done" would not arrive intact.
    Logger::getSystemLogger().error("%s", "100%d done");
    const std::vector<android::LogEntry> entries = capture_.entries();
    ASSERT_EQ(entries.size(), 2u);
    // wtf uses the Assert level, whose priority 7 is the value of ANDROID_LOG_FATAL.
    EXPECT_EQ(entries[0].priority, ANDROID_LOG_FATAL);
    EXPECT_EQ(entries[0].tag, "qvkit");
    EXPECT_EQ(entries[0].text, "plain text");
    EXPECT_EQ(entries[1].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(entries[1].text, "100%d done");
}

TEST_F(LoggerTest, SettingTheSystemLoggerChangesTheOneObjectInPlace) {
    Logger& system = Logger::getSystemLogger();
    EXPECT_EQ(&system, &Logger::getSystemLogger());

    Logger custom("game", recordingSink());
    custom.setEnabled(false);
    Logger::setSystemLogger(custom);
    // system still refers to the shared object, so it shows the new flag and tag without being
    // fetched again.
    EXPECT_FALSE(system.isEnabled());
    EXPECT_EQ(system.getTag(), "game");

    Logger::setSystemLogger(Logger::nullLogger());
    EXPECT_TRUE(system.isEnabled());
    EXPECT_EQ(system.getTag(), "");
    // Enabled does not mean that something is written: the null logger's missing output came along
    // with its flag, so this message is dropped unformatted.
    system.error("%s", kUnreadable);
    EXPECT_TRUE(calls_.empty());

    Logger::setSystemLogger(custom);
    // custom is a separate object and still has its cleared flag, which was copied again just
    // above; without this call the message below would be dropped.
    system.setEnabled(true);
    Logger::setSystemLogger(system);  // from itself: tag and flag stay
    EXPECT_EQ(system.getTag(), "game");
    EXPECT_TRUE(system.isEnabled());
    system.info("kept sink");
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].tag, "game");
}

TEST_F(LoggerTest, CopiesCarryTheirOwnFlag) {
    Logger original("copy", recordingSink());
    Logger copy = original;
    copy.setEnabled(false);
    copy.error("dropped");
    original.error("kept");
    // Both loggers feed the same calls_, so a single entry proves that the copy was silenced and
    // the original was not.
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].message, "kept");
}

}  // namespace
