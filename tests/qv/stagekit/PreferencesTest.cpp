// The key-value store and its file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "qv/stagekit/QVPreferences.h"
#include "qv/stagekit/Sha1.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Ids 9 and up are tagged over key and value, id 8 over the value; the rest plain.
class TestPreferences final : public Preferences {
public:
    static Encryption modeOf(DataId id) {
        return id >= 9 ? Encryption::TagKeyValue : id == 8 ? Encryption::TagValue : Encryption::None;
    }
    ~TestPreferences() = default;

protected:
    void onSaving(DataId id, const std::string& suffix, const std::string& value) override {
        save(std::to_string(id) + suffix, value, modeOf(id));
    }
    bool onLoading(DataId id, const std::string& suffix, std::string& value) override {
        if (load(std::to_string(id) + suffix, value, modeOf(id))) {
            return true;
        }
        value = getDefaultValue(id, suffix);
        return true;
    }
    std::string getDefaultValue(DataId, const std::string&) const override { return "7"; }
    std::string calculateHash(const std::string& text) const override { return generateSha1(text); }
};

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("fortara-prefs-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::FileUtils::getInstance()->setWritablePath(folder_.string() + "/");
        path_ = (folder_ / "tank_game_data.json").string();
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setWritablePath("");
        fs::remove_all(folder_);
    }

    void frame() { engine::Director::getInstance()->stepFrame(1.f / 60.f); }
    void writeFile(const std::string& path, const std::string& text) {
        engine::FileUtils::getInstance()->writeStringToFile(text, path);
    }
    std::string readFile(const std::string& path) { return engine::FileUtils::getInstance()->getStringFromFile(path); }
    std::unique_ptr<TestPreferences> open() {
        auto store = std::make_unique<TestPreferences>();
        store->initializeWithFilename("tank_game_data.json");
        return store;
    }

    fs::path folder_;
    std::string path_;
};

using Score = DataInfo<4, int, unsigned int>;
using Name = DataInfo<5, std::string>;
using Coins = DataInfo<9, long long>;
using Motto = DataInfo<10, std::string>;

TEST_F(PreferencesTest, SavesBatchIntoOneWritePerFrame) {
    auto store = open();
    set<Score>(10, 1u);
    set<Score>(20, 1u);
    EXPECT_EQ(get<Score>(1u), 20) << "read back before any write";
    EXPECT_FALSE(fs::exists(path_));
    frame();
    EXPECT_EQ(readFile(path_), R"({"4___1":"20"})");

    // No save, no file access: a removed file stays removed.
    fs::remove(path_);
    frame();
    frame();
    EXPECT_FALSE(fs::exists(path_));
    set<Score>(20, 1u);
    frame();
    EXPECT_TRUE(fs::exists(path_)) << "a save rewrites the file even with the value unchanged";
}

TEST_F(PreferencesTest, TaggedEntries) {
    auto store = open();
    set<Coins>(1500);
    set<Name>(std::string("a_b_c"));
    set<Motto>(std::string("x_y"));
    frame();
    EXPECT_EQ(get<Motto>(), "x_y") << "only the last '_' splits off the tag";

    std::string raw;
    ASSERT_TRUE(store->load("9", raw, Preferences::Encryption::None));
    EXPECT_EQ(raw, "1500_" + generateSha1("91500")) << "mode 0 gives the whole stored text";
    store.reset();

    struct Case {
        const char* name;
        std::string file;
        long long expected;
    };
    const std::string tag = generateSha1("91500");
    const Case cases[] = {
        {"intact", R"({"9":"1500_)" + tag + R"("})", 1500},
        {"value edited", R"({"9":"9999_)" + tag + R"("})", 7},
        {"moved to another key", R"({"11":"1500_)" + generateSha1("111500") + R"(","9":"1500_)" +
                                     generateSha1("101500") + R"("})",
         7},
        {"no tag", R"({"9":"1500"})", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, c.file);
        auto reopened = open();
        EXPECT_EQ(get<Coins>(), c.expected);
    }
    // A value-only tag verifies under any key.
    TestPreferences probe;
    EXPECT_TRUE(probe.decrypt(probe.encrypt("42"), raw));
    EXPECT_EQ(raw, "42");
}

