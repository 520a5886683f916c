// The sheets and pictures the build draws: each sheet opens only with the build's key, every
// frame the application frame names is in its sheet at its size at every resolution, the
// background tiles without seams, the spinner turns, and the tool is deterministic and strict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/platform/TempFolder.h"
#include "engine/render/Image.h"
#include "engine/scene/SpriteFrame.h"
#include "fortara/assets/SheetsFixture.h"

namespace fortara::testing {
namespace {

// Checks the art a build has already written, then runs the drawing tool itself on good and bad
// manifests. The sheet tests take two routes to the same data: frames come from the engine's
// sprite frame cache after useResolution and loadSheet, while raw pixels come from decoding the
// atlas file directly with the build key. framePixels joins the two, cutting a cached frame's
// rectangle out of the decoded atlas, so the sheet has to be loaded before it is called. The tool
// tests work in temporary folders, judge a run by its exit status, and compare or look for the
// files it leaves.
std::string bytesOf(const std::string& path) {
    return enginetest::TempFolder::read(path);
}

// Decodes a packed texture without going through the engine's stored key, so a test can try a
// wrong key or none (nullopt) while the engine's own stays as it is. The decoder's error text is
// dropped; callers only learn whether it succeeded.
bool decode(const std::string& path, const std::optional<engine::PackedTexture::Key>& key,
            engine::PackedTexture::Decoded& out) {
    const std::string bytes = bytesOf(path);
    std::string error;
    return engine::PackedTexture::decodeWithKey(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                                key, out, error);
}

TEST_F(SheetsTest, EverySheetOpensWithTheBuildKeyOnly) {
    const engine::PackedTexture::Key key = buildKey();
    for (const ResolutionFolder& resolution : kResolutionFolders) {
        for (const std::string& sheet : allSheets()) {
            SCOPED_TRACE(std::string(resolution.folder) + "/" + sheet);
            const std::string path = kResources + resolution.folder + "/" + sheet + ".pvr.ccz";
            engine::PackedTexture::Decoded decoded;
            ASSERT_TRUE(decode(path, key, decoded));
            EXPECT_GT(decoded.width, 0);
            EXPECT_TRUE(decoded.premultiplied);
            // Every part of the key counts, each in its own place.
            for (std::size_t part = 0; part < 4; ++part) {
                engine::PackedTexture::Key other = key;
                // Flipping a single bit guarantees a value different from the real part, whatever
                // that part is, and leaves the other three parts right.
                other[part] ^= 0x00010000u;
                EXPECT_FALSE(decode(path, other, decoded)) << "part " << part;
            }
            // Holds the same four values with the first two exchanged, so a decoder that merely
            // combined the parts without regard to order would accept it. The check relies on
            // those two parts being different.
            engine::PackedTexture::Key swapped = {key[1], key[0], key[2], key[3]};
            EXPECT_FALSE(decode(path, swapped, decoded));
            EXPECT_FALSE(decode(path, std::nullopt, decoded));
        }
    }
    // Through the engine as the launch loads it: with the key the frames come, with another none.
    EXPECT_TRUE(loadSheet("ui-sheet"));
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->findSpriteFrame("company-logo.png"), nullptr);
    // The last expectation finds no frame only if the one found just above has left the cache by
    // then, so the change of resolution has to come before the load that is meant to fail.
    useResolution(kResolutionFolders[2]);
    engine::PackedTexture::setKeyPart(3, key[3] + 1);
    EXPECT_FALSE(loadSheet("ui-sheet"));
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->findSpriteFrame("company-logo.png"), nullptr);
}

