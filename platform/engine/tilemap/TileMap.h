// A tile map node: the layers and object groups of a map description. Layers are children in
// file order at local z = their file index (callers reorder them as they please); the content
// size is the map size times the tile size, in points.
//
// Building fails, leaving the map without layers, when a layer's tile set picture cannot be
// read or a layer's tiles belong to no tile set. A layer draws from the tile set holding its
// smallest tile number; an empty layer from the first tile set.
#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TileMapInfo.h"
#include "engine/tilemap/TileMapLayer.h"
#include "engine/tilemap/TileObjectGroup.h"

namespace engine {

class TileMap : public Node {
public:
    // creation (none when the file cannot be read or parsed, or the map cannot be built)

    static TileMap* create(const std::string& filename);
    // Builds from a description, possibly changed since it was parsed. Autoreleased.
    static TileMap* createWithMapInfo(TileMapInfo* info);
    // Parses the file and builds from what it describes.
    virtual bool initWithTMXFile(const std::string& filename);
    virtual bool initWithMapInfo(TileMapInfo* info);

    // the map

    // Cells.
    const Size& getMapSize() const { return mapSize_; }
    // Pixels, as in the description it was built from.
    const Size& getTileSize() const { return tileSize_; }
    TileMapOrientation getMapOrientation() const { return orientation_; }
    ValueMap& getProperties() { return properties_; }
    const ValueMap& getProperties() const { return properties_; }
    Value getProperty(const std::string& name) const;

    // layers and object groups

    // The child layer of that name; none when the map has none (still found after reordering).
    TileMapLayer* getLayer(const std::string& name) const;
    TileObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<RefPtr<TileObjectGroup>>& getObjectGroups() const { return objectGroups_; }

protected:
    TileMap();

private:
    // The tile set a layer draws from; false when its tiles belong to none.
    static bool tilesetForLayer(const TileMapInfo& info, const TileLayerInfo& layer, const TileSetInfo*& tileset,
                                std::string& reason);

    Size mapSize_;
    Size tileSize_;
    TileMapOrientation orientation_ = TileMapOrientation::ORTHOGONAL;
    ValueMap properties_;
    std::vector<RefPtr<TileObjectGroup>> objectGroups_;
};

}  // namespace engine
