#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/PlistParser.h"

namespace engine {

namespace {

// Owner-only, as the XDG base-directory rules ask of data folders.
constexpr mode_t kWritableFolderMode = 0700;
// How many fresh temporary names a write tries before giving up (another writer may hold one).
constexpr int kTemporaryNameAttempts = 16;

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        return "./";
    }
    return withSlash(buffer);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    out.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            out.clear();
            return false;
        }
    }
    ::close(fd);
    return true;
}

std::string parentFolder(const std::string& fullPath) {
    const size_t slash = fullPath.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : fullPath.substr(0, slash);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return std::string();
}

std::string defaultWritableFolder() {
    const char* configured = std::getenv("FORTARA_WRITABLE_PATH");
    if (configured != nullptr && configured[0] != '\0') {
        return configured;
    }
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return withSlash(dataHome) + "fortara";
    }
    const std::string home = homeFolder();
    if (!home.empty()) {
        return withSlash(home) + ".local/share/fortara";
    }
    return "/tmp/fortara-" + std::to_string(::getuid());
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : resourceRoot_(currentDirectory()) {}

// ---- search paths and resolution folders

std::string FileUtils::joinToRoot(const std::string& path) const {
    if (isAbsolutePath(path)) {
        return withSlash(path);
    }
    return withSlash(resourceRoot_ + path);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    const std::string root = isAbsolutePath(path) ? withSlash(path) : withSlash(currentDirectory() + path);
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = root;
    fullPathCache_.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const std::string& path : paths) {
        searchPaths_.push_back(joinToRoot(path));
    }
    fullPathCache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string joined = joinToRoot(path);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), joined);
    } else {
        searchPaths_.push_back(joined);
    }
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::effectiveSearchPathsLocked() const {
    std::vector<std::string> paths = searchPaths_;
    if (std::find(paths.begin(), paths.end(), resourceRoot_) == paths.end()) {
        paths.push_back(resourceRoot_);
    }
    return paths;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectiveSearchPathsLocked();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> lock(mutex_);
    resolutionFolders_.clear();
    for (const std::string& folder : folders) {
        resolutionFolders_.push_back(withSlash(folder));
    }
    fullPathCache_.clear();
}

void FileUtils::addSearchResolutionsOrder(const std::string& folder, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (front) {
        resolutionFolders_.insert(resolutionFolders_.begin(), withSlash(folder));
    } else {
        resolutionFolders_.push_back(withSlash(folder));
    }
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resolutionFolders_;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

// ---- lookup

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

std::string FileUtils::findLocked(const std::string& filename) const {
    const auto cached = fullPathCache_.find(filename);
    if (cached != fullPathCache_.end()) {
        // A file removed since it was found must not be reported as present.
        if (isRegularFile(cached->second)) {
            return cached->second;
        }
        fullPathCache_.erase(cached);
    }
    for (const std::string& searchPath : effectiveSearchPathsLocked()) {
        for (const std::string& folder : resolutionFolders_) {
            std::string candidate = searchPath + folder + filename;
            if (isRegularFile(candidate)) {
                fullPathCache_[filename] = candidate;
                return candidate;
            }
        }
        std::string candidate = searchPath + filename;
        if (isRegularFile(candidate)) {
            fullPathCache_[filename] = candidate;
            return candidate;
        }
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return std::string();
    }
    if (isAbsolutePath(filename)) {
        return filename;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return findLocked(filename);
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolutePath(filename)) {
        return isRegularFile(filename);
    }
    return !fullPathForFilename(filename).empty();
}

std::optional<FileUtils::FileStamp> FileUtils::getFileStamp(const std::string& fullPath) const {
    struct stat info {};
    if (fullPath.empty() || ::stat(fullPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
    };
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.fileNumber = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modifiedNanoseconds = nanoseconds(info.st_mtim);
    stamp.changedNanoseconds = nanoseconds(info.st_ctim);
    return stamp;
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) {
        return false;
    }
    if (isAbsolutePath(dirPath)) {
        return isDirectory(dirPath);
    }
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paths = effectiveSearchPathsLocked();
    }
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& searchPath) { return isDirectory(searchPath + dirPath); });
}

// ---- reads

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    std::string content;
    if (path.empty() || !readWholeFile(path, content)) {
        return std::string();
    }
    return content;
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    const std::string content = getStringFromFile(filename);
    return std::vector<std::uint8_t>(content.begin(), content.end());
}

// ---- writes

