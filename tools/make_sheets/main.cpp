// make_sheets: draws the sprite sheets and loose pictures of checked-in manifests.
//
//   make_sheets FONT_FOLDER OUTPUT_FOLDER MANIFEST...
//
// Each manifest (see ManifestReader.h) is drawn at one, two and four pixels a point into
// OUTPUT_FOLDER/iphone, iphonehd and ipadhd, where the launch's resolution folders find them.
// Sheets are enciphered with the build's texture key. The bytes depend on nothing but the
// manifests, the fonts and the key, so every build ships the same art. Any refused manifest or
// frame fails the run (and the build) with the reason.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BattlefieldArt.h"
#include "ManifestReader.h"
#include "SheetWriter.h"
#include "engine/platform/FileUtils.h"
#include "fortara/BuildSettings.h"

namespace {

struct Resolution {
    const char* folder;
    int scale;
};
constexpr Resolution kResolutions[] = {{"iphone", 1}, {"iphonehd", 2}, {"ipadhd", 4}};

constexpr long long kKeyParts[] = {fortara::settings::FORTARA_TEXTURE_KEY_0, fortara::settings::FORTARA_TEXTURE_KEY_1,
                                   fortara::settings::FORTARA_TEXTURE_KEY_2, fortara::settings::FORTARA_TEXTURE_KEY_3};
static_assert(kKeyParts[0] >= 0 && kKeyParts[0] <= 0xFFFFFFFFll && kKeyParts[1] >= 0 && kKeyParts[1] <= 0xFFFFFFFFll &&
                  kKeyParts[2] >= 0 && kKeyParts[2] <= 0xFFFFFFFFll && kKeyParts[3] >= 0 && kKeyParts[3] <= 0xFFFFFFFFll,
              "each texture key part is a 32-bit number");

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_sheets FONT_FOLDER OUTPUT_FOLDER MANIFEST...\n");
        return 2;
    }
    const std::string fonts = argv[1];
    const std::filesystem::path output(argv[2]);
    std::vector<sheets::Manifest> manifests;
    for (int i = 3; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        sheets::Manifest manifest;
        std::string error;
        if (!file || !sheets::ManifestReader::read(text.str(), manifest, error) ||
            !sheets::BattlefieldArt::complete(manifest, error)) {
            std::fprintf(stderr, "make_sheets: %s: %s\n", argv[i], file ? error.c_str() : "cannot read the file");
            return 1;
        }
        manifests.push_back(std::move(manifest));
    }
    engine::PackedTexture::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint32_t>(kKeyParts[i]);
    }
    // Everything is drawn before anything is written: a refused frame leaves no part behind.
    std::vector<std::pair<std::filesystem::path, std::vector<sheets::SheetWriter::File>>> outputs;
    for (const Resolution& resolution : kResolutions) {
        for (std::size_t i = 0; i < manifests.size(); ++i) {
            std::vector<sheets::SheetWriter::File> files;
            std::string error;
            if (!sheets::SheetWriter::build(manifests[i], resolution.scale, fonts, key, files, error)) {
                std::fprintf(stderr, "make_sheets: %s (%s): %s\n", argv[3 + i], resolution.folder, error.c_str());
                return 1;
            }
            outputs.emplace_back(output / resolution.folder, std::move(files));
        }
    }
    for (const auto& [folder, files] : outputs) {
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        if (failure || !std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "make_sheets: cannot make the folder %s\n", folder.c_str());
            return 1;
        }
        for (const sheets::SheetWriter::File& file : files) {
            const std::filesystem::path target = folder / file.name;
            std::filesystem::create_directories(target.parent_path(), failure);
            const std::string path = target.string();
            // Written aside and renamed, so a reader never sees half a sheet.
            if (!engine::FileUtils::getInstance()->writeDataToFile(file.bytes, path)) {
                std::fprintf(stderr, "make_sheets: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
