#include "sprites/level/TileRules.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "engine/tilemap/TileMapLayer.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/map/FortressTiles.h"

namespace fortara {

namespace {

// A power above this breaks steel and the cell behind the hit one.
constexpr int kWeakPowerLimit = 10;
// The second wall's crack overlays, picked by the C generator.
constexpr std::array<std::uint32_t, 4> kSecondWallCracks = {51, 52, 35, 36};
// A brick block's quarters: upper left, upper right, lower left, lower right; a crack overlay's
// gid is its quarter's plus this.
constexpr std::uint32_t kUpperLeft = 33;
constexpr std::uint32_t kUpperRight = 34;
constexpr std::uint32_t kLowerLeft = 49;
constexpr std::uint32_t kLowerRight = 50;
constexpr std::uint32_t kCrackOffset = 2;

// The layer cell next to `cell` in the heading (up is the row above); none off the map or
// without a heading.
std::optional<LayerCell> layerNeighbour(const ClassicTMXMap& map, const LayerCell& cell, Direction heading) {
    LayerCell next = cell;
    switch (heading) {
        case Direction::Up: next.row -= 1.f; break;
        case Direction::Right: next.column += 1.f; break;
        case Direction::Down: next.row += 1.f; break;
        case Direction::Left: next.column -= 1.f; break;
        default: return std::nullopt;
    }
    return map.isInsideMap(next) ? std::optional<LayerCell>(next) : std::nullopt;
}

// The game cell behind `cell` in the heading; none off the map or without a heading.
std::optional<GameCell> gameNeighbour(const ClassicTMXMap& map, const GameCell& cell, Direction heading) {
    GameCell next = cell;
    switch (heading) {
        case Direction::Up: next.row += 1.f; break;
        case Direction::Right: next.column += 1.f; break;
        case Direction::Down: next.row -= 1.f; break;
        case Direction::Left: next.column -= 1.f; break;
        default: return std::nullopt;
    }
    return map.isInsideMap(next) ? std::optional<GameCell>(next) : std::nullopt;
}

// Whether `hit` and `behind` are two quarters of one brick block lying one behind the other in
// the heading, so a weak bullet cracks the far one.
bool isSameBlockBehind(std::uint32_t hit, std::uint32_t behind, Direction heading) {
    switch (heading) {
        case Direction::Up:
            return (hit == kLowerLeft && behind == kUpperLeft) || (hit == kLowerRight && behind == kUpperRight);
        case Direction::Right:
            return (hit == kUpperLeft && behind == kUpperRight) || (hit == kLowerLeft && behind == kLowerRight);
        case Direction::Down:
            return (hit == kUpperLeft && behind == kLowerLeft) || (hit == kUpperRight && behind == kLowerRight);
        case Direction::Left:
            return (hit == kUpperRight && behind == kUpperLeft) || (hit == kLowerRight && behind == kLowerLeft);
        default: return false;
    }
}

bool isFortressCell(const LayerCell& cell) {
    for (const FortressTile& tile : kBrickFortress) {
        if (tile.layerCell() == cell) {
            return true;
        }
    }
    return false;
}

// Logged changes, skipped on a layer the map lacks (it holds no tile to change); each noted in
// the record when there is one.
void removeLogged(ClassicTMXMap& map, const GameCell& cell, engine::TileMapLayer* layer, nlohmann::json* removed) {
    if (layer == nullptr) {
        return;
    }
    map.removeTileAt(cell, layer);
    if (removed != nullptr) {
        removed->push_back(nlohmann::json{{"a", layer->getLayerName()}, {"b", cell.column}, {"c", cell.row}});
    }
}
void clearLogged(ClassicTMXMap& map, const GameCell& cell, engine::TileMapLayer* layer, nlohmann::json* changed) {
    if (layer == nullptr) {
        return;
    }
    map.changeTileGid(cell, 0, layer);
    if (changed != nullptr) {
        changed->push_back(
            nlohmann::json{{"a", layer->getLayerName()}, {"b", cell.column}, {"c", cell.row}, {"d", 0}});
    }
}
// A crack is drawn the same on every client: no edit of the stage, only the record's note.
void setCrack(engine::TileMapLayer& cracks, std::uint32_t gid, const LayerCell& cell, nlohmann::json* overlays) {
    cracks.setTileGID(gid, cell.toVec2());
    if (overlays != nullptr) {
        overlays->push_back(nlohmann::json{{"b", cell.column}, {"c", cell.row}, {"f", gid}});
    }
}

void playHitEffect(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

}  // namespace

void TileRules::warnOnFortressCell(Level& level, const ClassicTMXMap& map, const ClassicGid& tile) {
    if (tile.getKind() != TileType::Empty && map.isInsideMap(tile.getCell()) &&
        isFortressCell(toLayerCell(tile.getCell(), map.getMapSize().height))) {
        level.splashWarning();  // the hit itself goes on
    }
}

bool TileRules::apply(Level& level, ClassicTMXMap& map, const ClassicGid& tile, int power, Direction heading,
                      Record* record) {
    const GameCell cell = tile.getCell();
    if (!map.isInsideMap(cell)) {
        return false;
    }
    const LayerCell layerCell = toLayerCell(cell, map.getMapSize().height);
    const TileType kind = tile.getKind();
    warnOnFortressCell(level, map, tile);
    nlohmann::json* removed = record != nullptr ? &record->removed : nullptr;
    nlohmann::json* changed = record != nullptr ? &record->changed : nullptr;
    nlohmann::json* overlays = record != nullptr ? &record->overlays : nullptr;
    engine::TileMapLayer* walls = map.getWallsLayer();
    engine::TileMapLayer* cracks = map.getCracksLayer();
    const bool strong = power > kWeakPowerLimit;

    switch (kind) {
        case TileType::Brick: {
            playHitEffect(SoundEffect::Brick);
            if (!strong) {
                const std::optional<LayerCell> behind = layerNeighbour(map, layerCell, heading);
                if (walls != nullptr && cracks != nullptr && behind) {
                    const std::uint32_t hitGid = walls->getTileGIDAt(layerCell.toVec2());
                    const std::uint32_t behindGid = walls->getTileGIDAt(behind->toVec2());
                    if (isSameBlockBehind(hitGid, behindGid, heading)) {
                        setCrack(*cracks, behindGid + kCrackOffset, *behind, overlays);
                    }
                }
            } else if (const std::optional<GameCell> next = gameNeighbour(map, cell, heading)) {
                removeLogged(map, *next, walls, removed);
                removeLogged(map, *next, cracks, removed);
            }
            clearLogged(map, cell, walls, changed);
            clearLogged(map, cell, cracks, changed);
            return true;
        }
        case TileType::Steel: {
            playHitEffect(SoundEffect::Steel);
            if (!strong) {
                return true;
            }
            clearLogged(map, cell, walls, changed);
            if (const std::optional<GameCell> next = gameNeighbour(map, cell, heading)) {
                removeLogged(map, *next, walls, removed);
                removeLogged(map, *next, cracks, removed);
            }
            return true;
        }
        case TileType::SecondWall: {
            playHitEffect(SoundEffect::Brick);
            engine::TileMapLayer* second = map.getSecondWallsLayer();
            if (!strong) {
                const std::uint32_t crack = kSecondWallCracks[static_cast<std::size_t>(std::rand() % 4)];
                const std::optional<LayerCell> behind = layerNeighbour(map, layerCell, heading);
                if (second != nullptr && cracks != nullptr && behind && second->getTileGIDAt(behind->toVec2()) > 0) {
                    setCrack(*cracks, crack, *behind, overlays);
                }
            } else if (const std::optional<GameCell> next = gameNeighbour(map, cell, heading)) {
                removeLogged(map, *next, second, removed);
                removeLogged(map, *next, cracks, removed);
            }
            clearLogged(map, cell, second, changed);
            clearLogged(map, cell, cracks, changed);
            return true;
        }
        default:
            return false;  // water, cover, ice and empty cells let the bullet pass
    }
}

}  // namespace fortara
