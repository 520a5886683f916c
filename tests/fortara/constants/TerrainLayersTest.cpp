/*
 * Checks the two terrain lookup tables against each other: six layer names map to the codes a to f
 * and back again. Keys held as std::string must work like views, and an unknown key must throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "constants/TerrainLayers.h"

namespace fortara {
namespace {

TEST(TerrainLayersTest, CodesBothWays) {
    const std::pair<std::string_view, std::string_view> layers[] = {
        {"Terrain-0-a", "a"}, {"Terrain-0", "b"},   {"Terrain-1", "c"},
        {"Terrain-1-a", "d"}, {"Terrain-1-z", "e"}, {"Terrain-2", "f"},
    };
    for (const auto& [name, code] : layers) {
        EXPECT_EQ(TerrainLayerCodes.at(name), code);
        EXPECT_EQ(TerrainLayerNames.at(code), name);
    }
}

TEST(TerrainLayersTest, LooksUpOwnedStrings) {
    // Readers hold the names and codes they parsed from a saved state as std::string.
    const std::string name = "Terrain-1-z";
    const std::string code = "e";
    EXPECT_EQ(TerrainLayerCodes.at(name), "e");
    EXPECT_EQ(TerrainLayerNames.at(code), "Terrain-1-z");
}

// Several refused keys are near misses: "A" and "terrain-0" show that case counts, "ab" and
// "Terrain-1-b" that a matching beginning is not enough.
TEST(TerrainLayersTest, UnknownCodeOrNameIsRefused) {
    for (const std::string_view code : {"g", "", "A", "ab"}) {
        EXPECT_THROW(TerrainLayerNames.at(code), std::out_of_range) << '"' << code << '"';
    }
    for (const std::string_view name : {"Terrain-3", "", "terrain-0", "Terrain-1-b"}) {
        EXPECT_THROW(TerrainLayerCodes.at(name), std::out_of_range) << '"' << name << '"';
    }
}

}  // namespace
}  // namespace fortara
