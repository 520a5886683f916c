// The key-value store and its file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    // Saving and loading both ask here, so an id is always read in the mode it was written in.
    // Reading a tagged entry as None would return the tag as part of the value.
    static Encryption modeOf(DataId id) {
        return id >= 9 ? Encryption::TagKeyValue : id == 8 ? Encryption::TagValue : Encryption::None;
    }
    ~TestPreferences() = default;

protected:
    // The key is the id followed by the suffix: id 4 with the argument 1 is stored under "4___1".
    void onSaving(DataId id, const std::string& suffix, const std::string& value) override {
        save(std::to_string(id) + suffix, value, modeOf(id));
    }
    // A missing key and a failed tag end the same way: the value is replaced by the default and
    // the load still counts as successful. This is why a 7 in the tests below means that nothing
    // usable was found.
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
        // The process id and the test name keep runs side by side out of each other's folder. The
        // folder is emptied first in case an earlier run left one with the same name.
        folder_ = fs::temp_directory_path() /
                  ("fortara-prefs-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Has to be set before a store opens, because open() passes a bare file name. path_ is the
        // full path at which the tests expect that file.
        engine::FileUtils::getInstance()->setWritablePath(folder_.string() + "/");
        path_ = (folder_ / "tank_game_data.json").string();
    }
    void TearDown() override {
        // FileUtils is shared by the whole process, so the path is reset before the folder it
        // points to disappears.
        engine::FileUtils::getInstance()->setWritablePath("");
        fs::remove_all(folder_);
    }

    // Pending saves reach the file during this step, so a test that reads the file after a save
    // calls it first.
    void frame() { engine::Director::getInstance()->stepFrame(1.f / 60.f); }
    void writeFile(const std::string& path, const std::string& text) {
        engine::FileUtils::getInstance()->writeStringToFile(text, path);
    }
    std::string readFile(const std::string& path) { return engine::FileUtils::getInstance()->getStringFromFile(path); }
    // set and get take no store argument, so a store has to be alive when they are called. Tests
    // close one store before they open the next.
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
    // Both saves went to the same key, so the single write holds only the later value, 20.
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
    // The tag is the hash of key and value joined without a separator: "9" and "1500" give
    // "91500". Loading without a mode skips the check and leaves the tag on.
    ASSERT_TRUE(store->load("9", raw, Preferences::Encryption::None));
    EXPECT_EQ(raw, "1500_" + generateSha1("91500")) << "mode 0 gives the whole stored text";
    // Closed before the rows below write the file by hand, so that get reads from each reopened
    // store and not from this one.
    store.reset();

    struct Case {
        const char* name;
        std::string file;
        long long expected;
    };
    const std::string tag = generateSha1("91500");
    // The edited row keeps the tag of 1500 beside the value 9999, so the hash of "99999" does not
    // match. In the moved row, key 9 carries a tag made from "101500", which would fit key 10 but
    // not "91500". A value without any tag is refused too, and each refusal ends in the default 7.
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
    // The backup holds 5, so a 5 shows that it was read. An empty object is a valid file and keeps
    // the backup out of play. A member that is not a string is dropped, but the file around it
    // still counts as readable. Text after a complete object spoils the whole file, so its 9 is
    // not used.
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
        // Each row gets a new folder, or files moved aside in earlier rows would be counted again
        // below.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeFile(path_ + ".bak", R"({"4___1":"5"})");
        writeFile(path_, c.file);
        {
            // The capture must start before the store opens, since the errors are logged while the
            // file is being read.
            android::ScopedLogCapture capture(false);
            auto store = open();
            const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
            // A fatal check, because the lines below index errors[0].
            ASSERT_EQ(errors.size(), c.movedAside ? 1u : 0u);
            if (c.movedAside) {
                EXPECT_NE(errors[0].text.find("moved to"), std::string::npos) << errors[0].text;
                EXPECT_NE(errors[0].text.find("reading the backup"), std::string::npos) << errors[0].text;
            }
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
    // The second write turns the file holding 1 into the backup and puts 2 in its place.
    frame();
    EXPECT_EQ(readFile(path_), R"({"4___1":"2"})");
    EXPECT_EQ(readFile(path_ + ".bak"), R"({"4___1":"1"})");
    // The main file lost some other way: the backup serves, with an error line.
    fs::remove(path_);
    // Both saves are already written, so closing the store writes nothing and the main file is
    // still missing when the next store opens.
    store.reset();
    android::ScopedLogCapture capture(false);
    store = open();
    EXPECT_EQ(get<Score>(1u), 1);
    const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("missing; reading the backup"), std::string::npos) << errors[0].text;
}

