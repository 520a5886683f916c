// One stage's terrain before it is written: a grid of 2 x 2-cell blocks (walls, ground, cover),
// per-cell ground decoration and ice variants, the fortress flag and the entry points. It turns
// itself into the six layers' gids exactly as the map file stores them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stagemaps {

enum class Wall : std::uint8_t { None, Brick, Steel, SecondWall };
enum class Ground : std::uint8_t { Plain, Water, Ice };

struct Block {
    Wall wall = Wall::None;
    Ground ground = Ground::Plain;
    bool cover = false;  // trees over the block
};

// Lower-left corner of an enemy entry square, map points with y up.
struct EntryPoint {
    int x;
    int y;
};

// The tile layers in file order.
enum class TerrainLayer : std::size_t { Ground, GroundDecor, Walls, SecondWalls, Cracks, Cover, Count };
const char* layerName(TerrainLayer layer);

// Upper-left gids of the 2 x 2 blocks; the upper-right is + 1, the lower ones + 16 (sixteen
// tiles a row in the tile set).
constexpr std::uint32_t kBrickGid = 33;
constexpr std::uint32_t kSteelGid = 129;
constexpr std::uint32_t kWaterGid = 193;  // first of three frames, each 2 columns further
constexpr std::uint32_t kCoverGid = 65;
constexpr std::uint32_t kSecondWallGid = 225;
constexpr std::uint32_t kCrackGid = 35;
// Sixteen single-tile variants each.
constexpr std::uint32_t kIceFirstGid = 97;
constexpr std::uint32_t kGrassFirstGid = 1;  // 1 to 8
constexpr std::uint32_t kSandFirstGid = 9;   // 9 to 16

class StageLayout {
public:
    static constexpr int kCells = 52;
    static constexpr int kBlocks = kCells / 2;
    // Map points: cells are 8 points.
    static constexpr int kCellPoints = 8;

    // Blocks by block column from the left and block row from the bottom.
    Block& block(int blockColumn, int blockRow) { return blocks_[index(blockColumn, blockRow, kBlocks)]; }
    const Block& block(int blockColumn, int blockRow) const {
        return blocks_[index(blockColumn, blockRow, kBlocks)];
    }

    // Per game cell (row from the bottom): decoration gid (0 for none), ice variant 0 to 15.
    std::uint32_t& decoration(int column, int row) { return decoration_[index(column, row, kCells)]; }
    std::uint8_t& iceVariant(int column, int row) { return iceVariant_[index(column, row, kCells)]; }

    // The brick fortress around the base stands on campaign maps.
    bool fortress = false;
    std::vector<EntryPoint> entries;

    // The layer's gids row by row from the top, as the file stores them.
    std::vector<std::uint32_t> layerGids(TerrainLayer layer) const;

private:
    static std::size_t index(int column, int row, int width) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(column);
    }
    // The gid for a game cell of a block whose upper-left gid is `upperLeft`.
    static std::uint32_t quarterGid(std::uint32_t upperLeft, int column, int row);

    std::array<Block, kBlocks * kBlocks> blocks_{};
    std::array<std::uint32_t, kCells * kCells> decoration_{};
    std::array<std::uint8_t, kCells * kCells> iceVariant_{};
};

}  // namespace stagemaps
