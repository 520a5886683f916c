// Writes a stage layout as a map file of the common map editor: orthogonal, 52 x 52 cells of
// 8 x 8 tiles, the terrain tile set embedded, the six tile layers in one of the three encodings
// the engine reads, and the object group "EntryPoints".
#pragma once

#include <string>

#include "StageLayout.h"

namespace stagemaps {

enum class LayerEncoding { Csv, Base64Zlib, Base64Gzip };

class TmxWriter {
public:
    // The stage's own encoding: CSV for stage mod 3 = 0, zlib for 1, gzip for 2, so the game's
    // maps take every reader path.
    static LayerEncoding encodingForStage(int stage);

    // The map text; empty when compression fails.
    static std::string write(const StageLayout& layout, LayerEncoding encoding);

    // Tile set: sixteen tiles a row and sixteen rows, so gid g and g + 16 are vertically
    // adjacent; the picture sits in the resolution folders beside the "map" folder.
    static constexpr int kTilesPerRow = 16;
    static constexpr int kTileRows = 16;
    static constexpr const char* kImageSource = "../terrain-classic.png";
};

}  // namespace stagemaps
