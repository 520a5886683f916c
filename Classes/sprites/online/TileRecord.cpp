#include "sprites/online/TileRecord.h"

#include <algorithm>
#include <array>

#include "sprites/map/ClassicTMXMap.h"
#include "sprites/online/BoundedJson.h"

namespace fortara {

namespace {

using Json = nlohmann::json;

constexpr const char* kText = "changed_tile";
constexpr const char* kRemovals = "x0";
constexpr const char* kChanges = "x1";
constexpr const char* kOverlays = "x2";
constexpr std::array<std::uint32_t, 4> kCrackGids = {35, 36, 51, 52};

bool refuse(TileRecord::Refusal& refusal, std::string key, std::string reason) {
    refusal.key = std::move(key);
    refusal.reason = std::move(reason);
    return false;
}

// A number that is a whole cell index below `end`.
bool readIndex(const Json& entry, const char* key, float end, float& out) {
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number()) {
        return false;
    }
    const double value = found->get<double>();
    if (!ClassicTMXMap::isWholeNumberIn(value, end)) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// One of the three wall layers by name, when this map has it.
engine::TileMapLayer* layerNamed(const ClassicTMXMap& map, const std::string& name) {
    if (name == "Terrain-1") {
        return map.getWallsLayer();
    }
    if (name == "Terrain-1-a") {
        return map.getSecondWallsLayer();
    }
    if (name == "Terrain-1-z") {
        return map.getCracksLayer();
    }
    return nullptr;
}

// The array under `key`, an array of at most the entries a record holds.
const Json* readArray(const Json& record, const char* key, TileRecord::Refusal& refusal) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_array()) {
        refuse(refusal, key, "is missing or no array");
        return nullptr;
    }
    if (found->size() > TileRecord::kMaxEntries) {
        refuse(refusal, key, "holds more than " + std::to_string(TileRecord::kMaxEntries) + " entries");
        return nullptr;
    }
    return &*found;
}

// An entry's layer and game cell (column, row from the bottom).
bool readLayerCell(const Json& entry, const ClassicTMXMap& map, const char* array, engine::TileMapLayer*& layer,
                   GameCell& cell, TileRecord::Refusal& refusal) {
    const std::string where = std::string(array) + ".";
    if (!entry.is_object()) {
        return refuse(refusal, array, "holds an entry that is no object");
    }
    const auto name = entry.find("a");
    if (name == entry.end() || !name->is_string()) {
        return refuse(refusal, where + "a", "is missing or no text");
    }
    layer = layerNamed(map, name->get_ref<const std::string&>());
    if (layer == nullptr) {
        return refuse(refusal, where + "a", "names no wall layer of this map");
    }
    const float width = map.getMapSize().width;
    const float height = map.getMapSize().height;
    if (!readIndex(entry, "b", width, cell.column)) {
        return refuse(refusal, where + "b", "is no column of the map");
    }
    if (!readIndex(entry, "c", height, cell.row)) {
        return refuse(refusal, where + "c", "is no row of the map");
    }
    return true;
}

}  // namespace

std::optional<TileRecord> TileRecord::parse(const std::string& text, const ClassicTMXMap& map, Refusal& refusal) {
    BoundedJson::Fault fault = BoundedJson::Fault::None;
    const Json record = BoundedJson::parse(text, kMaxTextBytes, kMaxDepth, fault);
    if (record.is_discarded()) {
        refuse(refusal, kText, BoundedJson::describe(fault, kMaxTextBytes));
        return std::nullopt;
    }
    return read(record, map, refusal);
}

std::optional<TileRecord> TileRecord::read(const Json& record, const ClassicTMXMap& map, Refusal& refusal) {
    if (!record.is_object()) {
        refuse(refusal, kText, "is no object");
        return std::nullopt;
    }
    const Json* removals = readArray(record, kRemovals, refusal);
    const Json* changes = removals != nullptr ? readArray(record, kChanges, refusal) : nullptr;
    const Json* overlays = changes != nullptr ? readArray(record, kOverlays, refusal) : nullptr;
    if (overlays == nullptr) {
        return std::nullopt;
    }
    TileRecord read;
    for (const Json& entry : *removals) {
        Removal removal{};
        if (!readLayerCell(entry, map, kRemovals, removal.layer, removal.cell, refusal)) {
            return std::nullopt;
        }
        read.removals_.push_back(removal);
    }
    for (const Json& entry : *changes) {
        Change change{};
        if (!readLayerCell(entry, map, kChanges, change.layer, change.cell, refusal)) {
            return std::nullopt;
        }
        // Records made here only ever clear a cell.
        const auto gid = entry.find("d");
        if (gid == entry.end() || !gid->is_number() || gid->get<double>() != 0.0) {
            refuse(refusal, "x1.d", "is no gid 0");
            return std::nullopt;
        }
        change.gid = 0;
        read.changes_.push_back(change);
    }
    const float width = map.getMapSize().width;
    const float height = map.getMapSize().height;
    for (const Json& entry : *overlays) {
        if (!entry.is_object()) {
            refuse(refusal, kOverlays, "holds an entry that is no object");
            return std::nullopt;
        }
        if (map.getCracksLayer() == nullptr) {
            refuse(refusal, kOverlays, "needs \"Terrain-1-z\", which this map lacks");
            return std::nullopt;
        }
        Overlay overlay{};
        if (!readIndex(entry, "b", width, overlay.cell.column)) {
            refuse(refusal, "x2.b", "is no column of the map");
            return std::nullopt;
        }
        if (!readIndex(entry, "c", height, overlay.cell.row)) {
            refuse(refusal, "x2.c", "is no row of the map");
            return std::nullopt;
        }
        const auto gid = entry.find("f");
        const bool known = gid != entry.end() && gid->is_number() &&
                           std::any_of(kCrackGids.begin(), kCrackGids.end(),
                                       [&gid](std::uint32_t crack) { return gid->get<double>() == crack; });
        if (!known) {
            refuse(refusal, "x2.f", "is no crack gid");
            return std::nullopt;
        }
        overlay.gid = static_cast<std::uint32_t>(gid->get<double>());
        read.overlays_.push_back(overlay);
    }
    return read;
}

void TileRecord::replay(ClassicTMXMap& map) const {
    for (const Removal& removal : removals_) {
        map.removeTileAt(removal.cell, removal.layer);
    }
    for (const Change& change : changes_) {
        map.changeTileGid(change.cell, change.gid, change.layer);
    }
    engine::TileMapLayer* cracks = map.getCracksLayer();
    for (const Overlay& overlay : overlays_) {
        cracks->setTileGID(overlay.gid, overlay.cell.toVec2());
    }
}

}  // namespace fortara
