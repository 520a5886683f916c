// A hand-made stage map for the rule tests: six empty layers, the brick fortress on campaign
// stages, the usual entry points, written in the stage's own layer encoding. Tests spoil one
// thing and see the rule that catches it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/tilemap/MapFixtures.h"
#include "sprites/map/FortressTiles.h"

namespace fortara::testing {

struct StageMapSketch {
    static constexpr int kCells = 52;

    struct Entry {
        int x, y;  // lower-left corner in map points, y up
        int width = 32, height = 32;
    };

    explicit StageMapSketch(int stageNumber) : stage(stageNumber) {
        for (const char* name :
             {"Terrain-0", "Terrain-0-a", "Terrain-1", "Terrain-1-a", "Terrain-1-z", "Terrain-2"}) {
            layers.emplace_back(name, std::vector<std::uint32_t>(kCells * kCells, 0));
        }
        if (stage > 1000) {
            entries = {{0, 384}, {384, 384}, {0, 192}, {384, 192}};
        } else {
            for (const FortressTile& tile : kBrickFortress) {
                layer("Terrain-1")[static_cast<std::size_t>(tile.layerRow * kCells + tile.column)] =
                    static_cast<std::uint32_t>(tile.gid);
            }
            entries = {{0, 384}, {192, 384}, {384, 384}};
        }
    }

    std::vector<std::uint32_t>& layer(const std::string& name) {
        for (auto& [layerName, gids] : layers) {
            if (layerName == name) {
                return gids;
            }
        }
        static std::vector<std::uint32_t> none;
        none.assign(kCells * kCells, 0);
        return none;
    }
    // Game cell (column, row from the bottom).
    void set(const std::string& name, int column, int row, std::uint32_t gid) {
        layer(name)[static_cast<std::size_t>((kCells - 1 - row) * kCells + column)] = gid;
    }
    // A 2 x 2 block whose lower-left game cell is (column, row).
    void block(const std::string& name, std::uint32_t upperLeft, int column, int row) {
        set(name, column, row + 1, upperLeft);
        set(name, column + 1, row + 1, upperLeft + 1);
        set(name, column, row, upperLeft + 16);
        set(name, column + 1, row, upperLeft + 17);
    }
    void dropLayer(const std::string& name) {
        for (auto it = layers.begin(); it != layers.end(); ++it) {
            if (it->first == name) {
                layers.erase(it);
                return;
            }
        }
    }

    // 0 CSV, 1 base64 + zlib, 2 base64 + gzip.
    std::string text() const { return text(stage % 3); }
    std::string text(int encoding) const {
        std::string body = enginetest::tilesetXml(1, 8, "../terrain-classic.png", 128, 128);
        for (const auto& [name, gids] : layers) {
            const std::string data =
                encoding == 0 ? enginetest::csvData(gids, kCells)
                              : enginetest::base64Data(
                                    enginetest::deflated(enginetest::littleEndian(gids), encoding == 2),
                                    encoding == 2 ? "gzip" : "zlib");
            body += enginetest::layerXml(name, kCells, kCells, data);
        }
        if (withEntryGroup) {
            body += "<objectgroup name=\"EntryPoints\">\n";
            for (const Entry& e : entries) {
                body += " <object x=\"" + std::to_string(e.x) + "\" y=\"" +
                        std::to_string(kCells * 8 - e.y - e.height) + "\" width=\"" +
                        std::to_string(e.width) + "\" height=\"" + std::to_string(e.height) + "\"/>\n";
            }
            body += "</objectgroup>\n";
        }
        return enginetest::mapXml(kCells, kCells, 8, body);
    }

    int stage;
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> layers;
    std::vector<Entry> entries;
    bool withEntryGroup = true;
};

}  // namespace fortara::testing
