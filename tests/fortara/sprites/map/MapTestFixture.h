// Stage maps made in the tests: 52 x 52 cells of 8-pixel tiles with the terrain layers asked
// for, one tile set of 16 x 14 tiles (gids 1 to 224) in the resolution folders, and a capture
// of the system logger's error lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/tilemap/MapFixtures.h"
#include "fixtures/engine/EngineFixture.h"
#include "qv/core/Logger.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara::testing {

constexpr int kMapCells = 52;
const std::vector<std::string> kAllTerrain = {"Terrain-0",   "Terrain-0-a", "Terrain-1",
                                              "Terrain-1-a", "Terrain-1-z", "Terrain-2"};

// Error lines of the system logger for one scope.
class ErrorLines {
public:
    ErrorLines() {
        qv::core::Logger::setSystemLogger(qv::core::Logger(
            "qvkit", [this](const qv::core::LogLevel& level, const std::string&, const std::string& message) {
                if (level.getPriority() >= qv::core::LogLevel::Error.getPriority()) {
                    lines.push_back(message);
                }
            }));
    }
    ~ErrorLines() { qv::core::Logger::setSystemLogger(saved_); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

    std::vector<std::string> lines;

private:
    qv::core::Logger saved_ = qv::core::Logger::getSystemLogger();
};

class MapTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        director_->setContentScaleFactor(1.f);
        engine::FileUtils::getInstance()->setSearchPaths({folder_.path()});
        writeTiles("maps/iphone/terrain.png", 8);
        writeTiles("maps/iphonehd/terrain.png", 16);
    }

    void TearDown() override {
        director_->setContentScaleFactor(1.f);
        engine::FileUtils::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }

    // The tile set's picture at `tile` pixels a tile.
    void writeTiles(const std::string& relative, int tile) {
        ASSERT_TRUE(enginetest::writePng(folder_.path() + relative, 16 * tile, 14 * tile,
                                         [](int, int) { return engine::Color4B(90, 90, 90, 255); }));
    }

    // A stage map with the named layers, empty unless `tiles` gives a layer's gids by layer
    // cell (column, row from the top).
    using LayerTiles = std::map<std::string, std::vector<std::pair<std::pair<int, int>, std::uint32_t>>>;
    void writeMap(const std::string& relative, const std::vector<std::string>& layers,
                  const LayerTiles& tiles = {}, const std::string& image = "terrain.png") {
        std::string body = enginetest::tilesetXml(1, 8, image, 128, 112);
        for (const std::string& name : layers) {
            std::vector<std::uint32_t> gids(kMapCells * kMapCells, 0);
            auto it = tiles.find(name);
            if (it != tiles.end()) {
                for (const auto& [cell, gid] : it->second) {
                    gids[static_cast<std::size_t>(cell.second * kMapCells + cell.first)] = gid;
                }
            }
            body += enginetest::layerXml(name, kMapCells, kMapCells, enginetest::csvData(gids, kMapCells));
        }
        body +=
            "<objectgroup name=\"EntryPoints\"><object name=\"p\" x=\"0\" y=\"0\" width=\"32\" "
            "height=\"32\"/></objectgroup>\n";
        folder_.put(relative, enginetest::mapXml(kMapCells, kMapCells, 8, body));
    }

    // Every gid of the six terrain layers (0 for a missing one), to see that nothing changed.
    static std::vector<std::uint32_t> allGids(const ClassicTMXMap& map) {
        std::vector<std::uint32_t> gids;
        for (const std::string& name : kAllTerrain) {
            const engine::TileMapLayer* layer = map.getLayer(name);
            for (int row = 0; row < kMapCells; ++row) {
                for (int column = 0; column < kMapCells; ++column) {
                    gids.push_back(layer ? layer->getTileGIDAt(engine::Vec2(column, row)) : 0u);
                }
            }
        }
        return gids;
    }

    enginetest::TempFolder folder_;
};

}  // namespace fortara::testing