TEST_F(PreferencesTest, UnreadableFilesFallBackToTheBackup) {
    struct Case {
        const char* name;
        const char* file;
        bool movedAside;
        int expected;  // the score read back; 0 when the store starts empty
    };
    const Case cases[] = {
        {"empty object", "{}", false, 0},
        {"corrupt", "{\"4___1\":", true, 5},
        {"trailing text", R"({"4___1":"9"} x)", true, 5},
        {"empty file", "", true, 5},
        {"not an object", "[1,2]", true, 5},
        {"non-string member skipped", R"({"4___1":3,"4___2":"8"})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeFile(path_ + ".bak", R"({"4___1":"5"})");
        writeFile(path_, c.file);
        {
            auto store = open();
            EXPECT_EQ(get<Score>(1u), c.expected == 0 ? 7 : c.expected);  // 7: the default
        }
        int asides = 0;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            asides += entry.path().filename().string().find(".corrupt-") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(asides, c.movedAside ? 1 : 0);
    }

    // Neither file readable: an empty start, and the next save makes a good file.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    writeFile(path_, "{");
    writeFile(path_ + ".bak", "}");
    auto store = open();
    EXPECT_EQ(get<Score>(1u), 7);
    set<Score>(3, 1u);
    frame();
    EXPECT_EQ(readFile(path_), R"({"4___1":"3"})");
}

TEST_F(PreferencesTest, EachWriteKeepsThePreviousFileAsBackup) {
    auto store = open();
    set<Score>(1, 1u);
    frame();
    set<Score>(2, 1u);
    frame();
    EXPECT_EQ(readFile(path_), R"({"4___1":"2"})");
    EXPECT_EQ(readFile(path_ + ".bak"), R"({"4___1":"1"})");
    // The main file lost between the two renames of a write: the backup serves.
    fs::remove(path_);
    store.reset();
    store = open();
    EXPECT_EQ(get<Score>(1u), 1);
}

TEST_F(PreferencesTest, PendingSavesAreWrittenOnDestructionAndFlush) {
    auto store = open();
    set<Score>(11, 2u);
    store->flush();
    EXPECT_EQ(readFile(path_), R"({"4___2":"11"})");
    set<Score>(12, 2u);
    store.reset();
    EXPECT_EQ(readFile(path_), R"({"4___2":"12"})");
}

TEST_F(PreferencesTest, AFailedWriteLeavesTheOldFileAndIsRetried) {
    auto store = open();
    set<Score>(1, 1u);
    frame();
    auto* files = engine::FileUtils::getInstance();
    files->setWriteFailureAfterBytesForTesting(3);
    set<Score>(2, 1u);
    frame();
    EXPECT_EQ(readFile(path_), R"({"4___1":"1"})");
    files->setWriteFailureAfterBytesForTesting(std::nullopt);
    frame();
    EXPECT_EQ(readFile(path_), R"({"4___1":"2"})") << "the unwritten saves go out at the next step";
}

TEST_F(PreferencesTest, EscapesAndUtf8AreKept) {
    auto store = open();
    set<Name>(std::string("quote\" back\\ tab\t caf\xc3\xa9"));
    frame();
    EXPECT_EQ(readFile(path_), "{\"5\":\"quote\\\" back\\\\ tab\\t caf\xc3\xa9\"}");
    store.reset();
    store = open();
    EXPECT_EQ(get<Name>(), "quote\" back\\ tab\t caf\xc3\xa9");
}

TEST(Sha1Test, KnownAnswers) {
    EXPECT_EQ(generateSha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(generateSha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(generateSha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(generateSha1(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // Lengths around the block and padding edges.
    for (std::size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u}) {
        const std::string hash = generateSha1(std::string(n, 'x'));
        EXPECT_EQ(hash.size(), 40u);
        EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_EQ(generateSha1(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}

// A child process saves and flushes in a loop and is killed at random moments; whatever it
// left must load to a complete state.
TEST_F(PreferencesTest, KilledWritersLeaveACompleteFile) {
    constexpr int kItems = 49;
    constexpr int kKills = 50;
    std::mt19937 random(12345);
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = open();
            for (long long round = 1;; ++round) {
                for (int item = 0; item < kItems; ++item) {
                    store->save(std::to_string(item), std::to_string(round) + std::string(1000, 'p'),
                                Preferences::Encryption::None);
                }
                store->flush();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        auto store = open();
        std::string first;
        if (!store->load("0", first, Preferences::Encryption::None)) {
            continue;  // killed before its first write finished: nothing to check yet
        }
        for (int item = 1; item < kItems; ++item) {
            std::string value;
            ASSERT_TRUE(store->load(std::to_string(item), value, Preferences::Encryption::None))
                << "kill " << kill << ": item " << item << " missing";
            ASSERT_EQ(value, first) << "kill " << kill << ": items from different rounds";
        }
    }
}

}  // namespace
}  // namespace qv
