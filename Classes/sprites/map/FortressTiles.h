// The two walls and the roof around the base, as tiles of "Terrain-1": one table in brick and
// one in steel, the same 32 cells in the same order. Cells are layer cells (rows from the top):
// in game cells the walls stand at columns 22-23 and 28-29 over rows 0 to 5 and the roof at
// columns 24-27 over rows 4 and 5.
#pragma once

#include <array>
#include <cstddef>

#include "sprites/map/MapCell.h"

namespace fortara {

struct FortressTile {
    int column;
    int layerRow;  // from the top
    int gid;

    constexpr LayerCell layerCell() const {
        return LayerCell{static_cast<float>(column), static_cast<float>(layerRow)};
    }
};

// Every fortress has this many tiles: 4 wall columns of 6 rows and 4 roof columns of 2.
constexpr std::size_t kFortressTileCount = 32;

// Quarters of a 2 x 2 brick block: an even column and an odd layer row is a lower-left quarter.
// Left wall, right wall (column by column, bottom row up), then the roof.
// clang-format off
inline constexpr std::array<FortressTile, kFortressTileCount> kBrickFortress = {{
    {22, 51,  49},
    {22, 50,  33},
    {22, 49,  49},
    {22, 48,  33},
    {22, 47,  49},
    {22, 46,  33},
    {23, 51,  50},
    {23, 50,  34},
    {23, 49,  50},
    {23, 48,  34},
    {23, 47,  50},
    {23, 46,  34},
    {28, 51,  49},
    {28, 50,  33},
    {28, 49,  49},
    {28, 48,  33},
    {28, 47,  49},
    {28, 46,  33},
    {29, 51,  50},
    {29, 50,  34},
    {29, 49,  50},
    {29, 48,  34},
    {29, 47,  50},
    {29, 46,  34},
    {24, 47,  49},
    {24, 46,  33},
    {25, 47,  50},
    {25, 46,  34},
    {26, 47,  49},
    {26, 46,  33},
    {27, 47,  50},
    {27, 46,  34},
}};
// clang-format on

// The same cells in the steel block's quarters.
// clang-format off
inline constexpr std::array<FortressTile, kFortressTileCount> kSteelFortress = {{
    {22, 51, 145},
    {22, 50, 129},
    {22, 49, 145},
    {22, 48, 129},
    {22, 47, 145},
    {22, 46, 129},
    {23, 51, 146},
    {23, 50, 130},
    {23, 49, 146},
    {23, 48, 130},
    {23, 47, 146},
    {23, 46, 130},
    {28, 51, 145},
    {28, 50, 129},
    {28, 49, 145},
    {28, 48, 129},
    {28, 47, 145},
    {28, 46, 129},
    {29, 51, 146},
    {29, 50, 130},
    {29, 49, 146},
    {29, 48, 130},
    {29, 47, 146},
    {29, 46, 130},
    {24, 47, 145},
    {24, 46, 129},
    {25, 47, 146},
    {25, 46, 130},
    {26, 47, 145},
    {26, 46, 129},
    {27, 47, 146},
    {27, 46, 130},
}};
// clang-format on

namespace detail {

// The quarter a cell takes in a block whose quarters are (upper left, upper right, lower left,
// lower right); blocks start at even columns and even layer rows.
constexpr int fortressQuarter(const FortressTile& tile, int upperLeft, int upperRight, int lowerLeft,
                              int lowerRight) {
    const bool left = tile.column % 2 == 0;
    const bool lower = tile.layerRow % 2 == 1;
    return lower ? (left ? lowerLeft : lowerRight) : (left ? upperLeft : upperRight);
}

constexpr bool fortressTablesAgree() {
    for (std::size_t i = 0; i < kFortressTileCount; ++i) {
        const FortressTile& brick = kBrickFortress[i];
        const FortressTile& steel = kSteelFortress[i];
        if (brick.column != steel.column || brick.layerRow != steel.layerRow ||
            brick.gid != fortressQuarter(brick, 33, 34, 49, 50) ||
            steel.gid != fortressQuarter(steel, 129, 130, 145, 146)) {
            return false;
        }
    }
    return true;
}

// Walls column by column (22, 23, 28, 29), rows 51 down to 46; then the roof, rows 47 and 46.
constexpr bool fortressCellsInOrder() {
    constexpr int wallColumns[] = {22, 23, 28, 29};
    constexpr int roofColumns[] = {24, 25, 26, 27};
    std::size_t i = 0;
    for (int column : wallColumns) {
        for (int row = 51; row >= 46; --row, ++i) {
            if (kBrickFortress[i].column != column || kBrickFortress[i].layerRow != row) {
                return false;
            }
        }
    }
    for (int column : roofColumns) {
        for (int row = 47; row >= 46; --row, ++i) {
            if (kBrickFortress[i].column != column || kBrickFortress[i].layerRow != row) {
                return false;
            }
        }
    }
    return i == kFortressTileCount;
}

}  // namespace detail

static_assert(kBrickFortress.size() == kFortressTileCount && kSteelFortress.size() == kFortressTileCount);
static_assert(detail::fortressCellsInOrder(), "fortress cells out of order");
static_assert(detail::fortressTablesAgree(), "fortress tables disagree on a cell or a quarter");

}  // namespace fortara
