// Renders a manifest at one resolution into the files of a resolution folder: a sheet as the
// engine's atlas ("<sheet>.plist", format 2, untrimmed, unrotated) with its packed texture
// ("<sheet>.pvr.ccz", enciphered with the key), loose pictures as one PNG each. Nothing is
// written here, so a run that fails anywhere leaves no part of a sheet behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Recipe.h"
#include "engine/render/PackedTexture.h"

namespace sheets {

class SheetWriter {
public:
    struct File {
        std::string name;  // within the resolution folder
        std::vector<std::uint8_t> bytes;
    };

    // `scale` is pixels a point. False with the reason on a frame that does not fit or a font
    // that cannot be read.
    static bool build(const Manifest& manifest, int scale, const std::string& fontFolder,
                      const engine::PackedTexture::Key& key, std::vector<File>& files, std::string& error);
};

}  // namespace sheets