TEST_F(SheetsTest, EveryNamedFrameIsInItsSheetAtItsSize) {
    struct Named {
        const char* frame;
        const char* sheet;
        float width, height;  // points
    };
    // Sizes are in points and hold for every resolution; the pixel size is derived from them in
    // the loop below. The list is not const because the spinner's steps are appended to it.
    std::vector<Named> frames = {
        {"company-logo.png", "ui-sheet", 240, 120},
        {"background-1.png", "ui-sheet", 32, 32},
        {"failed-icon.png", "dialog-sheet", 64, 64},
        {"success-icon.png", "dialog-sheet", 64, 64},
        {"coin-2.png", "dialog-sheet", 64, 64},
        {"dialog-panel.png", "dialog-sheet", 64, 64},
        {"dialog-button-normal.png", "dialog-sheet", 120, 40},
        {"dialog-button-pressed.png", "dialog-sheet", 120, 40},
        {"dialog-button-coin.png", "dialog-sheet", 120, 40},
        {"dialog-button-free.png", "dialog-sheet", 120, 40},
        {"dialog-close.png", "dialog-sheet", 40, 40},
        {"gate-left.png", "common-sheet", 192, 320},
        {"gate-right.png", "common-sheet", 192, 320},
        {"gate-side.png", "common-sheet", 48, 64},
    };
    // Named keeps only a character pointer, so these strings must outlive the list that points
    // into them. Building each name as a temporary string in the loop would leave dangling
    // pointers.
    static const std::string loading[12] = {"loading-0.png", "loading-1.png", "loading-2.png",  "loading-3.png",
                                            "loading-4.png", "loading-5.png", "loading-6.png",  "loading-7.png",
                                            "loading-8.png", "loading-9.png", "loading-10.png", "loading-11.png"};
    for (const std::string& name : loading) {
        frames.push_back({name.c_str(), "loading-sheet", 48, 48});
    }
    for (const ResolutionFolder& resolution : kResolutionFolders) {
        useResolution(resolution);
        // The set folds the 26 rows into four sheet names, so each sheet is loaded once per
        // resolution.
        std::set<std::string> sheets;
        for (const Named& named : frames) {
            sheets.insert(named.sheet);
        }
        for (const std::string& sheet : sheets) {
            ASSERT_TRUE(loadSheet(sheet)) << resolution.folder << "/" << sheet;
        }
        for (const Named& named : frames) {
            SCOPED_TRACE(std::string(resolution.folder) + " " + named.frame);
            engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->findSpriteFrame(named.frame);
            ASSERT_NE(frame, nullptr);
            // getRect is in points and must not change with the resolution, while getRectInPixels
            // grows with it: the 240-point logo is 960 pixels wide at four pixels a point.
            EXPECT_EQ(frame->getRect().size.width, named.width);
            EXPECT_EQ(frame->getRect().size.height, named.height);
            // An original width equal to the packed width means that no transparent columns were
            // trimmed from the sides.
            EXPECT_EQ(frame->getOriginalSize().width, named.width);
            EXPECT_EQ(frame->getRectInPixels().size.width, named.width * resolution.scale);
            // framePixels copies rows straight out of the atlas, which gives the right picture
            // only for frames stored upright.
            EXPECT_FALSE(frame->isRotated());
            // The frame lies inside its texture and shows something.
            const engine::Rect pixels = frame->getRectInPixels();
            engine::Texture2D* texture = frame->getTexture();
            ASSERT_NE(texture, nullptr);
            // The maximum is the edge just past the last pixel, so a frame may touch the texture's
            // border and equality is allowed.
            EXPECT_LE(pixels.getMaxX(), texture->getPixelsWide());
            EXPECT_LE(pixels.getMaxY(), texture->getPixelsHigh());
        }
    }
}

