// make_stage_maps: writes the stage maps and the terrain tile set into a resources folder.
//
//   make_stage_maps OUTPUT_FOLDER
//
// Writes map/<n>.tmx for the campaign stages 1 to 250 and the duel arenas 1001 to 1004, and
// iphone/, iphonehd/ and ipadhd/terrain-classic.png (8, 16 and 32 pixels a tile). The bytes
// depend on nothing but the stage numbers, so every build plays the same maps.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "StageDesigner.h"
#include "TerrainArt.h"
#include "TmxWriter.h"

namespace {

using stagemaps::StageDesigner;

// The folder is relative to the output folder, and tilePixels must be one of the sizes
// TerrainArt::writePicture() takes: 8, 16 or 32.
struct Resolution {
    const char* folder;
    int tilePixels;
};
constexpr Resolution kResolutions[] = {{"iphone", 8}, {"iphonehd", 16}, {"ipadhd", 32}};

// Writes beside the target and then renames over it, so a reader of the final path does not meet a
// half-written file. If the stream reports a failure, the rename is not reached and an older file
// at the path stays as it was.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path partial = path.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.good()) {
            return false;
        }
    }
    // The block above has ended the stream by now, which flushes and closes the partial file
    // before it is moved. The error_code form reports a failed rename instead of throwing.
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

bool writeStage(const std::filesystem::path& folder, int stage) {
    const std::string text = stagemaps::TmxWriter::write(StageDesigner::design(stage),
                                                         stagemaps::TmxWriter::encodingForStage(stage));
    const std::filesystem::path path = folder / (std::to_string(stage) + ".tmx");
    // Empty text is TmxWriter's sign of failed compression; testing it first keeps an empty map
    // from replacing a good one.
    if (text.empty() || !writeFile(path, text)) {
        std::fprintf(stderr, "make_stage_maps: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_stage_maps OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path output(argv[1]);
    std::vector<std::filesystem::path> folders{output / "map"};
    for (const Resolution& resolution : kResolutions) {
        folders.push_back(output / resolution.folder);
    }
    // The folders come first because opening an output stream does not create missing parents. A
    // folder that already exists is not an error here.
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "make_stage_maps: cannot make the folder %s\n", folder.c_str());
            return 1;
        }
    }
    for (int stage = 1; stage <= StageDesigner::kLastCampaignStage; ++stage) {
        if (!writeStage(output / "map", stage)) {
            return 1;
        }
    }
    for (int stage = StageDesigner::kFirstDuelStage; stage <= StageDesigner::kLastDuelStage; ++stage) {
        if (!writeStage(output / "map", stage)) {
            return 1;
        }
    }
    // The constructor paints the master picture once, and the three sizes are all made from it.
    const stagemaps::TerrainArt art;
    for (const Resolution& resolution : kResolutions) {
        const std::filesystem::path path = output / resolution.folder / "terrain-classic.png";
        if (!art.writePicture(path.string(), resolution.tilePixels)) {
            std::fprintf(stderr, "make_stage_maps: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