bool FileUtils::writeStringToFile(const std::string& content, const std::string& fullPath) const {
    return writeAtomically(content.data(), content.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& fullPath) const {
    return writeAtomically(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const void* data, std::size_t size, const std::string& fullPath) const {
    if (data == nullptr && size != 0) {
        logError("cannot write %s: no data", fullPath.c_str());
        return false;
    }
    return writeAtomically(data, size, fullPath);
}

bool FileUtils::writeAtomically(const void* data, std::size_t size, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/') {
        logError("cannot write \"%s\": not a file path", fullPath.c_str());
        return false;
    }
    std::optional<std::size_t> failAfter;
    std::function<void(const std::string&)> afterWrite;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failAfter = failWriteAfterBytes_;
        afterWrite = afterWrite_;
    }

    static std::atomic<unsigned> sequence{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
        temporary = fullPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sequence++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        logError("cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }

    const auto abandon = [&](const char* what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        logError("cannot write %s: %s: %s", fullPath.c_str(), what, std::strerror(error));
        return false;
    };

    // The replacement keeps the permissions of the file it replaces.
    struct stat previous {};
    if (::stat(fullPath.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
        ::fchmod(fd, previous.st_mode & 07777);
    }

    const char* bytes = static_cast<const char*>(data);
    const size_t allowed = failAfter ? std::min(*failAfter, size) : size;
    if (!writeAll(fd, bytes, allowed)) {
        return abandon("write", errno);
    }
    if (failAfter) {
        return abandon("write", EIO);
    }
    if (::fsync(fd) != 0) {
        return abandon("fsync", errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        logError("cannot write %s: close: %s", fullPath.c_str(), std::strerror(error));
        return false;
    }
    if (::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        logError("cannot write %s: rename: %s", fullPath.c_str(), std::strerror(error));
        return false;
    }
    // Makes the rename itself survive a power cut; the data is already safe either way.
    const int folder = ::open(parentFolder(fullPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    if (afterWrite) {
        afterWrite(fullPath);
    }
    return true;
}

void FileUtils::setWriteFailureAfterBytesForTesting(std::optional<std::size_t> bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    failWriteAfterBytes_ = bytes;
}

void FileUtils::setAfterWriteForTesting(std::function<void(const std::string& fullPath)> afterWrite) {
    std::lock_guard<std::mutex> lock(mutex_);
    afterWrite_ = std::move(afterWrite);
}

// ---- writable folder

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = writablePathOverride_;
    }
    if (path.empty()) {
        path = defaultWritableFolder();
    }
    if (!isAbsolutePath(path)) {
        path = currentDirectory() + path;
    }
    path = withSlash(path);
    if (!isDirectory(path) && !createDirectory(path)) {
        logError("cannot create the writable folder %s: %s", path.c_str(), std::strerror(errno));
    }
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePathOverride_ = path;
}

// ---- file system operations

bool FileUtils::removeFile(const std::string& fullPath) const { return ::unlink(fullPath.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    return ::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& folder, const std::string& oldName,
                           const std::string& newName) const {
    const std::string base = withSlash(folder);
    return renameFile(base + oldName, base + newName);
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) {
        return false;
    }
    // Each missing folder from the top down; one made meanwhile by someone else is fine.
    for (size_t slash = dirPath.find('/', 1);; slash = dirPath.find('/', slash + 1)) {
        const std::string prefix = dirPath.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), kWritableFolderMode) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    return isDirectory(dirPath);
}

// ---- property lists

namespace {

Value parsePlist(const std::string& name, const char* data, size_t size) {
    Value root;
    std::string error;
    if (!PlistParser::parse(data, size, root, error)) {
        logError("property list %s: %s", name.c_str(), error.c_str());
        return Value();
    }
    return root;
}

Value plistFromFile(const FileUtils& files, const std::string& filename) {
    const std::string path = files.fullPathForFilename(filename);
    std::string content;
    if (path.empty() || !readWholeFile(path, content)) {
        logError("property list %s: cannot read the file", filename.c_str());
        return Value();
    }
    return parsePlist(filename, content.data(), content.size());
}

}  // namespace

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    const Value root = plistFromFile(*this, filename);
    if (root.getType() != Value::Type::MAP) {
        if (!root.isNull()) {
            logError("property list %s: the root is not a dict", filename.c_str());
        }
        return ValueMap();
    }
    return root.asValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* data, std::size_t size) const {
    const Value root = parsePlist("(data)", data, size);
    if (root.getType() != Value::Type::MAP) {
        if (!root.isNull()) {
            logError("property list (data): the root is not a dict");
        }
        return ValueMap();
    }
    return root.asValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    const Value root = plistFromFile(*this, filename);
    if (root.getType() != Value::Type::VECTOR) {
        if (!root.isNull()) {
            logError("property list %s: the root is not an array", filename.c_str());
        }
        return ValueVector();
    }
    return root.asValueVector();
}

void FileUtils::resetForTesting() {
    const std::string root = currentDirectory();
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = root;
    searchPaths_.clear();
    resolutionFolders_.clear();
    writablePathOverride_.clear();
    failWriteAfterBytes_.reset();
    afterWrite_ = nullptr;
    fullPathCache_.clear();
}

}  // namespace engine
