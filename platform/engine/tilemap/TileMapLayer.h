// One tile layer of a map: its gids, drawn as one batch of quads from the texture of one tile
// set. Cells are layer cells: column from the left, row from the top; the tile at (col, row)
// sits at (col x tw, (H - 1 - row) x th) points, tw x th being the map's tile size in points.
//
// `getTileAt` makes the tile a sprite, a child of the layer drawn in place of its batch quad,
// so an action or tint on it shows; the sprite follows later `setTileGID` calls and goes with
// `removeTileAt`. A tile sprite removed by other means hands the cell back to the batch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TileMapInfo.h"

namespace engine {

class Sprite;
class Texture2D;

class TileMapLayer : public Node {
public:
    // A layer drawing from `tileset` (null for a layer that can show nothing); `mapTileSize`
    // in pixels. None, with an error line naming the picture, when the tile set's picture
    // cannot be read. Autoreleased.
    static TileMapLayer* create(const TileSetInfo* tileset, const TileLayerInfo& layer, const Size& mapTileSize);

    // what the layer is

    const std::string& getLayerName() const { return layerName_; }
    // Cells.
    const Size& getLayerSize() const { return layerSize_; }
    // Pixels.
    const Size& getMapTileSize() const { return mapTileSize_; }
    Texture2D* getTexture() const { return texture_.get(); }
    // The tile set it draws from (none when it has none).
    const TileSetInfo* getTileSet() const { return hasTileset_ ? &tileset_ : nullptr; }
    ValueMap& getProperties() { return properties_; }
    const ValueMap& getProperties() const { return properties_; }
    Value getProperty(const std::string& name) const;

    // tiles (a cell outside the layer changes nothing and logs one error line)

    // The tile number without flip bits; 0 for an empty cell or one outside the layer.
    std::uint32_t getTileGIDAt(const Vec2& cell) const { return getTileGIDWithFlagsAt(cell) & ~kTileFlagsMask; }
    // With the flip bits as stored. A cell inside is read here, inline: the battlefield reads
    // several a tank and a bullet every step.
    std::uint32_t getTileGIDWithFlagsAt(const Vec2& cell) const {
        if (cell.x >= 0.f && cell.x < layerSize_.width && cell.y >= 0.f && cell.y < layerSize_.height) {
            return gids_[static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(layerSize_.width) +
                         static_cast<std::size_t>(cell.x)];
        }
        return refuseGIDAt(cell);
    }
    // Counts the changes to the layer's tiles, so a reader can keep what it derived from them
    // until the next change.
    std::uint64_t getTilesVersion() const { return tilesVersion_; }
    // Counts the changes to every layer's tiles: a reader of several layers asks once whether
    // any of them may have changed.
    static std::uint64_t getAnyTilesVersion() { return anyTilesVersion_; }
    // The changes the layer remembers, for readers that keep something per cell.
    static constexpr std::size_t kRememberedChanges = 64;
    // Calls `visit(index)` (the cell's place in getTileGIDs) for each change after version
    // `since`, oldest first; false, visiting nothing, when the layer does not remember them all
    // (too many since, or a version from before the layer was set up).
    template <typename Visit>
    bool forEachChangeSince(std::uint64_t since, Visit visit) const {
        if (since < journalFrom_ || since > tilesVersion_ || tilesVersion_ - since > kRememberedChanges) {
            return false;
        }
        for (std::uint64_t version = since + 1; version <= tilesVersion_; ++version) {
            visit(changedCells_[version % kRememberedChanges]);
        }
        return true;
    }
    // Every cell's gid, flags included, row by row from the top: for readers that scan many
    // cells and have checked them against the layer's size. The cells stay in place (changed,
    // never moved) for the life of the layer.
    const std::vector<std::uint32_t>& getTileGIDs() const { return gids_; }
    // Gid 0 clears the cell (as `removeTileAt`).
    void setTileGID(std::uint32_t gid, const Vec2& cell);
    void removeTileAt(const Vec2& cell);
    // The tile as a sprite, made on first call; none for an empty cell or one outside the layer.
    Sprite* getTileAt(const Vec2& cell);
    // The lower-left corner of the cell in the layer's points.
    Vec2 getPositionAt(const Vec2& cell) const;

    // drawing

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    // Quads the batch holds now (tiles not shown as sprites), rebuilt when needed.
    std::size_t getBatchQuadCount();

    ~TileMapLayer() override;

protected:
    TileMapLayer();
    bool initWithLayer(const TileSetInfo* tileset, const TileLayerInfo& layer, const Size& mapTileSize);
    void onChildrenChanged() override;

private:
    // The index of a cell inside the layer; false (with an error line naming `caller`) outside.
    bool cellIndex(const Vec2& cell, const char* caller, std::size_t& index) const;
    // A cell outside the layer (or not a number): one error line, no tile.
    std::uint32_t refuseGIDAt(const Vec2& cell) const;
    bool hasPicture(std::uint32_t gid) const;
    // The tile's rectangle in texture pixels.
    Rect pixelRectFor(std::uint32_t gid) const;
    void setupTileSprite(Sprite* sprite, std::size_t index, std::uint32_t gid) const;
    void rebuildQuads();
    void recolourQuads();

    // A cell's change: counted, and remembered among the last few.
    void noteChange(std::size_t index);

    inline static std::uint64_t anyTilesVersion_ = 0;
    std::string layerName_;
    std::uint64_t tilesVersion_ = 0;
    // The version the layer was set up at; the changes after it are remembered.
    std::uint64_t journalFrom_ = 0;
    std::array<std::size_t, kRememberedChanges> changedCells_{};
    Size layerSize_;
    Size mapTileSize_;
    TileSetInfo tileset_;
    bool hasTileset_ = false;
    RefPtr<Texture2D> texture_;
    ValueMap properties_;
    std::vector<std::uint32_t> gids_;
    // Tiles shown as sprites, by cell index; the batch skips those cells.
    std::unordered_map<std::size_t, RefPtr<Sprite>> tileSprites_;

    std::vector<V3F_C4B_T2F_Quad> quads_;
    bool quadsDirty_ = true;
    bool coloursDirty_ = true;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    QuadCommand command_;
};

}  // namespace engine
