// The tile map of one stage: read from "<stage>.tmx" with tile pictures from the folder that
// matches the screen, it answers which kind of tile lies in a cell, changes and removes tiles,
// and keeps every change in an edit log that the saved stage state carries.
//
// Geometry: cells are s x s points (s = 8 before resolution scaling), the origin is the lower-left
// corner. Game cells and layer cells (see MapCell.h) must not be mixed; each call names its own.
//
// Outside input (a peer's replayed record, tile changes from the network) can name any cell:
// a cell outside the map, or not a whole one, is refused with one error line and changes nothing.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/tilemap/TileMap.h"
#include "engine/tilemap/TileMapInfo.h"
#include "engine/tilemap/TileMapLayer.h"
#include "sprites/Persistable.h"
#include "sprites/map/MapCell.h"
#include "sprites/map/TileType.h"

namespace fortara {

class ClassicTMXMap final : public engine::TileMap, public Persistable {
public:
    // One change made through `changeTileGid` or `removeTileAt`.
    struct Edit {
        std::string layerName;
        GameCell cell;
        std::int32_t gid;  // -1 for a removal
    };

    // loading

    // Autoreleased; none when the file is missing or malformed or a tile picture cannot be read.
    static ClassicTMXMap* create(const std::string& filename);
    bool initWithTMXFile(const std::string& filename) override;
    // Rewrites a parsed description for the content scale factor: tile sizes, spacing and
    // margin scaled, every tile picture taken from the resolution folder beside it.
    static void editInfo(engine::TileMapInfo& info);

    // geometry

    // The centre of a layer cell in map points.
    engine::Vec2 LocationFromTilePos(const LayerCell& cell) const;
    // The game cell whose lower-left grid point is nearest (halves away from zero). Inline:
    // every bullet and tank asks for its cell in every step.
    GameCell tilePosFromLocation(const engine::Vec2& point) const {
        return GameCell{roundHalfAway(point.x / tileSize_), roundHalfAway(point.y / tileSize_)};
    }
    // The game cell's square in map points.
    engine::Rect rectFromTilePos(const GameCell& cell) const;
    // Whether two nodes, each taken as one cell centred on its position and shrunk by 2 points a
    // side, overlap or touch.
    bool isTouchEachOther(const engine::Node* a, const engine::Node* b) const;
    // Cells.
    using engine::TileMap::getMapSize;
    // The cell edge in points (8), whatever the resolution.
    float getOriginalTileSize() const { return tileSize_; }
    // Whole numbers inside the map. Inline: every scan of every tank and bullet asks.
    bool isInsideMap(const GameCell& cell) const {
        return isWholeNumberIn(cell.column, getMapSize().width) && isWholeNumberIn(cell.row, getMapSize().height);
    }
    bool isInsideMap(const LayerCell& cell) const {
        return isWholeNumberIn(cell.column, getMapSize().width) && isWholeNumberIn(cell.row, getMapSize().height);
    }
    // Whether `value` is a whole number from 0 up to below `end`. Past 2^53 every double is
    // whole; below it the cast to an integer is floor for values >= 0, and cheaper than the
    // library's floor.
    static bool isWholeNumberIn(double value, double end) {
        constexpr double kAllWhole = 9007199254740992.0;
        if (!(value >= 0.0 && value < end)) {
            return false;
        }
        return value >= kAllWhole || static_cast<double>(static_cast<std::int64_t>(value)) == value;
    }

    // tiles

    // Logs (layer, cell, -1), then empties the cell.
    void removeTileAt(const GameCell& cell, engine::TileMapLayer* layer);
    // Logs (layer, cell, gid) unless the layer is "Terrain-0" (the water animation), then sets
    // the gid; gid 0 clears the cell. A gid below 0 is refused.
    void changeTileGid(const GameCell& cell, std::int32_t gid, engine::TileMapLayer* layer);
    TileType whatTileIs(const GameCell& cell) const;
    // The kinds of `cells` from the first up to the first outside the map (as isInsideMap
    // says), each as whatTileIs gives it, into `kinds`; answers how many. The kept kinds are
    // checked once for the lot: every tank's and bullet's front strip asks for up to four.
    std::size_t kindsWhileInside(const GameCell* cells, std::size_t count, TileType* kinds) const;
    // The same for `count` cells in a line from `first` (whole cells), each the next column on
    // (`alongRow`) or the next row: the first cell and the map's far edge are tested once.
    std::size_t kindsInLine(const GameCell& first, bool alongRow, std::size_t count, TileType* kinds) const;
    // False without that layer; with low 0 whether the cell holds a tile, else low <= gid <= high.
    bool checkTileType(const std::string& layerName, const LayerCell& cell, std::uint32_t low,
                       std::uint32_t high) const;

