/*
 * Checks how file names are resolved, read, written and managed, using real files in temporary
 * folders. A relative name is tried in each search path in turn, first in the resolution folders
 * and then directly, with the resource root normally last. Found paths are remembered until the
 * lists change or the file disappears. Writes have to replace a file as a whole or leave it as it
 * was. FileUtils is one shared instance, so the fixture resets it around each test.
 */
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/base/Log.h"

namespace {

using engine::FileUtils;
using enginetest::ScopedEnv;
using enginetest::TempFolder;

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier user of the shared instance left behind, before the root is
        // pointed at this test's own folder.
        files_->resetForTesting();
        files_->setDefaultResourceRootPath(assets_.path());
    }
    void TearDown() override {
        // The temporary folder ends with the fixture while the FileUtils instance lives on, so no
        // path into the folder may stay in it.
        files_->resetForTesting();
        engine::setLogSink(nullptr);
    }

    // Lists files and folders directly inside `folder`, without descending. The order is whatever
    // the file system gives, so callers compare the number of names or a list of one.
    std::vector<std::string> namesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    TempFolder assets_;
    FileUtils* files_ = FileUtils::getInstance();
};

TEST_F(FileUtilsTest, SearchPathsThenResolutionFoldersThenTheRoot) {
    for (const char* file : {"map/iphone/a.png", "map/a.png", "sounds/a.png", "sounds/resources-iphone/b.png",
                             "map/b.png", "c.png", "iphone/d.png", "d.png", "configs/en.lproj/strings.plist",
                             "sounds/resources-iphone/e.wav", "sounds/e.wav"}) {
        // Each file holds its own relative path as content. What counts in this test is only which
        // of them is found.
        assets_.put(file, file);
    }
    // This folder sits at the first place searched for "folder.png", so the lookup has to check
    // the kind of entry and not only that the name exists.
    std::filesystem::create_directories(assets_.path() + "map/iphone/folder.png");
    files_->setSearchPaths({"map", "sounds/"});
    files_->setSearchResolutionsOrder({"iphone", "resources-iphone/"});

    // For "b.png" the search tries map/iphone, map/resources-iphone and then map itself, where it
    // stops. The copy in sounds/resources-iphone is never reached, because all of one search path
    // comes before the next.
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"a.png", assets_.path() + "map/iphone/a.png"},          // first search path, first folder
        {"b.png", assets_.path() + "map/b.png"},                 // an earlier search path beats a folder
        {"e.wav", assets_.path() + "sounds/resources-iphone/e.wav"},  // a folder beats the plain path
        {"c.png", assets_.path() + "c.png"},                     // the root is searched last
        {"d.png", assets_.path() + "iphone/d.png"},              // the root has resolution folders too
        {"configs/en.lproj/strings.plist", assets_.path() + "configs/en.lproj/strings.plist"},
        {"folder.png", ""},                                      // folders are not files
        {"missing.png", ""},
        {"", ""},
        {"/no/such/absolute.png", "/no/such/absolute.png"},      // absolute names as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files_->fullPathForFilename(c.name), c.expected);
        // An absolute name is returned without a look at the disk, so a path that is not empty
        // does not prove that the file exists. isFileExist() has to say no for it.
        EXPECT_EQ(files_->isFileExist(c.name), !c.expected.empty() && std::filesystem::is_regular_file(c.expected));
    }
}

TEST_F(FileUtilsTest, ChangingPathsOrFoldersForgetsFoundPaths) {
    assets_.put("map/hd/a.png", "1");
    assets_.put("map/a.png", "2");
    assets_.put("sounds/a.png", "3");
    files_->setSearchPaths({"map"});
    files_->addSearchPath("sounds");
    files_->addSearchResolutionsOrder("hd");
    // This read also makes the instance remember map/hd/a.png. The changes that follow would keep
    // returning "1" if the remembered path were not dropped.
    EXPECT_EQ(files_->getStringFromFile("a.png"), "1");

    files_->setSearchResolutionsOrder({});
    EXPECT_EQ(files_->getStringFromFile("a.png"), "2");
    // The second argument puts the folder in front of the list, so sounds now comes before map.
    files_->addSearchPath("sounds", true);
    EXPECT_EQ(files_->getStringFromFile("a.png"), "3");

    // A cached file that disappears is looked for again.
    std::filesystem::remove(assets_.path() + "sounds/a.png");
    EXPECT_EQ(files_->getStringFromFile("a.png"), "2");

    TempFolder other;
    other.put("a.png", "4");
    files_->setDefaultResourceRootPath(other.path());
    // With no search paths left, only the new root is searched, and it holds the fourth version.
    files_->setSearchPaths({});
    EXPECT_EQ(files_->getStringFromFile("a.png"), "4");
}