// The pixels of one frame of a sheet's atlas, decoded with the build key.
struct FramePixels {
    int width = 0, height = 0;
    // Four bytes a pixel, row after row with no padding between rows.
    std::vector<std::uint8_t> rgba;
    // Callers must keep x below width and y below height. In a frame 128 pixels wide, at(3, 2)
    // starts at byte (2 * 128 + 3) * 4 = 1036.
    std::array<std::uint8_t, 4> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// The rectangle comes from the cache and the pixels from the file in the given folder, so the
// resolution currently loaded must be that same folder's; otherwise the rectangle would be
// measured at another scale. On failure the result has zero width and no pixels.
FramePixels framePixels(const std::string& folder, const std::string& sheet, const std::string& name) {
    engine::PackedTexture::Decoded atlas;
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is only
    // recorded here and the empty atlas is caught below.
    EXPECT_TRUE(decode(kResources + folder + "/" + sheet + ".pvr.ccz", buildKey(), atlas));
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->findSpriteFrame(name);
    FramePixels out;
    if (!frame || atlas.pixels.empty()) {
        ADD_FAILURE() << "no frame " << name;
        return out;
    }
    const engine::Rect rect = frame->getRectInPixels();
    out.width = static_cast<int>(rect.size.width);
    out.height = static_cast<int>(rect.size.height);
    for (int y = 0; y < out.height; ++y) {
        // Index of the row's first pixel in the whole atlas, counted in pixels and turned into
        // bytes by the factor 4 below. With an atlas 512 wide and a frame at (10, 20), row 1
        // starts at pixel 21 * 512 + 10 = 10762, byte 43048.
        const std::size_t row = (static_cast<std::size_t>(rect.origin.y) + y) * atlas.width + rect.origin.x;
        out.rgba.insert(out.rgba.end(), atlas.pixels.begin() + static_cast<std::ptrdiff_t>(row * 4),
                        atlas.pixels.begin() + static_cast<std::ptrdiff_t>((row + out.width) * 4));
    }
    return out;
}

TEST_F(SheetsTest, TheBackgroundTileIsOpaqueAndSeamless) {
    for (const ResolutionFolder& resolution : kResolutionFolders) {
        SCOPED_TRACE(resolution.folder);
        useResolution(resolution);
        ASSERT_TRUE(loadSheet("ui-sheet"));
        const FramePixels tile = framePixels(resolution.folder, "ui-sheet", "background-1.png");
        // An empty result from framePixels would otherwise pass, since the loops would run zero
        // times and count nothing.
        ASSERT_GT(tile.width, 0);
        int seams = 0, clear = 0;
        // One index walks both the rows and the columns of the edges, which works because the tile
        // is square, 32 by 32 points.
        for (int i = 0; i < tile.width; ++i) {
            // Laid side by side, each edge meets the opposite one.
            seams += tile.at(0, i) != tile.at(tile.width - 1, i) ? 1 : 0;
            seams += tile.at(i, 0) != tile.at(i, tile.height - 1) ? 1 : 0;
            for (int j = 0; j < tile.height; ++j) {
                // Counts pixels that are not fully opaque, through which whatever lies behind the
                // tiles would show.
                clear += tile.at(i, j)[3] != 255 ? 1 : 0;
            }
        }
        EXPECT_EQ(seams, 0);
        EXPECT_EQ(clear, 0);
    }
}

TEST_F(SheetsTest, TheSpinnerTurnsStepByStepAroundAFixedHull) {
    ASSERT_TRUE(loadSheet("loading-sheet"));
    std::vector<FramePixels> steps;
    for (int n = 0; n < 12; ++n) {
        steps.push_back(framePixels("ipadhd", "loading-sheet", "loading-" + std::to_string(n) + ".png"));
    }
    for (int n = 0; n < 12; ++n) {
        // The modulo also compares step 11 with step 0, so the animation does not stall where it
        // wraps round.
        EXPECT_NE(steps[static_cast<std::size_t>(n)].rgba, steps[static_cast<std::size_t>((n + 1) % 12)].rgba) << n;
    }
    // The treads' outer edge stays where it is; the barrel's tip moves from the top (step 0)
    // to the right (step 3).
    const int s = 4;  // pixels a point in ipadhd
    // The points are scaled to pixels, so this is pixel (28, 96) of a 192-pixel frame, and all
    // four channels must match.
    EXPECT_EQ(steps[0].at(7 * s, 24 * s), steps[5].at(7 * s, 24 * s));
    // Pixel (96, 12) lies at the middle of the top edge: nearly opaque while the barrel points up,
    // nearly clear once it has turned a quarter in three of the twelve steps. The gap between 200
    // and 50 leaves room for softened edges.
    EXPECT_GT(steps[0].at(24 * s, 3 * s)[3], 200);
    EXPECT_LT(steps[3].at(24 * s, 3 * s)[3], 50);
    EXPECT_GT(steps[3].at(45 * s - 2, 24 * s)[3], 200);
}

TEST(DeveloperPictures, AreInEveryResolutionFolderAtTheirSize) {
    const struct {
        const char* file;
        int width, height;
    } pictures[] = {{"CloseNormal.png", 40, 40}, {"CloseSelected.png", 40, 40}, {"HelloWorld.png", 240, 160}};
    for (const ResolutionFolder& resolution : kResolutionFolders) {
        for (const auto& picture : pictures) {
            SCOPED_TRACE(std::string(resolution.folder) + "/" + picture.file);
            engine::Image image;
            ASSERT_TRUE(image.initWithImageFile(kResources + resolution.folder + "/" + picture.file));
            // The size in points times the folder's scale: at four pixels a point, the 240 by 160
            // picture must be 960 by 640.
            EXPECT_EQ(image.getWidth(), static_cast<int>(picture.width * resolution.scale));
            EXPECT_EQ(image.getHeight(), static_cast<int>(picture.height * resolution.scale));
        }
    }
}

// Every file below `folder`, relative, in name order.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Relative paths let lists taken from different root folders be compared directly.
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    // Directory iteration has no specified order, so two equal folders could otherwise give
    // different lists.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the tool through the shell with the font folder, the output folder and then the manifests.
// Paths are single-quoted, so spaces are fine but a single quote inside one is not. The result is
// the raw status from std::system, to be compared only with zero.
int runTool(const std::string& output, const std::vector<std::string>& manifests) {
    std::string command = std::string("'") + FORTARA_MAKE_SHEETS_TOOL + "' '" + kResources + "fonts' '" + output + "'";
    for (const std::string& manifest : manifests) {
        command += " '" + manifest + "'";
    }
    // The tool's error output is discarded, so the messages of expected refusals stay out of the
    // test log; so does the message of an unexpected failure.
    return std::system((command + " 2>/dev/null").c_str());
}

// Splits the build's list of manifests at each '|', so the tool is run on the same input as the
// build.
std::vector<std::string> buildManifests() {
    std::vector<std::string> manifests;
    std::string list = FORTARA_SHEET_MANIFESTS;
    for (std::size_t start = 0; start < list.size();) {
        // Without a further separator find returns npos, which min brings down to the list's
        // length. For "a|bc" the pieces are [0, 1) and [2, 4); start then becomes 5 and the loop
        // ends.
        const std::size_t end = std::min(list.find('|', start), list.size());
        manifests.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return manifests;
}

TEST(SheetTool, TwoRunsWriteTheSameBytesAsTheBuild) {
    enginetest::TempFolder first, second;
    ASSERT_EQ(runTool(first.path(), buildManifests()), 0);
    ASSERT_EQ(runTool(second.path(), buildManifests()), 0);
    const std::vector<std::string> files = filesUnder(first.path());
    // 22 sheets (two files each), 3 developer pictures and 2 backgrounds, in three folders.
    EXPECT_EQ(files.size(), (22u * 2u + 3u + 2u) * 3u);
    // The names must agree before the contents are compared, or a file written only by the second
    // run would go unnoticed.
    EXPECT_EQ(files, filesUnder(second.path()));
    for (const std::string& file : files) {
        const std::string bytes = bytesOf(first.path() + file);
        EXPECT_FALSE(bytes.empty()) << file;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files' binary contents,
        // as EXPECT_EQ would.
        EXPECT_TRUE(bytes == bytesOf(second.path() + file)) << file;
        EXPECT_TRUE(bytes == bytesOf(kResources + file)) << file;
    }
}

TEST(SheetTool, RefusesABrokenManifestAndWritesNothingOfIt) {
    // The shape the size faults are tried with, and the one drawn successfully at the end, so a
    // refusal in those rows can only come from the size.
    const std::string good = R"({"rect": [0, 0, 8, 8], "fill": "olive"})";
    const struct {
        const char* fault;
        std::string shape;
        const char* size;
    } cases[] = {
        {"unknown recipe", R"({"star": [4, 4, 3], "fill": "olive"})", "[8, 8]"},
        {"unknown option", R"({"rect": [0, 0, 8, 8], "fill": "olive", "shine": 1})", "[8, 8]"},
        {"two recipes", R"({"rect": [0, 0, 8, 8], "ellipse": [4, 4, 2, 2], "fill": "olive"})", "[8, 8]"},
        {"unknown colour", R"({"rect": [0, 0, 8, 8], "fill": "mauve"})", "[8, 8]"},
        {"shape outside its frame", R"({"rect": [4, 4, 8, 8], "fill": "olive"})", "[8, 8]"},
        {"frame too big for an atlas", good, "[1200, 8]"},
        {"fractional size", good, "[8.5, 8]"},
        {"missing font", R"({"text": "GO", "at": [4, 4], "size": 6, "fill": "ink", "font": "Nowhere"})", "[8, 8]"},
        {"no paint", R"({"rect": [0, 0, 8, 8]})", "[8, 8]"},
    };
    // Each row puts one fault into an otherwise fixed manifest. In the row with the shape outside
    // its frame, for instance, the rectangle starts at 4 and is 8 wide, so it ends at 12 in a
    // frame of 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        enginetest::TempFolder folder;
        folder.put("in/broken.json", std::string(R"({"sheet": "broken-sheet", "frames": [{"name": "a.png", "size": )") +
                                         c.size + R"(, "draw": [)" + c.shape + "]}]}");
        EXPECT_NE(runTool(folder.path() + "out", {folder.path() + "in/broken.json"}), 0);
        for (const ResolutionFolder& resolution : kResolutionFolders) {
            // The plist is looked for in every resolution folder, so a sheet written for one scale
            // before the refusal would be caught.
            EXPECT_FALSE(std::filesystem::exists(folder.path() + "out/" + resolution.folder + "/broken-sheet.plist"));
        }
    }
    // The same manifest with a good shape is drawn: the refusals above are the faults'.
    enginetest::TempFolder folder;
    folder.put("in/fine.json", R"({"sheet": "fine-sheet", "frames": [{"name": "a.png", "size": [8, 8], "draw": [)" +
                                   good + "]}]}");
    EXPECT_EQ(runTool(folder.path() + "out", {folder.path() + "in/fine.json"}), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "out/ipadhd/fine-sheet.plist"));
}