TEST_F(PreferencesTest, CorruptFilesMovedAsideInOneSecondKeepTheirOwnNames) {
    for (const char* corrupt : {"{\"first", "{\"second"}) {
        writeFile(path_, corrupt);
        // The returned store is destroyed at once; opening alone is enough to move the bad file
        // away. Both rounds normally fall within one second, so names built from the second alone
        // would clash and one of the two texts would be lost.
        open();
    }
    std::vector<std::string> asides;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            asides.push_back(readFile(entry.path().string()));
        }
    }
    // A directory is listed in no fixed order, so the texts are sorted before they are compared.
    std::sort(asides.begin(), asides.end());
    EXPECT_EQ(asides, (std::vector<std::string>{"{\"first", "{\"second"}));
}

TEST_F(PreferencesTest, TemporaryFilesOfAKilledWriterGoAtTheNextStart) {
    const std::vector<std::string> leftovers = {path_ + ".tmp", path_ + ".tmp-4242-0", path_ + ".tmp.tmp-4242-1"};
    for (const std::string& leftover : leftovers) {
        // The leftovers are well formed and hold 9, so reading one by mistake would show up as a
        // score of 9 where the default 7 is expected.
        writeFile(leftover, "{\"4___1\":\"9\"}");
    }
    const std::string unrelated = (folder_ / "other.json.tmp-1-1").string();
    writeFile(unrelated, "{}");
    auto store = open();
    for (const std::string& leftover : leftovers) {
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    }
    EXPECT_TRUE(fs::exists(unrelated)) << "only this store's temporary files";
    EXPECT_EQ(get<Score>(1u), 7) << "a temporary file is never read as saved data";
}

TEST_F(PreferencesTest, SavesBeforeInitialisationWaitInMemory) {
    const fs::path workingFolder = fs::current_path();
    const fs::path scratch = folder_ / "working";
    fs::create_directories(scratch);
    // Without a file name, a careless write would land in the working folder, so an empty one is
    // made current to catch it. The old folder must be restored before TearDown deletes this one.
    // The checks in between are non-fatal, so a failed one does not skip the restore.
    fs::current_path(scratch);
    {
        TestPreferences store;
        store.save("4___1", "3", Preferences::Encryption::None);
        frame();
        store.flush();
        EXPECT_TRUE(fs::is_empty(scratch)) << "nothing written to the working folder";
        store.initializeWithFilename("tank_game_data.json");
        std::string value;
        // The entry saved earlier has to survive initialisation, which must not replace the
        // waiting entries with the contents of the file.
        EXPECT_TRUE(store.load("4___1", value, Preferences::Encryption::None));
        EXPECT_EQ(value, "3");
        frame();
        EXPECT_EQ(readFile(path_), R"({"4___1":"3"})") << "written at the first step after initialisation";
    }
    fs::current_path(workingFolder);
    // Looked at again after the store is gone, because destruction is another moment at which a
    // store writes.
    EXPECT_TRUE(fs::is_empty(scratch));
}

TEST_F(PreferencesTest, PendingSavesAreWrittenOnDestructionAndFlush) {
    auto store = open();
    set<Score>(11, 2u);
    store->flush();
    EXPECT_EQ(readFile(path_), R"({"4___2":"11"})");
    set<Score>(12, 2u);
    // No frame runs after the save of 12, so only the destructor can have written it.
    store.reset();
    EXPECT_EQ(readFile(path_), R"({"4___2":"12"})");
}