TEST_F(FileUtilsTest, SearchPathListIsJoinedToTheRootWithTheRootLast) {
    // Relative entries are joined to the root, absolute ones stay as they are, and each gets a
    // closing slash. The root is added at the end unless the list already names it.
    files_->setSearchPaths({"map", "/abs/dir", "fonts/"});
    files_->addSearchPath("json");
    files_->addSearchResolutionsOrder("ipadhd");
    files_->addSearchResolutionsOrder("resources-ipadhd");
    const std::string root = assets_.path();
    EXPECT_EQ(files_->getSearchPaths(),
              (std::vector<std::string>{root + "map/", "/abs/dir/", root + "fonts/", root + "json/", root}));
    // Resolution folders are not joined to the root, since they are applied inside each search
    // path. They only gain the slash.
    EXPECT_EQ(files_->getSearchResolutionsOrder(), (std::vector<std::string>{"ipadhd/", "resources-ipadhd/"}));

    // The root given explicitly keeps its place.
    files_->setSearchPaths({root, "map"});
    EXPECT_EQ(files_->getSearchPaths(), (std::vector<std::string>{root, root + "map/"}));
}

TEST_F(FileUtilsTest, WholeFileReads) {
    // The length is given because the text contains a zero byte. Without it the string would end
    // after "a".
    const std::string bytes("a\0b\xff\n", 5);
    assets_.put("blob.bin", bytes);
    EXPECT_EQ(files_->getStringFromFile("blob.bin"), bytes);
    EXPECT_EQ(files_->getDataFromFile(assets_.path() + "blob.bin"),
              (std::vector<std::uint8_t>{'a', 0, 'b', 0xff, '\n'}));
    // A missing file reads as empty, just as an empty file does, so callers who need to tell them
    // apart have to ask isFileExist().
    EXPECT_EQ(files_->getStringFromFile("missing.bin"), "");
    EXPECT_TRUE(files_->getDataFromFile("missing.bin").empty());
    EXPECT_TRUE(files_->getDataFromFile(assets_.path()).empty());  // a folder
}

TEST_F(FileUtilsTest, AFileStampTellsARewriteOfTheSameSizeFromTheFileBefore) {
    // Both versions are 7 bytes long, so the size alone cannot tell them apart and something else
    // in the stamp has to differ. Without a write in between, two stamps are equal.
    const std::string path = assets_.put("layout.json", "{\"a\":1}");
    const auto first = files_->getFileStamp(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 7u);
    EXPECT_EQ(files_->getFileStamp(path), first);
    ASSERT_TRUE(files_->writeStringToFile("{\"a\":2}", path));
    const auto second = files_->getFileStamp(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size, 7u);
    EXPECT_NE(*second, *first);
    // A missing file, a folder and an empty name all give no stamp at all, not one of size 0.
    for (const std::string& none : {assets_.path() + "missing.json", assets_.path(), std::string()}) {
        SCOPED_TRACE(none);
        EXPECT_FALSE(files_->getFileStamp(none));
    }
}

TEST_F(FileUtilsTest, WriteReplacesTheFileAndKeepsItsPermissions) {
    const std::string path = assets_.path() + "save.json";
    ASSERT_TRUE(files_->writeStringToFile("{\"a\":1}", path));
    EXPECT_EQ(TempFolder::read(path), "{\"a\":1}");
    // Set between two writes, so the next one has to carry the mode over to the new content. A
    // freshly created file would take its mode from the defaults.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(files_->writeDataToFile(std::vector<std::uint8_t>{'x', 0, 'y'}, path));
    EXPECT_EQ(TempFolder::read(path), std::string("x\0y", 3));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits and leaves the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640U);

    // Empty content is a valid write: it leaves an empty file and does not remove it.
    ASSERT_TRUE(files_->writeStringToFile("", path));
    EXPECT_EQ(TempFolder::read(path), "");
    EXPECT_EQ(namesIn(assets_.path()), std::vector<std::string>{"save.json"});
}