    // edit log and saved state

    const std::vector<Edit>& getEditLog() const { return editLog_; }
    // {"e": {"a": layer ids, "b": columns, "c": rows, "d": gids}}, one element per edit.
    nlohmann::json save() const override;
    // Replays a saved edit log, which becomes this map's log. A record that does not fit this
    // map is refused whole: false, map and log unchanged.
    bool load(const nlohmann::json& record) override;

    // The wall layers as the map found them when it was read ("Terrain-1", "Terrain-1-a",
    // "Terrain-1-z"); null for a layer the map has not. Kept so that a tile hit looks no layer up
    // by name.
    engine::TileMapLayer* getWallsLayer() const { return terrain_[Walls].get(); }
    engine::TileMapLayer* getSecondWallsLayer() const { return terrain_[SecondWalls].get(); }
    engine::TileMapLayer* getCracksLayer() const { return terrain_[Cracks].get(); }

protected:
    ClassicTMXMap() = default;

private:
    // std::round, halves away from zero, to the same bits (every float was compared), without
    // the library call.
    static float roundHalfAway(float x) {
        // 2^23 and beyond (and NaN and the infinities) are whole already.
        if (!(std::fabs(x) < 8388608.f)) {
            return x;
        }
        const float whole = std::copysign(static_cast<float>(static_cast<std::int32_t>(x)), x);
        return std::fabs(x - whole) >= 0.5f ? whole + std::copysign(1.f, x) : whole;
    }
    // The six terrain layers, by their place in this list.
    enum Terrain : std::size_t { Ground, GroundDecor, Walls, SecondWalls, Cracks, Cover, TerrainCount };

    // The layers a cell's kind is made of.
    static constexpr std::array<Terrain, 4> kKindTerrains = {Ground, Walls, SecondWalls, Cover};

    void resolveTerrainLayers();
    // The kind as the layers make it, at a cell known to lie inside the map.
    TileType kindAt(const LayerCell& at, std::size_t index) const;
    // Whether a layer of the kinds has changed since they were last brought up to date.
    bool kindsChanged() const {
        for (std::size_t i = 0; i < kKindTerrains.size(); ++i) {
            const engine::TileMapLayer* layer = terrain_[kKindTerrains[i]].get();
            if (layer != nullptr && layer->getTilesVersion() != kindVersions_[i]) {
                return true;
            }
        }
        return false;
    }
    // Brings the kept kinds up to date: the changed cells, or every cell.
    void syncKinds() const;
    // The layer's gid at a cell known to lie inside the map, `index` being its place row by row
    // from the top; 0 without the layer.
    std::uint32_t gidAt(Terrain terrain, const LayerCell& cell, std::size_t index) const;
    // Which of the six layers a name is; TerrainCount for none.
    static Terrain terrainNamed(const std::string& name);
    // The whole record checked before anything is replayed; false with one error line.
    bool isReplayable(const nlohmann::json& edits) const;
    bool refuseCell(const char* caller, const GameCell& cell) const;

    std::vector<Edit> editLog_;
    // Cell edge in points before resolution scaling.
    float tileSize_ = 8.f;
    // Held from building on, so a kind test reads four layers without a name look-up.
    std::array<engine::RefPtr<engine::TileMapLayer>, TerrainCount> terrain_;
    // Each held layer's cells, row by row from the top, when the layer covers the map as the
    // stage maps' layers do (else null, and the layer is asked): a layer's cells stay where
    // they are for its life.
    std::array<const std::uint32_t*, TerrainCount> cells_{};
    // Every cell's kind, row by row from the top, kept in step with the layers through their
    // change counts: the scans of every tank and bullet ask for several cells each step. Kept
    // only when each layer of the kinds covers the map or is missing.
    bool keepsKinds_ = false;
    mutable bool kindsTaken_ = false;
    // Every layer's change count (TileMapLayer::getAnyTilesVersion) when the kinds were last
    // found current: while it stands, no layer needs asking.
    mutable std::uint64_t kindsCheckedAt_ = 0;
    mutable std::vector<TileType> kinds_;
    mutable std::array<std::uint64_t, kKindTerrains.size()> kindVersions_{};
};

}  // namespace fortara