TEST_F(PreferencesTest, AFailedWriteLeavesTheOldFileAndIsRetriedAtTheNextSaveOrFlush) {
    auto store = open();
    set<Score>(1, 1u);
    frame();
    auto* files = engine::FileUtils::getInstance();
    files->setWriteFailureAfterBytesForTesting(3);  // a full disk
    android::ScopedLogCapture capture(false);
    set<Score>(2, 1u);
    // A failed write is not tried again by later frames. The value stays unwritten in memory until
    // a save or a flush asks for it.
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    // The failed attempt stopped after 3 bytes, yet the old content is whole, so those bytes did
    // not go into the main file.
    EXPECT_EQ(readFile(path_), R"({"4___1":"1"})");
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 1u) << "one attempt, not one a frame";

    // The failure setting sits on the shared FileUtils and must be cleared before the test ends,
    // or writes in later tests would fail as well.
    files->setWriteFailureAfterBytesForTesting(std::nullopt);
    frame();
    EXPECT_EQ(readFile(path_), R"({"4___1":"1"})") << "no save since: no write";
    store->flush();
    EXPECT_EQ(readFile(path_), R"({"4___1":"2"})") << "a flush writes what is unwritten";

    files->setWriteFailureAfterBytesForTesting(3);
    set<Score>(3, 1u);
    frame();
    files->setWriteFailureAfterBytesForTesting(std::nullopt);
    // This save touches a different key. The 3 left over from the failed write must still arrive
    // with it, because a write holds all entries and not just the changed one.
    set<Score>(4, 2u);
    frame();
    Preferences::TextMap written;
    ASSERT_TRUE(parseSavedData(readFile(path_), written));
    EXPECT_EQ(written, (Preferences::TextMap{{"4___1", "3"}, {"4___2", "4"}})) << "the next save writes everything";
}