TEST_F(FileUtilsTest, FailedWritesLeaveThePreviousFileWhole) {
    const std::string previous = "{\"coins\":\"1500\"}";
    const std::string path = assets_.put("data/save.json", previous);
    std::filesystem::create_directories(assets_.path() + "data/folder.json");
    std::vector<std::string> errors;
    engine::setLogSink([&](bool isError, const std::string& line) {
        if (isError) {
            errors.push_back(line);
        }
    });

    const struct {
        const char* label;
        // The number of bytes after which the write is made to fail, or nothing when the target
        // itself causes the failure. The text written below has 32 bytes, so 4 stops part-way,
        // while 1000 lets all of them through and fails before the old file is replaced.
        std::optional<std::size_t> failAfter;
        std::string target;
    } cases[] = {
        {"fails part-way", 4, path},
        {"fails after the last byte", 1000, path},
        {"fails before any byte", 0, path},
        {"target is a folder", std::nullopt, assets_.path() + "data/folder.json"},
        {"parent folder missing", std::nullopt, assets_.path() + "nowhere/save.json"},
        {"path names a folder", std::nullopt, assets_.path() + "data/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        errors.clear();
        files_->setWriteFailureAfterBytesForTesting(c.failAfter);
        EXPECT_FALSE(files_->writeStringToFile("{\"coins\":\"999999\",\"more\":\"text\"}", c.target));
        EXPECT_EQ(TempFolder::read(path), previous);
        EXPECT_EQ(errors.size(), 1U);
        const auto names = namesIn(assets_.path() + "data");
        // The folder holds save.json and folder.json, so a third name could only be a leftover of
        // the failed write.
        EXPECT_EQ(names.size(), 2U) << "a temporary file was left behind";
    }
    // The forced failure stays on until it is cleared. The write after it shows that earlier
    // failures leave nothing behind that blocks a later one.
    files_->setWriteFailureAfterBytesForTesting(std::nullopt);
    EXPECT_TRUE(files_->writeStringToFile("new", path));
    EXPECT_EQ(TempFolder::read(path), "new");
}

TEST_F(FileUtilsTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    const std::string path = assets_.put("locked/save.json", "old");
    // The file itself could still be written; it is the folder that takes no new entries. The
    // write has to fail because it needs a new file beside the old one. The mode is put back at
    // the end so that the folder can be emptied.
    ASSERT_EQ(::chmod((assets_.path() + "locked").c_str(), 0555), 0);
    engine::setLogSink([](bool, const std::string&) {});
    EXPECT_FALSE(files_->writeStringToFile("new", path));
    EXPECT_EQ(TempFolder::read(path), "old");
    ::chmod((assets_.path() + "locked").c_str(), 0755);
}

TEST_F(FileUtilsTest, WritableFolderIsChosenCreatedAndEndsInASlash) {
    TempFolder home;
    const std::string h = home.path();
    const std::optional<std::string> unset;
    // The sources are asked in the order of the rows. The setter and FORTARA_WRITABLE_PATH name
    // the folder itself, while XDG_DATA_HOME and HOME only give a base to which a subfolder is
    // added. In the last row the variable is set but empty, and counts as not set.
    const struct {
        const char* label;
        std::string override;
        std::optional<std::string> fortaraEnv;
        std::optional<std::string> xdg;
        std::string expected;
    } cases[] = {
        {"setter first", "set/by/test", h + "env", h + "xdg", assets_.path() + "set/by/test/"},
        {"then the variable", "", h + "from-env", h + "xdg", h + "from-env/"},
        {"then XDG_DATA_HOME", "", unset, h + "xdg", h + "xdg/fortara/"},
        {"relative XDG_DATA_HOME ignored", "", unset, std::string("relative"), h + ".local/share/fortara/"},
        {"then HOME", "", std::string(""), unset, h + ".local/share/fortara/"},
    };
    // The working directory belongs to the whole process, so it is noted here and restored after
    // the loop.
    const std::string workingFolder = std::filesystem::current_path().string();
    // A relative override is taken from the working directory.
    ASSERT_EQ(::chdir(assets_.path().c_str()), 0);
    ScopedEnv homeEnv("HOME", h.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv fortaraEnv("FORTARA_WRITABLE_PATH", c.fortaraEnv ? c.fortaraEnv->c_str() : nullptr);
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        // An empty override hands the choice back to the environment, which is why the variables
        // are set first in each round.
        files_->setWritablePath(c.override);
        const std::string writable = files_->getWritablePath();
        EXPECT_EQ(writable, c.expected);
        // None of the expected folders is made by the test, so asking for the path has to create
        // it, with its parents.
        EXPECT_TRUE(std::filesystem::is_directory(writable));
        EXPECT_TRUE(files_->writeStringToFile("x", writable + "probe"));
    }
    ASSERT_EQ(::chdir(workingFolder.c_str()), 0);
}

TEST_F(FileUtilsTest, FolderAndFileOperations) {
    const std::string nested = assets_.path() + "a/b/c";
    EXPECT_FALSE(files_->isDirectoryExist(nested));
    // Creates a and a/b on the way. A folder that is already there counts as success, but a file
    // of the same name does not.
    EXPECT_TRUE(files_->createDirectory(nested));
    EXPECT_TRUE(files_->createDirectory(nested + "/"));  // already there
    EXPECT_TRUE(files_->isDirectoryExist(nested));
    EXPECT_TRUE(files_->isDirectoryExist("a/b"));  // relative: through the search paths
    EXPECT_FALSE(files_->isDirectoryExist("a/x"));
    const std::string file = assets_.put("a/file", "1");
    EXPECT_FALSE(files_->createDirectory(file));
    EXPECT_FALSE(files_->isDirectoryExist(file));

    // This form takes a folder and two bare names, and the folder needs no closing slash. The form
    // with two arguments takes full paths and can move a file to another folder.
    EXPECT_TRUE(files_->renameFile(assets_.path() + "a", "file", "moved"));
    EXPECT_TRUE(files_->isFileExist("a/moved"));
    EXPECT_FALSE(files_->isFileExist("a/file"));
    EXPECT_TRUE(files_->renameFile(assets_.path() + "a/moved", assets_.path() + "a/b/again"));
    EXPECT_TRUE(files_->removeFile(assets_.path() + "a/b/again"));
    // Removing a file that is already gone is reported as a failure, as is renaming one that does
    // not exist.
    EXPECT_FALSE(files_->removeFile(assets_.path() + "a/b/again"));
    EXPECT_FALSE(files_->renameFile(assets_.path() + "none", assets_.path() + "other"));
}

}  // namespace
