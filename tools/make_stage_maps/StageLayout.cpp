/*
 * Turns a stage's block grid into the flat gid list of one layer at a time. For each cell,
 * layerGids finds the 2 x 2 block around it and quarterGid picks which of that block's four tiles
 * belongs there. Blocks and cells count rows from the bottom while the result counts from the top,
 * so the row is flipped on the way.
 */
#include "StageLayout.h"

#include "sprites/map/FortressTiles.h"

namespace stagemaps {

const char* layerName(TerrainLayer layer) {
    switch (layer) {
        case TerrainLayer::Ground:
            return "Terrain-0";
        case TerrainLayer::GroundDecor:
            return "Terrain-0-a";
        case TerrainLayer::Walls:
            return "Terrain-1";
        case TerrainLayer::SecondWalls:
            return "Terrain-1-a";
        case TerrainLayer::Cracks:
            return "Terrain-1-z";
        case TerrainLayer::Cover:
        case TerrainLayer::Count:
            break;
    }
    return "Terrain-2";
}

std::uint32_t StageLayout::quarterGid(std::uint32_t upperLeft, int column, int row) {
    // Blocks start at even game rows, so an odd game row is the block's upper half (and an even
    // layer row, as the fortress tables have it).
    const bool right = column % 2 == 1;
    const bool lower = row % 2 == 0;
    // A brick cell at column 3, game row 4 is the right, lower quarter: 33 + 1 + 16 = 50.
    return upperLeft + (right ? 1u : 0u) + (lower ? 16u : 0u);
}

std::vector<std::uint32_t> StageLayout::layerGids(TerrainLayer layer) const {
    std::vector<std::uint32_t> gids(static_cast<std::size_t>(kCells) * kCells, 0);
    for (int layerRow = 0; layerRow < kCells; ++layerRow) {
        // Layer row 0 is game row 51, the top one; everything read from the layout below uses the
        // flipped row.
        const int row = kCells - 1 - layerRow;
        for (int column = 0; column < kCells; ++column) {
            const Block& b = block(column / 2, row / 2);
            std::uint32_t gid = 0;
            switch (layer) {
                case TerrainLayer::Ground:
                    if (b.ground == Ground::Water) {
                        gid = quarterGid(kWaterGid, column, row);
                    } else if (b.ground == Ground::Ice) {
                        // The variant is added unchecked, so it has to stay within 0 to 15 or the
                        // gid leaves the ice tiles.
                        gid = kIceFirstGid + iceVariant_[index(column, row, kCells)];
                    }
                    break;
                case TerrainLayer::GroundDecor:
                    gid = decoration_[index(column, row, kCells)];
                    break;
                case TerrainLayer::Walls:
                    if (b.wall == Wall::Brick) {
                        gid = quarterGid(kBrickGid, column, row);
                    } else if (b.wall == Wall::Steel) {
                        gid = quarterGid(kSteelGid, column, row);
                    }
                    break;
                case TerrainLayer::SecondWalls:
                    if (b.wall == Wall::SecondWall) {
                        gid = quarterGid(kSecondWallGid, column, row);
                    }
                    break;
                case TerrainLayer::Cover:
                    if (b.cover) {
                        gid = quarterGid(kCoverGid, column, row);
                    }
                    break;
                // No block property feeds this layer, so its cells all stay 0.
                case TerrainLayer::Cracks:
                case TerrainLayer::Count:
                    break;
            }
            gids[static_cast<std::size_t>(layerRow) * kCells + column] = gid;
        }
    }
    // Runs after the loop so the fortress tiles replace whatever the blocks put in those cells.
    // The table already counts rows from the top, so nothing is flipped here.
    if (layer == TerrainLayer::Walls && fortress) {
        for (const fortara::FortressTile& tile : fortara::kBrickFortress) {
            gids[static_cast<std::size_t>(tile.layerRow) * kCells + tile.column] =
                static_cast<std::uint32_t>(tile.gid);
        }
    }
    return gids;
}

}  // namespace stagemaps