TEST_F(PreferencesTest, EscapesAndUtf8AreKept) {
    auto store = open();
    set<Name>(std::string("quote\" back\\ tab\t caf\xc3\xa9"));
    frame();
    // The quote, the backslash and the tab are written as JSON escapes, while the two UTF-8 bytes
    // of the accented letter go through unchanged.
    EXPECT_EQ(readFile(path_), "{\"5\":\"quote\\\" back\\\\ tab\\t caf\xc3\xa9\"}");
    store.reset();
    // Reopening makes the value come from the parsed file; the first store would have answered
    // from memory.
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
    // An input that fills its block exactly needs another block for the padding alone.
    EXPECT_EQ(generateSha1(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}

// The crash test's child: saves every item with the round number, writes the file and, once the
// write has returned, tells the parent the round through the pipe. With truncatingWriter it
// writes the file in place instead (truncate, then write piece by piece), the way a store must
// not: the check below must catch it.
[[noreturn]] void saveRoundsUntilKilled(TestPreferences& store, int items, bool truncatingWriter, int pipe) {
    std::string first;
    // A new child carries on from the round in the file, so numbers keep growing from one kill to
    // the next and the parent can compare them. std::stoll stops at the underscore: "12_ppp" gives
    // 12.
    long long round = store.load("0", first, Preferences::Encryption::None) ? std::stoll(first) : 0;
    for (;;) {
        ++round;
        Preferences::TextMap entries;
        for (int item = 0; item < items; ++item) {
            // The padding makes the file about 50 KB. Written in place, that takes nearly 100
            // pieces of 512 bytes, which leaves plenty of moments for a kill to land in.
            const std::string value = std::to_string(round) + "_" + std::string(1000, 'p');
            store.save(std::to_string(item), value, Preferences::Encryption::None);
            entries[std::to_string(item)] = value;
        }
        if (truncatingWriter) {
            // O_TRUNC empties the file before the first piece is written, so a kill from here
            // until the last piece leaves it empty or cut short.
            const int fd = ::open(store.getFilePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const std::string text = serializeSavedData(entries);
            for (std::size_t at = 0; at < text.size(); at += 512) {
                (void)!::write(fd, text.data() + at, std::min<std::size_t>(512, text.size() - at));
            }
            ::close(fd);
            store.merge();
        } else {
            store.flush();
        }
        (void)!::write(pipe, &round, sizeof round);
    }
}

// Kills a writing child at random moments; after every kill the loaded state must be one complete
// round, no older than the last round the child reported written, and never empty once one was.
// Gives the first fault found, or nothing.
std::optional<std::string> killWritersAndCheck(const std::function<std::unique_ptr<TestPreferences>()>& open,
                                               int kills, bool truncatingWriter) {
    constexpr int kItems = 49;
    // The fixed seed repeats the same delays on every run, though where a kill lands in the
    // child's work still depends on scheduling.
    std::mt19937 random(12345);
    // The lowest round the next load may show. It is carried across kills and never goes down.
    long long newestSeen = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const std::string at = "kill " + std::to_string(kill) + ": ";
        int fds[2];
        if (::pipe(fds) != 0) {
            return at + "no pipe";
        }
        const pid_t child = ::fork();
        if (child < 0) {
            return at + "no fork";
        }
        if (child == 0) {
            ::close(fds[0]);
            // The child opens its own store after the fork. The parent has none open at that
            // point, since its store ends with each pass of the loop. The call below does not
            // return, so the child never gets back into the test runner.
            auto store = open();
            saveRoundsUntilKilled(*store, kItems, truncatingWriter, fds[1]);
        }
        ::close(fds[1]);
        // The wait is between 2 ms and just under 22 ms, so some kills come during start-up and
        // others after many rounds.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone, so nothing else touches the files when the
        // parent opens them.
        int status = 0;
        ::waitpid(child, &status, 0);
        long long reported = 0;
        // Reports already in the pipe outlive the child. The loop ends at end of file, which is
        // reached only because the child is dead and the parent has closed its own writing end.
        while (::read(fds[0], &reported, sizeof reported) == sizeof reported) {
            newestSeen = std::max(newestSeen, reported);
        }
        ::close(fds[0]);

        auto store = open();
        std::string first;
        // An empty store is acceptable only while no round has been reported or loaded, as when a
        // child dies before its first write is complete.
        if (!store->load("0", first, Preferences::Encryption::None)) {
            if (newestSeen > 0) {
                return at + "empty store after round " + std::to_string(newestSeen) + " was written";
            }
            continue;
        }
        const long long round = std::stoll(first);
        // A round newer than the last report is fine: the kill can fall between the finished write
        // and its report. An older one means that a finished write was lost.
        if (round < newestSeen) {
            return at + "round " + std::to_string(round) + " loaded, older than the written " +
                   std::to_string(newestSeen);
        }
        // Whole values are compared, so an item starting with "11_" beside a first item starting
        // with "12_" is caught as a mix of two rounds.
        for (int item = 1; item < kItems; ++item) {
            std::string value;
            if (!store->load(std::to_string(item), value, Preferences::Encryption::None) || value != first) {
                return at + "item " + std::to_string(item) + " missing or from another round";
            }
        }
        // A loaded round counts as kept even if it was never reported, so later loads may not fall
        // behind it.
        newestSeen = round;
    }
    return std::nullopt;
}

TEST_F(PreferencesTest, KilledWritersAlwaysLeaveTheNewestCompleteState) {
    EXPECT_EQ(killWritersAndCheck([this] { return open(); }, 100, false), std::nullopt);
    // The last step of the check opens a store, which clears what the last killed child left, so
    // no temporary file should remain.
    std::vector<std::string> temporaries;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos) {
            temporaries.push_back(entry.path().filename().string());
        }
    }
    // The message is built only when the expectation fails, so temporaries[0] is not read from an
    // empty list.
    EXPECT_TRUE(temporaries.empty()) << temporaries.size() << " temporary files left, e.g. " << temporaries[0];
}

// The check above can fail: a writer that truncates the file in place is caught.
TEST_F(PreferencesTest, TheKillCheckCatchesAWriterThatTruncatesInPlace) {
    // Damaged files are expected here, so the errors logged while reading them are captured.
    android::ScopedLogCapture quiet(false);
    // One kill could miss the moment when the file is incomplete; a hundred make a hit very
    // likely, and the check stops at the first fault.
    const auto fault = killWritersAndCheck([this] { return open(); }, 100, true);
    // A fatal check, because the next line dereferences the fault.
    ASSERT_NE(fault, std::nullopt);
    std::printf("caught: %s\n", fault->c_str());
}

}  // namespace
}  // namespace qv
