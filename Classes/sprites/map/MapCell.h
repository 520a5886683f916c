// The two ways a map cell is numbered. Game cells count rows from the bottom (the battlefield's
// own rules, the edit log, hit tiles); layer cells count rows from the top (the engine tile
// layer's get and set calls, the fortress tables). Distinct types, so neither is passed where
// the other is meant.
#pragma once

#include "engine/base/Geometry.h"

namespace fortara {

// Column from the left, row from the bottom.
struct GameCell {
    float column = 0.f;
    float row = 0.f;

    bool operator==(const GameCell& other) const { return column == other.column && row == other.row; }
    bool operator!=(const GameCell& other) const { return !(*this == other); }
};

// Column from the left, row from the top: what the engine's tile layer takes.
struct LayerCell {
    float column = 0.f;
    float row = 0.f;

    engine::Vec2 toVec2() const { return engine::Vec2(column, row); }
    bool operator==(const LayerCell& other) const { return column == other.column && row == other.row; }
    bool operator!=(const LayerCell& other) const { return !(*this == other); }
};

// The same cell on a map `mapHeightCells` high, counted the other way.
inline LayerCell toLayerCell(const GameCell& cell, float mapHeightCells) {
    return LayerCell{cell.column, mapHeightCells - 1.f - cell.row};
}
inline GameCell toGameCell(const LayerCell& cell, float mapHeightCells) {
    return GameCell{cell.column, mapHeightCells - 1.f - cell.row};
}

}  // namespace fortara
