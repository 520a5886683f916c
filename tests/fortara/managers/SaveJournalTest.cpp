// The commit journal of the saved data and the wallet: a journal a kill left is completed at the
// next launch, one that is not a commit's is moved aside without touching a file, and a commit
// whose second write fails keeps its journal for that launch.
#include "managers/SaveJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "fortara/managers/PreferencesFixture.h"

namespace fortara_test {
namespace {

using fortara::SaveJournal;
namespace fs = std::filesystem;

// Borrows the folder and writable path of PreferencesTest without calling launch(), so no store is
// open that could write the data file on its own.
class SaveJournalTest : public PreferencesTest {
protected:
    std::string folder() const { return folder_.string() + "/"; }
    void put(const std::string& name, const std::string& text) const {
        engine::FileUtils::getInstance()->writeStringToFile(text, folder() + name);
    }
    std::string read(const std::string& name) const {
        const std::string path = folder() + name;
        auto* files = engine::FileUtils::getInstance();
        // "(none)" tells a missing file from an empty one.
        return files->isFileExist(path) ? files->getStringFromFile(path) : "(none)";
    }
    std::vector<std::string> asides() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 matches at the start of the name alone. What follows .corrupt-
            // is left open.
            if (name.rfind(std::string(SaveJournal::kFileName) + ".corrupt-", 0) == 0) {
                found.push_back(name);
            }
        }
        return found;
    }
};

// A journal is taken whole or not at all. The row naming ../outside.json also holds a good D2 for
// the data file, yet that file stays at D1, so all entries must be checked before the first write.
// An empty files object is refused as well, and a file the journal doesn't name keeps its text.
TEST_F(SaveJournalTest, ALaunchCompletesACommitsJournalAndSetsAsideAnyOtherWithoutTouchingAFile) {
    const struct {
        const char* name;
        std::string journal;
        const char* data;    // the saved-data file after the launch
        const char* wallet;  // the wallet file after
        bool asideKept;
    } rows[] = {
        {"a commit's journal", R"({"files":{"tank_game_data.json":"D2","tank_game_wallet.json":"W2"}})", "D2", "W2",
         false},
        {"the wallet alone", R"({"files":{"tank_game_wallet.json":"W2"}})", "D1", "W2", false},
        {"cut short", R"({"files":{"tank_game_data.json":"D2","tank_ga)", "D1", "W1", true},
        {"another file named", R"({"files":{"tank_game_data.json":"D2","../outside.json":"X"}})", "D1", "W1", true},
        {"a content not a text", R"({"files":{"tank_game_data.json":7}})", "D1", "W1", true},
        {"no files", R"({"files":{}})", "D1", "W1", true},
        {"not an object", R"(["tank_game_data.json"])", "D1", "W1", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share a folder, and an aside left by the row before would spoil the count
        // below.
        for (const std::string& name : asides()) {
            fs::remove(folder_ / name);
        }
        put("tank_game_data.json", "D1");
        put("tank_game_wallet.json", "W1");
        put(SaveJournal::kFileName, row.journal);
        SaveJournal::recover(folder());
        EXPECT_EQ(read("tank_game_data.json"), row.data);
        EXPECT_EQ(read("tank_game_wallet.json"), row.wallet);
        EXPECT_EQ(read(SaveJournal::kFileName), "(none)") << "the journal is gone, done or set aside";
        EXPECT_EQ(asides().size(), row.asideKept ? 1u : 0u);
        // The place ../outside.json would land if the name were joined to the folder.
        EXPECT_FALSE(fs::exists(folder_.parent_path() / "outside.json"));
    }
}

// The data file gets D2, then the wallet's writer refuses, leaving the pair half changed. commit()
// reports false, and the journal it leaves behind holds the wallet's new text, so recover() can
// write W2 without that writer.
TEST_F(SaveJournalTest, ACommitWhoseSecondWriteFailsKeepsItsJournalForTheNextLaunch) {
    put("tank_game_data.json", "D1");
    put("tank_game_wallet.json", "W1");
    auto* files = engine::FileUtils::getInstance();
    const auto writeTo = [&](const std::string& name) {
        // name is captured by value because the writer is called after writeTo has returned, when
        // the temporary string behind its parameter is gone.
        return [this, files, name](const std::string& text) { return files->writeStringToFile(text, folder() + name); };
    };
    const std::vector<SaveJournal::File> failing = {
        {"tank_game_data.json", "D2", writeTo("tank_game_data.json")},
        {"tank_game_wallet.json", "W2", [](const std::string&) { return false; }},
    };
    EXPECT_FALSE(SaveJournal::commit(folder(), failing));
    EXPECT_EQ(read("tank_game_data.json"), "D2");
    EXPECT_EQ(read("tank_game_wallet.json"), "W1");
    SaveJournal::recover(folder());
    EXPECT_EQ(read("tank_game_wallet.json"), "W2") << "the next launch completes the change";
    EXPECT_EQ(read(SaveJournal::kFileName), "(none)");

    const std::vector<SaveJournal::File> both = {
        {"tank_game_data.json", "D3", writeTo("tank_game_data.json")},
        {"tank_game_wallet.json", "W3", writeTo("tank_game_wallet.json")},
    };
    EXPECT_TRUE(SaveJournal::commit(folder(), both));
    EXPECT_EQ(read("tank_game_data.json"), "D3");
    EXPECT_EQ(read("tank_game_wallet.json"), "W3");
    // Here commit() removes the journal itself once both writes succeed; no recover() has run
    // since.
    EXPECT_EQ(read(SaveJournal::kFileName), "(none)");
}

}  // namespace
}  // namespace fortara_test