TEST(SheetTool, TheBattlefieldArtIsAskedForOnlyByNameAndNothingClimbsOut) {
    const struct {
        const char* fault;  // null for a manifest that is drawn
        const char* manifest;
    } cases[] = {
        {"unknown art", R"({"sheet": "bonus-sheet", "art": "forest", "frames": []})"},
        {"a sheet the art does not draw", R"({"sheet": "other-sheet", "art": "battlefield", "frames": []})"},
        {"a picture the art does not draw", R"({"pictures": [{"name": "auto/lake.jpg"}], "art": "battlefield"})"},
        {"a picture of the art with a recipe",
         R"({"pictures": [{"name": "auto/background.jpg", "size": [8, 8]}], "art": "battlefield"})"},
        {"a frame both in the manifest and the art",
         R"({"sheet": "bonus-sheet", "art": "battlefield", "frames": [{"name": "bonus-tank.png", "size": [8, 8],
             "draw": [{"rect": [0, 0, 8, 8], "fill": "olive"}]}]})"},
        {"a picture climbing out", R"({"pictures": [{"name": "../a.png", "size": [8, 8],
             "draw": [{"rect": [0, 0, 8, 8], "fill": "olive"}]}]})"},
        {"a picture two folders deep", R"({"pictures": [{"name": "a/b/c.png", "size": [8, 8],
             "draw": [{"rect": [0, 0, 8, 8], "fill": "olive"}]}]})"},
        {"a picture of another kind", R"({"pictures": [{"name": "a.bmp", "size": [8, 8],
             "draw": [{"rect": [0, 0, 8, 8], "fill": "olive"}]}]})"},
        {nullptr, R"({"pictures": [{"name": "auto/background-desert.jpg"}], "art": "battlefield"})"},
        {nullptr, R"({"pictures": [{"name": "deep/a.jpg", "size": [8, 8],
             "draw": [{"rect": [0, 0, 8, 8], "fill": "olive"}]}]})"},
    };
    for (const auto& c : cases) {
        // Rows that are meant to be drawn have no fault text, so the manifest itself names them in
        // a failure message.
        SCOPED_TRACE(c.fault ? c.fault : c.manifest);
        // A new folder for each row, so that output left by one manifest cannot be taken for
        // another's.
        enginetest::TempFolder folder;
        folder.put("in/m.json", c.manifest);
        const int status = runTool(folder.path() + "out", {folder.path() + "in/m.json"});
        if (c.fault) {
            EXPECT_NE(status, 0);
            // Not even the output folder may exist, so a manifest has to be refused before
            // anything is created.
            EXPECT_FALSE(std::filesystem::exists(folder.path() + "out"));
        } else {
            EXPECT_EQ(status, 0);
        }
    }
    // The drawn ones landed in their folder, at every resolution.
    enginetest::TempFolder folder;
    // Index 8 is the first row without a fault, the desert background. Adding or removing a row
    // above it shifts this index.
    folder.put("in/m.json", cases[8].manifest);
    ASSERT_EQ(runTool(folder.path() + "out", {folder.path() + "in/m.json"}), 0);
    for (const ResolutionFolder& resolution : kResolutionFolders) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() + "out/" + resolution.folder + "/auto/background-desert.jpg"));
    }
}

}  // namespace
}  // namespace fortara::testing
