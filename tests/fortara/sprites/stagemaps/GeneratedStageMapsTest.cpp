// The maps and tile pictures the build generates: every stage keeps every rule at both screen
// resolutions, the tool writes the same bytes on every run, and the art sits in the tiles the
// maps name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/render/Image.h"
#include "fixtures/engine/EngineFixture.h"
#include "fortara/sprites/stagemaps/StageMapRules.h"

namespace fortara::testing {
namespace {

// Checks the build's maps and pictures from three sides: loaded through the engine and run against
// the stage rules, compared byte for byte with fresh runs of the tool, and read pixel by pixel.
// The parameterised fixture points the engine's file search at the generated folder and runs its
// test once per content scale. The tool tests start the tool as a separate process and look at its
// exit status and the files it leaves in temporary folders. The picture test cuts tiles out of the
// terrain sheet with tilePixels() and compares them or counts their clear pixels.
const std::string kResources = FORTARA_GENERATED_RESOURCES;

// Stages 1 to 250 and 1001 to 1004, 254 in all; the file count in the tool test rests on the same
// sum.
std::vector<int> allStages() {
    std::vector<int> stages;
    for (int stage = 1; stage <= 250; ++stage) {
        stages.push_back(stage);
    }
    for (int stage = 1001; stage <= 1004; ++stage) {
        stages.push_back(stage);
    }
    return stages;
}

// The parameter is the content scale factor at which the maps are loaded and judged.
class GeneratedStageMapsTest : public engine::testing::EngineTest,
                               public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({kResources});
    }
    void TearDown() override {
        // Undoes what the test and SetUp changed, the scale and the search paths of the shared
        // file utilities, which later tests could otherwise inherit.
        director_->setContentScaleFactor(1.f);
        engine::FileUtils::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }
};

TEST_P(GeneratedStageMapsTest, EveryStageKeepsEveryRule) {
    // Set before the first map loads, so that loading and the rules work at the same scale.
    director_->setContentScaleFactor(GetParam());
    // Gathered over the whole run, so one failure message can list broken rules from several
    // stages.
    std::vector<RuleBreak> breaks;
    for (int stage : allStages()) {
        const std::string file = "map/" + std::to_string(stage) + ".tmx";
        ClassicTMXMap* map = ClassicTMXMap::create(file);
        ASSERT_NE(map, nullptr) << file;
        // The names are joined without a separator, so kResources must end in a slash. The rules
        // get this raw text as well as the loaded map.
        const std::string text = enginetest::TempFolder::read(kResources + file);
        const std::vector<RuleBreak> found = checkStageMap(*map, stage, GetParam(), text);
        breaks.insert(breaks.end(), found.begin(), found.end());
        // Lets go of what this stage left in the pool, so 254 maps do not pile up. The map must
        // not be used after this.
        engine::AutoreleasePool::current().clear();
    }
    EXPECT_TRUE(breaks.empty()) << describe(breaks);
}

INSTANTIATE_TEST_SUITE_P(ContentScale, GeneratedStageMapsTest, ::testing::Values(1.f, 2.f));

// Every file below `folder`, relative, in name order.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Relative names let the lists of two different folders be compared.
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    // Directory iteration has no fixed order, so without the sort two equal folders could give
    // different lists.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(StageMapTool, TwoRunsWriteTheSameBytes) {
    enginetest::TempFolder first, second;
    for (const enginetest::TempFolder* folder : {&first, &second}) {
        // The single quotes keep a path with spaces together as one argument in the shell.
        const std::string command =
            std::string("'") + FORTARA_MAKE_STAGE_MAPS_TOOL + "' '" + folder->path() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::vector<std::string> files = filesUnder(first.path());
    // 254 maps, one for each stage, and three terrain pictures, one for each resolution folder.
    EXPECT_EQ(files.size(), 254u + 3u);
    EXPECT_EQ(files, filesUnder(second.path()));
    // The build's own copy was written by the same tool (the folder holds other assets too).
    for (const std::string& file : files) {
        const std::string bytes = enginetest::TempFolder::read(first.path() + file);
        EXPECT_FALSE(bytes.empty()) << file;
        EXPECT_TRUE(bytes == enginetest::TempFolder::read(second.path() + file)) << file;
        EXPECT_TRUE(bytes == enginetest::TempFolder::read(kResources + file)) << file;
    }
}

