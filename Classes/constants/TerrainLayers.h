// One-letter codes by which the saved stage state names the tile layer of each changed tile, both ways.
#pragma once

#include <string_view>

#include "constants/ConstantMap.h"

namespace fortara {

// Layer name to code, for saving. A layer outside the six raises std::out_of_range.
inline constexpr auto TerrainLayerCodes = makeConstantMap<std::string_view, std::string_view>({
    {"Terrain-0-a", "a"},
    {"Terrain-0", "b"},
    {"Terrain-1", "c"},
    {"Terrain-1-a", "d"},
    {"Terrain-1-z", "e"},
    {"Terrain-2", "f"},
});

// Code to layer name, for reading back: the exact inverse. A code outside a to f raises std::out_of_range.
inline constexpr auto TerrainLayerNames = makeConstantMap<std::string_view, std::string_view>({
    {"a", "Terrain-0-a"},
    {"b", "Terrain-0"},
    {"c", "Terrain-1"},
    {"d", "Terrain-1-a"},
    {"e", "Terrain-1-z"},
    {"f", "Terrain-2"},
});

namespace detail {
constexpr bool terrainTablesAreInverse() {
    for (const auto& [name, code] : TerrainLayerCodes) {
        if (!TerrainLayerNames.contains(code) || TerrainLayerNames.at(code) != name) {
            return false;
        }
    }
    return TerrainLayerCodes.size() == TerrainLayerNames.size();
}
}  // namespace detail

static_assert(TerrainLayerCodes.size() == 6 && TerrainLayerCodes.hasUniqueKeys());
static_assert(TerrainLayerNames.size() == 6 && TerrainLayerNames.hasUniqueKeys());
static_assert(detail::terrainTablesAreInverse());

}  // namespace fortara
