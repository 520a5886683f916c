/*
 * Builds a map node from a parsed description. The create functions make the node and run an init
 * method; the file variant parses first and then joins the same path through initWithMapInfo. That
 * method picks a tile set for each layer, builds the layers and copies the object groups in local
 * lists, and touches the node only when all of this has worked. Lookups by name then search the
 * children for layers and the stored list for object groups.
 */
#include "engine/tilemap/TileMap.h"

#include <exception>

#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace engine {

TileMap::TileMap() = default;

// A map that fails to build is not yet in the autorelease pool, so it is deleted directly. A built
// one belongs to the pool, and a caller who keeps it must retain it.
TileMap* TileMap::create(const std::string& filename) {
    auto* map = new TileMap();
    if (!map->initWithTMXFile(filename)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

TileMap* TileMap::createWithMapInfo(TileMapInfo* info) {
    auto* map = new TileMap();
    if (!map->initWithMapInfo(info)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

bool TileMap::initWithTMXFile(const std::string& filename) {
    RefPtr<TileMapInfo> info = TileMapInfo::create(filename);
    return info && initWithMapInfo(info.get());
}

// Picks the tile set with the highest firstGid not above the layer's smallest number, whatever the
// order of the sets. With sets starting at 1 and 101, smallest 120 gives the second and smallest
// 50 the first.
bool TileMap::tilesetForLayer(const TileMapInfo& info, const TileLayerInfo& layer, const TileSetInfo*& tileset,
                              std::string& reason) {
    tileset = nullptr;
    std::uint32_t smallest = 0;
    for (std::uint32_t gid : layer.gids) {
        // The flag bits share the value with the tile number; unmasked, a flagged tile would
        // compare as a different number.
        const std::uint32_t number = gid & ~kTileFlagsMask;
        if (number != 0 && (smallest == 0 || number < smallest)) {
            smallest = number;
        }
    }
    for (const TileSetInfo& candidate : info.getTilesets()) {
        if (smallest == 0) {
            // Nothing drawn yet: the first tile set, for the tiles set later.
            if (!tileset || candidate.firstGid < tileset->firstGid) {
                tileset = &candidate;
            }
        } else if (candidate.firstGid <= smallest && (!tileset || candidate.firstGid > tileset->firstGid)) {
            tileset = &candidate;
        }
    }
    // Reached when every set starts above the smallest number or there are no sets. An empty layer
    // without any sets succeeds with a null tileset.
    if (smallest != 0 && !tileset) {
        reason = "tile " + std::to_string(smallest) + " belongs to no tile set";
        return false;
    }
    return true;
}

bool TileMap::initWithMapInfo(TileMapInfo* info) {
    if (!info) {
        logError("TileMap::initWithMapInfo: no map description");
        return false;
    }
    const std::string shown = info->getFilename().empty() ? "(text)" : info->getFilename();
    const Size& tileSize = info->getTileSize();
    if (tileSize.width <= 0.f || tileSize.height <= 0.f || info->getMapSize().width < 1.f ||
        info->getMapSize().height < 1.f) {
        logError("tile map %s: no map or tile size", shown.c_str());
        return false;
    }
    // Collected locally, so a failure at any layer returns before a member or child of this node
    // changes.
    std::vector<RefPtr<TileMapLayer>> layers;
    std::vector<RefPtr<TileObjectGroup>> groups;
    try {
        for (const TileLayerInfo& layerInfo : info->getLayers()) {
            const TileSetInfo* tileset = nullptr;
            std::string reason;
            if (!tilesetForLayer(*info, layerInfo, tileset, reason)) {
                logError("tile map %s: layer '%s': %s", shown.c_str(), layerInfo.name.c_str(), reason.c_str());
                return false;
            }
            RefPtr<TileMapLayer> layer = TileMapLayer::create(tileset, layerInfo, tileSize);
            if (!layer) {
                return false;  // the layer said why
            }
            layers.push_back(layer);
        }
        // Copies: later changes to the description do not reach a built map.
        for (const RefPtr<TileObjectGroup>& group : info->getObjectGroups()) {
            groups.emplace_back(group->clone());
        }
    } catch (const std::exception& e) {
        logError("tile map %s: %s", shown.c_str(), e.what());
        return false;
    }
    mapSize_ = info->getMapSize();
    tileSize_ = tileSize;
    orientation_ = info->getOrientation();
    properties_ = info->getProperties();
    objectGroups_ = std::move(groups);
    // Turns pixels into points: 10 cells of 32 pixels at scale 2 make 160 points.
    const float scale = Director::getInstance()->getContentScaleFactor();
    setContentSize(Size(mapSize_.width * tileSize_.width / scale, mapSize_.height * tileSize_.height / scale));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        addChild(layers[i].get(), static_cast<int>(i));
    }
    return true;
}

// Returns a copy; an unknown name gives a default Value.
Value TileMap::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? Value() : it->second;
}

// Searches the present children, so a layer taken off the map is no longer found. Children of
// other types are skipped, and of equal names the first in child order wins.
TileMapLayer* TileMap::getLayer(const std::string& name) const {
    for (Node* child : getChildren()) {
        auto* layer = dynamic_cast<TileMapLayer*>(child);
        if (layer && layer->getLayerName() == name) {
            return layer;
        }
    }
    return nullptr;
}

TileObjectGroup* TileMap::getObjectGroup(const std::string& name) const {
    for (const RefPtr<TileObjectGroup>& group : objectGroups_) {
        if (group->getGroupName() == name) {
            return group.get();
        }
    }
    return nullptr;
}

}  // namespace engine
