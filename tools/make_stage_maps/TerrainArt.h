// The terrain tile set picture, painted in code: brick with mortar, riveted steel, water in
// three wave frames, pale ice, leafy trees with gaps, sandbags, cracks, grass and sand. It is
// painted once at 32 pixels a tile and box-filtered down, so the three resolutions match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stagemaps {

class TerrainArt {
public:
    // Pixels a tile at the largest resolution.
    static constexpr int kMasterTilePixels = 32;

    TerrainArt();

    // Writes the picture at `tilePixels` a tile (8, 16 or 32) as a PNG; false on failure.
    bool writePicture(const std::string& path, int tilePixels) const;

private:
    // Straight RGBA, 16 x 16 tiles of 32 pixels.
    std::vector<std::uint8_t> master_;
};

}  // namespace stagemaps