TEST(StageMapTool, RefusesAFolderItCannotWrite) {
    enginetest::TempFolder folder;
    // A plain file takes the name that the tool is given as its output folder. The tool has to
    // report this through its exit status, as its error text is thrown away.
    folder.put("blocked", "a file where the folder should be");
    const std::string command =
        std::string("'") + FORTARA_MAKE_STAGE_MAPS_TOOL + "' '" + folder.path() + "blocked' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

// The pixels of one tile, gid counted from 1, sixteen tiles a row.
std::vector<engine::Color4B> tilePixels(const engine::Image& image, int gid, int tile) {
    std::vector<engine::Color4B> pixels;
    // Gid 34 gives column 33 % 16 = 1 and row 33 / 16 = 2, so with 8-pixel tiles its pixels start
    // at (8, 16). Gid 0, an empty cell, must not be passed.
    const int column = (gid - 1) % 16, row = (gid - 1) / 16;
    for (int y = 0; y < tile; ++y) {
        for (int x = 0; x < tile; ++x) {
            pixels.push_back(image.getPixel(column * tile + x, row * tile + y));
        }
    }
    return pixels;
}

bool samePixels(const std::vector<engine::Color4B>& a, const std::vector<engine::Color4B>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a) {
            return false;
        }
    }
    return a.size() == b.size();
}

int transparentPixels(const std::vector<engine::Color4B>& pixels) {
    int count = 0;
    for (const engine::Color4B& p : pixels) {
        // Only an alpha of exactly 0 counts; a half-transparent pixel does not.
        count += p.a == 0 ? 1 : 0;
    }
    return count;
}

TEST(TerrainPictures, LoadWithTheArtInTheTilesTheMapsName) {
    const struct {
        const char* folder;
        int tile;
    } pictures[] = {{"iphone", 8}, {"iphonehd", 16}, {"ipadhd", 32}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.folder);
        engine::RefPtr<engine::Image> image(new engine::Image());
        // The new image starts with one reference and the RefPtr adds its own, so this drops the
        // first and leaves the RefPtr as sole owner.
        image->release();
        ASSERT_TRUE(image->initWithImageFile(kResources + picture.folder + "/terrain-classic.png"));
        // Sixteen tiles a side makes 128, 256 and 512 pixels for the three folders.
        EXPECT_EQ(image->getWidth(), 16 * picture.tile);
        EXPECT_EQ(image->getHeight(), 16 * picture.tile);
        auto tile = [&](int gid) { return tilePixels(*image, gid, picture.tile); };
        EXPECT_FALSE(samePixels(tile(33), tile(129))) << "brick and steel";
        // Walls, steel, water and ice cover their cells; trees leave gaps to see through.
        for (int gid : {33, 34, 49, 50, 129, 146, 193, 214, 97, 112, 225, 242}) {
            EXPECT_EQ(transparentPixels(tile(gid)), 0) << gid;
        }
        EXPECT_GT(transparentPixels(tile(65)), 0);
        // Fewer than half the pixels may be clear: between 1 and 31 of the 64 in an 8-pixel tile.
        EXPECT_LT(transparentPixels(tile(65)), picture.tile * picture.tile / 2);
        // The waves move from frame to frame.
        EXPECT_FALSE(samePixels(tile(193), tile(195)));
        EXPECT_FALSE(samePixels(tile(195), tile(197)));
        // Cracks are drawn over brick, which shows through them.
        EXPECT_GT(transparentPixels(tile(35)), 0);
        // Cracks may leave more than half the tile open, but at least one pixel must be drawn.
        EXPECT_LT(transparentPixels(tile(35)), picture.tile * picture.tile);
    }
}

}  // namespace
}  // namespace fortara::testing
