// The parsed description of a tile map file (the common map editor's XML maps), before any
// node is built. A plain object: the caller may change tile sizes, tile-set image paths and
// the rest between parsing and building (`TileMap::createWithMapInfo`).
//
// Read: orthogonal maps; layer data as CSV, base64 (optionally zlib or gzip compressed) or the
// older one-element-per-tile form; external tile sets; properties on the map, layers, object
// groups and objects; layers and object groups inside group layers, nested up to
// kMaxGroupDepth deep, with their groups' offsets, opacities and visibility. Refused, with one error line naming the file and the reason and no
// description made: other orientations, infinite (chunked) maps, other compressions, layer
// data of the wrong size, map or layer sizes outside 1..1024 cells, malformed numbers, a tile
// set without firstgid. A DOCTYPE is skipped, never fetched. Parsing never opens images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/tilemap/TileObjectGroup.h"

namespace engine {

// The top bits of a gid in a layer: how the tile is mirrored. The rest is the tile's number.
constexpr std::uint32_t kTileFlippedHorizontally = 0x80000000u;
constexpr std::uint32_t kTileFlippedVertically = 0x40000000u;
constexpr std::uint32_t kTileFlippedDiagonally = 0x20000000u;
// Bit 28 is the editor's hexagonal turn; it is no tile number on any map either.
constexpr std::uint32_t kTileFlagsMask = 0xF0000000u;

// The largest map or layer edge accepted, in cells: four megabytes of gids a layer at most.
constexpr int kMaxTileMapCells = 1024;
// How deep groups may nest; the editor's own maps rarely pass three.
constexpr int kMaxGroupDepth = 16;

enum class TileMapOrientation { ORTHOGONAL };

// One tile set: a picture cut into tiles, numbered from `firstGid` left to right, top down.
struct TileSetInfo {
    std::string name;
    std::uint32_t firstGid = 0;
    // Pixels of the picture.
    Size tileSize;
    int spacing = 0;  // pixels between tiles
    int margin = 0;   // pixels around the tiles
    // The picture's path: relative names as written are joined to the folder of the file that
    // named them (the map's, or the external tile set's).
    std::string imageSource;
    // As written in the file (pixels); zero when not given. Building measures the texture.
    Size imageSize;

    // The tile's rectangle in pixels of a picture `imageWidth` pixels wide (y from the top).
    Rect getRectForGID(std::uint32_t gid, float imageWidth) const;
};

// One tile layer as read.
struct TileLayerInfo {
    std::string name;
    Size layerSize;  // cells
    // Row by row from the top, `width x height` of them, flip bits kept.
    std::vector<std::uint32_t> gids;
    // With those of the groups it sits in: hidden when any is, opacities multiplied.
    bool visible = true;
    std::uint8_t opacity = 255;
    // Where the layer is drawn from the map's corner, in pixels as the editor counts them (x
    // right, y down): its own offset and those of its groups added.
    Vec2 offset;
    ValueMap properties;
};

class TileMapInfo : public Ref {
public:
    // Reads a map file found through the file utilities; none, with one error line, when it
    // cannot be read or parsed. Autoreleased.
    static TileMapInfo* create(const std::string& filename);
    // Parses map text; relative paths in it are joined to `resourcePath` (a folder, "" for none).
    static TileMapInfo* createWithXML(const std::string& xml, const std::string& resourcePath);

    // what was read

    // The file as named by the caller ("" for text).
    const std::string& getFilename() const { return filename_; }
    TileMapOrientation getOrientation() const { return orientation_; }
    // Cells.
    const Size& getMapSize() const { return mapSize_; }
    void setMapSize(const Size& size) { mapSize_ = size; }
    // Pixels, as written in the file until changed.
    const Size& getTileSize() const { return tileSize_; }
    void setTileSize(const Size& size) { tileSize_ = size; }
    ValueMap& getProperties() { return properties_; }
    const ValueMap& getProperties() const { return properties_; }

    std::vector<TileSetInfo>& getTilesets() { return tilesets_; }
    const std::vector<TileSetInfo>& getTilesets() const { return tilesets_; }
    // In file order.
    std::vector<TileLayerInfo>& getLayers() { return layers_; }
    const std::vector<TileLayerInfo>& getLayers() const { return layers_; }
    std::vector<RefPtr<TileObjectGroup>>& getObjectGroups() { return objectGroups_; }
    const std::vector<RefPtr<TileObjectGroup>>& getObjectGroups() const { return objectGroups_; }

private:
    TileMapInfo() = default;
    friend class TileMapParser;

    std::string filename_;
    TileMapOrientation orientation_ = TileMapOrientation::ORTHOGONAL;
    Size mapSize_;
    Size tileSize_;
    ValueMap properties_;
    std::vector<TileSetInfo> tilesets_;
    std::vector<TileLayerInfo> layers_;
    std::vector<RefPtr<TileObjectGroup>> objectGroups_;
};

}  // namespace engine
