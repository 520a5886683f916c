// One change written to two files of the writable folder as one commit: the saved data and the
// wallet. A commit first writes the journal ("tank_game_commit.json": every file's whole new
// content), then each file, then removes the journal. A kill before the journal is complete
// leaves both files as they were; a kill after it leaves a journal that the next launch
// completes (recover), before either file is read. Each write is the engine's atomic one, so
// no file is ever half written. Engine thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fortara {

class SaveJournal {
public:
    static constexpr const char* kFileName = "tank_game_commit.json";

    // One file of a commit: its name in the writable folder, its whole new content, and the
    // writer that puts the content in place (with the file's own backup); false when it failed.
    struct File {
        std::string name;
        std::string content;
        std::function<bool(const std::string& content)> write;
    };

    // Writes every file, through the journal when there is more than one. False when any write
    // failed; the caller keeps its changes unwritten and commits them again later, and a journal
    // left behind is completed by the next launch.
    static bool commit(const std::string& folder, const std::vector<File>& files);
    // At launch, before either file is read: completes a journal left by a killed commit and
    // removes it. A journal that does not parse, or names other files, is moved aside
    // ("<journal>.corrupt-<time>") with one error line, and the files stay as they are.
    static void recover(const std::string& folder);

    // The files a journal may name.
    static bool isJournaledFile(const std::string& name);
};

}  // namespace fortara
