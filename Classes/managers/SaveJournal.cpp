/*
 * Carries a change of several saved files through an interruption. commit dumps the new contents
 * into one journal, runs each file's own writer and deletes the journal only when every writer
 * succeeded. recover reads such a journal back through parseJournal, writes its contents into the
 * folder and deletes it, or hands an unusable one to moveAside. The two methods share nothing but
 * the journal's path, so the state between them lives on disk.
 */
#include "managers/SaveJournal.h"

#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

// The saved-data file and the wallet file, the only two a commit spans.
constexpr const char* kJournaledFiles[] = {"tank_game_data.json", "tank_game_wallet.json"};
// A journal holds one content per file; a larger one was not written by a commit.
constexpr std::size_t kLargestJournalBytes = 64u << 20;

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// Joined without a separator, so the folder must already end in one.
std::string journalPath(const std::string& folder) {
    return folder + SaveJournal::kFileName;
}

// The file name to content pairs of a journal text; false for anything a commit did not write.
bool parseJournal(const std::string& text, std::vector<std::pair<std::string, std::string>>& files) {
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object
    // and so fails the next test.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        return false;
    }
    const auto list = parsed.find("files");
    if (list == parsed.end() || !list->is_object() || list->empty()) {
        return false;
    }
    for (const auto& [name, content] : list->items()) {
        // recover joins the name to the folder, so an exact match keeps a name like "../other"
        // from becoming a path to write. Pairs added before a refusal stay in the vector; the
        // caller must ignore them when this returns false.
        if (!SaveJournal::isJournaledFile(name) || !content.is_string()) {
            return false;
        }
        files.emplace_back(name, content.get<std::string>());
    }
    return true;
}

void moveAside(const std::string& path) {
    auto* files = engine::FileUtils::getInstance();
    // Whole seconds, so two journals moved within one second would share a name; the loop gives
    // the second "-1", the third "-2".
    const std::string stem = path + ".corrupt-" + std::to_string(engine::Clock::get().wallClockMicros() / 1000000);
    std::string aside = stem;
    for (int n = 1; files->isFileExist(aside); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    files->renameFile(path, aside);
    logger().error("SaveJournal: %s is not a commit's journal; moved to %s, the saved files stay as they are",
                   path.c_str(), aside.c_str());
}

}  // namespace

bool SaveJournal::isJournaledFile(const std::string& name) {
    for (const char* known : kJournaledFiles) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

bool SaveJournal::commit(const std::string& folder, const std::vector<File>& files) {
    if (files.size() == 1) {
        return files.front().write(files.front().content);
    }
    auto* utils = engine::FileUtils::getInstance();
    const std::string journal = journalPath(folder);
    try {
        nlohmann::json list = nlohmann::json::object();
        for (const File& file : files) {
            list[file.name] = file.content;
        }
        const nlohmann::json record = {{"files", std::move(list)}};
        // The journal has to be written before the first writer runs, or a stop between two
        // writers would leave nothing to complete from. The replace handler turns bytes that are
        // not UTF-8 into U+FFFD, where dump would otherwise throw.
        if (!utils->writeStringToFile(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                      journal)) {
            logger().error("SaveJournal: could not write %s; nothing of the change is written", journal.c_str());
            return false;
        }
    } catch (const std::exception& e) {
        // Only allocation throws here; the change stays unwritten.
        logger().error("SaveJournal: the journal was not made: %s", e.what());
        return false;
    }
    bool written = true;
    for (const File& file : files) {
        // The writer stands left of &&, so it runs even after an earlier one failed.
        written = file.write(file.content) && written;
    }
    if (!written) {
        // The journal stays: the next commit writes a newer one, or the next launch completes it.
        logger().error("SaveJournal: a file of the change was not written; the journal %s is kept", journal.c_str());
        return false;
    }
    // Comes last: a stop just before it only makes recover write the journal's contents once more.
    utils->removeFile(journal);
    return true;
}

void SaveJournal::recover(const std::string& folder) {
    auto* utils = engine::FileUtils::getInstance();
    const std::string journal = journalPath(folder);
    if (!utils->isFileExist(journal)) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> files;
    bool ok = false;
    try {
        const std::string text = utils->getStringFromFile(journal);
        // The limit is 64 * 1048576 = 67108864 bytes, tested before the parser sees the text.
        ok = !text.empty() && text.size() <= kLargestJournalBytes && parseJournal(text, files);
    } catch (const std::exception& e) {
        logger().error("SaveJournal: %s cannot be read: %s", journal.c_str(), e.what());
        ok = false;
    }
    if (!ok) {
        moveAside(journal);
        return;
    }
    for (const auto& [name, content] : files) {
        // The journal holds names and contents but no writers, so the contents go straight to the
        // files. After a failure the next launch starts again from the first file, which rewrites
        // the same content.
        if (!utils->writeStringToFile(content, folder + name)) {
            logger().error("SaveJournal: could not complete %s from the journal; it is kept for the next launch",
                           name.c_str());
            return;
        }
    }
    utils->removeFile(journal);
    logger().info("SaveJournal: completed the change a stopped write left in %s", journal.c_str());
}

}  // namespace fortara
