// The crash log through the real bridge and the Java part's crash-log tags.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "managers/CrashlyticsAgent.h"

namespace {

using android::JavaTestControl;
using fortara::CrashlyticsAgent;
using Lines = std::vector<std::string>;

// The Java part reads its environment when the JVM starts, after static initialisation.
const std::string kCrashLogFile = [] {
    // The process id keeps test processes running side by side from sharing one file.
    const std::string path = ::testing::TempDir() + "fortara-crash-log-" + std::to_string(getpid()) + ".txt";
    // The last argument replaces a value inherited from the shell, so the Java part writes to the
    // same file that the last test reads.
    setenv("FORTARA_CRASH_LOG", path.c_str(), 1);
    return path;
}();

// The ring's size in the Java part.
constexpr std::size_t kKeptLines = 500;

// The agent is one instance for the whole process, so the suite initializes it only if no earlier
// suite has. The tests compare complete line lists and therefore rely on the reset before each of
// them.
class CrashLogJvmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!CrashlyticsAgent::getInstance().isInitialized()) {
            CrashlyticsAgent::getInstance().initialize();
        }
    }
    static void TearDownTestSuite() { std::remove(kCrashLogFile.c_str()); }
    void SetUp() override { JavaTestControl::reset(); }
    void TearDown() override { JavaTestControl::reset(); }

    CrashlyticsAgent& agent_ = CrashlyticsAgent::getInstance();
};

TEST_F(CrashLogJvmTest, LinesArriveUnchangedAndInOrder) {
    // The empty string must arrive as a line of its own. The last line holds UTF-8 sequences of
    // two, three and four bytes.
    const Lines lines = {
        "void fortara::Game::savePlayerData()",
        "virtual void fortara::PrivacyDialog::resume()",
        "void fortara::Game::startGame(): level 17",
        "file: /src/Classes/managers/Preferences.cpp function: void fortara::Preferences::load() line:42",
        "",
        "void fortara::Game::hello(): Jos\xC3\xA9 \xE5\x9D\xA6\xE5\x85\x8B \xF0\x9F\x98\x80",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The fourth line goes through logError, which shows that both calls feed one list in call
        // order.
        i == 3 ? agent_.logError(lines[i]) : agent_.logDebug(lines[i]);
    }
    EXPECT_EQ(JavaTestControl::crashLogLines(), lines);
}

TEST_F(CrashLogJvmTest, ALineFromAnotherNativeThreadArrives) {
    agent_.logDebug("engine thread");
    std::thread sdkThread(
        [this] { agent_.logDebug("void fortara::RemoteConfig::onFetched(): Fetched result = 1"); });
    // Joining before the read makes the order certain: the first line was logged before the thread
    // began, the second before it ended.
    sdkThread.join();
    EXPECT_EQ(JavaTestControl::crashLogLines(),
              (Lines{"engine thread", "void fortara::RemoteConfig::onFetched(): Fetched result = 1"}));
}

TEST_F(CrashLogJvmTest, ALineThatIsNotUtf8IsDroppedWithAnErrorLine) {
    {
        android::ScopedLogCapture capture(false);
        // \xE5 opens a three-byte sequence whose last byte is absent here; \xFF below cannot occur
        // in UTF-8 at all.
        EXPECT_NO_THROW(agent_.logDebug("void fortara::Game::rename(): cut \xE5\x9D"));
        EXPECT_NO_THROW(agent_.logError("\xFF"));
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 2u);
    }
    agent_.logDebug("next");
    // The dropped lines leave no empty entries behind, and the agent still works after them.
    EXPECT_EQ(JavaTestControl::crashLogLines(), Lines{"next"});
}

TEST_F(CrashLogJvmTest, TheJavaPartKeepsTheLatestLinesAndAppendsToTheNamedFile) {
    for (std::size_t i = 0; i <= kKeptLines; ++i) {
        agent_.logDebug("line " + std::to_string(i));
    }
    const Lines kept = JavaTestControl::crashLogLines();
    ASSERT_EQ(kept.size(), kKeptLines);
    EXPECT_EQ(kept.front(), "line 1");
    EXPECT_EQ(kept.back(), "line " + std::to_string(kKeptLines));

    // Earlier tests of this process may have appended before; these lines come last.
    std::ifstream file(kCrashLogFile);
    Lines appended;
    for (std::string line; std::getline(file, line);) {
        appended.push_back(line);
    }
    // Also guards the subtraction below, which would wrap round in a shorter list.
    ASSERT_GE(appended.size(), kKeptLines + 1) << kCrashLogFile;
    // The file keeps what the ring lost. With 501 lines this is index 0; with 510 it is index 9,
    // past the nine older ones.
    EXPECT_EQ(appended[appended.size() - kKeptLines - 1], "line 0");
    EXPECT_EQ(appended.back(), "line " + std::to_string(kKeptLines));
}

}  // namespace
