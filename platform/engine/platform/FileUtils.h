// Files for the engine and the game: read-only assets found through search paths and
// resolution folders, and the writable folder where saved data lives.
//
// Lookup of a relative name: for each search path in order, the name under each resolution
// folder in order, then the name in the search path itself. The resource root is searched
// last unless it is one of the search paths. Absolute names are used as they are. Found paths are cached; changing the
// search paths, the resolution folders or the root empties the cache. All members are
// thread-safe (the texture cache reads files from its loader thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // search paths and resolution folders

    // The folder relative search paths are taken from; defaults to the working directory at
    // start-up. A relative root is taken from the working directory.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;
    // Relative entries are joined to the resource root; every entry ends in '/'.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    // The search paths in lookup order (joined to the root, ending in '/'); the root comes
    // last unless the list holds it already.
    std::vector<std::string> getSearchPaths() const;
    // Folder names such as "ipadhd"; each entry ends in '/'.
    void setSearchResolutionsOrder(const std::vector<std::string>& folders);
    void addSearchResolutionsOrder(const std::string& folder, bool front = false);
    std::vector<std::string> getSearchResolutionsOrder() const;
    // Forgets every found path.
    void purgeCachedEntries();

    // lookup

    // The full path of an existing file, or "" when no search path holds it. An absolute name
    // comes back unchanged whether it exists or not.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isAbsolutePath(const std::string& path) const;
    // Whether a regular file of that name is found (relative names through the search paths).
    bool isFileExist(const std::string& filename) const;
    // Whether a folder exists (relative names tried under each search path).
    bool isDirectoryExist(const std::string& dirPath) const;
    // What tells one version of a file from another without reading it: the file's number,
    // its size and its last change times. A rewrite through this class makes a new file, so
    // it always gives another stamp.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t fileNumber = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool operator==(const FileStamp& other) const {
            return device == other.device && fileNumber == other.fileNumber && size == other.size &&
                   modifiedNanoseconds == other.modifiedNanoseconds && changedNanoseconds == other.changedNanoseconds;
        }
        bool operator!=(const FileStamp& other) const { return !(*this == other); }
    };
    // The stamp of the regular file at `fullPath`; none when there is no such file.
    std::optional<FileStamp> getFileStamp(const std::string& fullPath) const;

    // whole-file reads (the name goes through fullPathForFilename; a missing file gives empty)

    std::string getStringFromFile(const std::string& filename) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& filename) const;

    // whole-file writes, atomic: the content goes to a temporary file in the same folder, is
    // flushed to disk and renamed over the target. On failure the previous file is left whole,
    // the temporary file is removed, one error line is logged and false is returned.

    bool writeStringToFile(const std::string& content, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& fullPath) const;
    bool writeDataToFile(const void* data, std::size_t size, const std::string& fullPath) const;

    // the writable folder

    // The folder for saved data, created when missing, ending in '/'. In order of preference:
    // the path given to setWritablePath, $FORTARA_WRITABLE_PATH, $XDG_DATA_HOME/fortara,
    // ~/.local/share/fortara.
    std::string getWritablePath() const;
    // Overrides the writable folder ("" restores the default); for tests and the desktop host.
    void setWritablePath(const std::string& path);

    // file system operations on full paths

    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
    bool renameFile(const std::string& folder, const std::string& oldName, const std::string& newName) const;
    // Creates the folder and any missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& dirPath) const;

    // XML property lists (dict, array, string, integer, real, true, false; date and data as
    // text). A missing or malformed file, or a root of the other kind, gives an empty result
    // and one error line.

    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, std::size_t size) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    // test controls

    // While set, every atomic write fails after this many bytes of the temporary file.
    void setWriteFailureAfterBytesForTesting(std::optional<std::size_t> bytes);
    // While set, runs after each atomic write has put its file in place (the full path), on the
    // writing thread: a test may stop the process at any write boundary.
    void setAfterWriteForTesting(std::function<void(const std::string& fullPath)> afterWrite);
    // Back to the state at start-up: no search paths, no resolution folders, the working
    // directory as root, the default writable folder, no injected failure.
    void resetForTesting();

private:
    FileUtils();

    std::string findLocked(const std::string& filename) const;
    std::vector<std::string> effectiveSearchPathsLocked() const;
    std::string joinToRoot(const std::string& path) const;
    bool writeAtomically(const void* data, std::size_t size, const std::string& fullPath) const;

    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;  // the root is searched after these unless among them
    std::vector<std::string> resolutionFolders_;
    std::string writablePathOverride_;
    std::optional<std::size_t> failWriteAfterBytes_;
    std::function<void(const std::string&)> afterWrite_;
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
};

}  // namespace engine
