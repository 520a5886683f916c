// pack_texture: writes a picture as the engine's packed texture (".pvr.ccz").
//
//   pack_texture [--key K0,K1,K2,K3 | --key-file FILE] [--level 0-9] INPUT OUTPUT
//
// The key parts are 32-bit numbers (decimal or 0x hex) in the order the launch hands them to
// the engine; a key file holds the same text, so the key need not show in the process list.
// Without a key the texture is packed plain. The stream nonce is derived from the pixels, so
// the same picture and key always give the same file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/PackedTexture.h"

namespace {

using engine::PackedTexture;

int usage() {
    std::fprintf(stderr, "usage: pack_texture [--key K0,K1,K2,K3 | --key-file FILE] [--level 0-9] INPUT OUTPUT\n");
    return 2;
}

std::optional<PackedTexture::Key> parseKey(const std::string& text) {
    PackedTexture::Key key{};
    std::stringstream in(text);
    std::string part;
    std::size_t count = 0;
    while (std::getline(in, part, ',')) {
        if (count == 4) {
            return std::nullopt;
        }
        while (!part.empty() && (part.back() == '\n' || part.back() == '\r' || part.back() == ' ')) {
            part.pop_back();
        }
        char* end = nullptr;
        const unsigned long long value = std::strtoull(part.c_str(), &end, 0);
        if (part.empty() || *end != '\0' || value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
        key[count++] = static_cast<std::uint32_t>(value);
    }
    if (count != 4) {
        return std::nullopt;
    }
    return key;
}

// FNV-1a over the pixels: a nonce that differs between pictures and repeats for the same one.
std::uint64_t nonceOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<PackedTexture::Key> key;
    int level = 9;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--key" || arg == "--key-file" || arg == "--level") && i + 1 >= argc) {
            return usage();
        }
        if (arg == "--key" || arg == "--key-file") {
            std::string text = argv[++i];
            if (arg == "--key-file") {
                std::ifstream file(text);
                if (!file) {
                    std::fprintf(stderr, "pack_texture: cannot read the key file\n");
                    return 1;
                }
                std::getline(file, text);
            }
            key = parseKey(text);
            if (!key) {
                std::fprintf(stderr, "pack_texture: a key is four 32-bit numbers separated by commas\n");
                return 2;
            }
        } else if (arg == "--level") {
            level = std::atoi(argv[++i]);
            if (level < 0 || level > 9) {
                return usage();
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        return usage();
    }
    engine::Image image;
    if (!image.initWithImageFile(files[0])) {
        std::fprintf(stderr, "pack_texture: %s\n", image.getError().c_str());
        return 1;
    }
    // The packed format holds RGBA; opaque pictures gain an opaque alpha channel.
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* pixels = image.getData();
    if (image.getPixelFormat() == engine::PixelFormat::RGB888) {
        rgba.reserve(static_cast<std::size_t>(image.getWidth()) * image.getHeight() * 4);
        for (std::size_t i = 0; i + 2 < image.getDataLen(); i += 3) {
            rgba.insert(rgba.end(), {pixels[i], pixels[i + 1], pixels[i + 2], 255});
        }
        pixels = rgba.data();
    } else if (image.getPixelFormat() != engine::PixelFormat::RGBA8888) {
        std::fprintf(stderr, "pack_texture: unsupported pixel format\n");
        return 1;
    }
    const std::size_t size = static_cast<std::size_t>(image.getWidth()) * image.getHeight() * 4;
    const std::vector<std::uint8_t> packed =
        PackedTexture::encode(pixels, image.getWidth(), image.getHeight(), image.hasPremultipliedAlpha(), key,
                              nonceOf(pixels, size), level);
    if (packed.empty() || !engine::FileUtils::getInstance()->writeDataToFile(packed, files[1])) {
        std::fprintf(stderr, "pack_texture: cannot write %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}
