/*
 * Loads a stage map, tells what kind of tile lies on a cell, and logs tile edits so that they can
 * be saved and replayed. Loading resolves the terrain layers last, once the map has built them;
 * kind lookups and replay both go through that list. Kinds are worked out from several layers by
 * precedence and kept in one array, which is refreshed on demand when tile versions have moved.
 * Edits made through the two tile methods reach the log and the layer together, and a saved record
 * is replayed through the same two. Game cells count rows from the bottom, layer cells and the
 * kept array from the top.
 */
#include "sprites/map/ClassicTMXMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

#include "constants/TerrainLayers.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

using nlohmann::json;

// The layer names in the order of the private Terrain list.
constexpr std::string_view kTerrainNames[] = {"Terrain-0",   "Terrain-0-a", "Terrain-1",
                                              "Terrain-1-a", "Terrain-1-z", "Terrain-2"};

// Only ground changes go unlogged: they are the water animation, replayed by every client anyway.
constexpr std::string_view kUnloggedLayer = "Terrain-0";

// Gid ranges of the tile sets the stage maps are drawn with, inclusive.
struct GidRange {
    std::uint32_t first;
    std::uint32_t last;
    constexpr bool holds(std::uint32_t gid) const { return gid >= first && gid <= last; }
};
// Brick and steel are looked for on the Walls layer, ice and water on Ground. The ranges do not
// overlap, so the order of tests within one layer does not matter.
constexpr GidRange kBrickGids{32, 51};
constexpr GidRange kSteelGids{128, 178};
constexpr GidRange kIceGids{96, 113};
// Up to 214, not 213: the water animation turns 210 into 212 and 214, which stay water.
constexpr GidRange kWaterGids{192, 214};

// Each node of a touch test is one cell shrunk by this much on every side, in points.
constexpr float kTouchInset = 2.f;

// The removal mark in the edit log and its record.
constexpr std::int32_t kRemovedGid = -1;

qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

}  // namespace

// loading

ClassicTMXMap* ClassicTMXMap::create(const std::string& filename) {
    auto* map = new ClassicTMXMap();
    if (!map->initWithTMXFile(filename)) {
        // Not autoreleased yet at this point, so a failed map is deleted directly.
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

bool ClassicTMXMap::initWithTMXFile(const std::string& filename) {
    setContentSize(engine::Size(0.f, 0.f));
    engine::RefPtr<engine::TileMapInfo> info = engine::TileMapInfo::create(filename);
    if (!info) {
        return false;  // the reader said why
    }
    // Must come before the map is built from the info, since it changes the picture paths and tile
    // sizes that the build reads.
    editInfo(*info);
    if (!initWithMapInfo(info.get())) {
        return false;
    }
    // Undoes the scaling done in editInfo: a tile 16 wide in the file is 32 at factor 2 and comes
    // back to 16 here, the unit of all the geometry below.
    tileSize_ = getTileSize().width / engine::Director::getInstance()->getContentScaleFactor();
    resolveTerrainLayers();
    // Scaled pixel art: smoothing would blur the tile edges into each other.
    for (engine::Node* child : getChildren()) {
        auto* layer = dynamic_cast<engine::TileMapLayer*>(child);
        if (layer && layer->getTexture()) {
            layer->getTexture()->setAliasTexParameters();
        }
    }
    return true;
}

// Rewrites the parsed info for the current content scale: sizes are multiplied by the factor and
// each tile set picture is looked for in the folder for that scale.
void ClassicTMXMap::editInfo(engine::TileMapInfo& info) {
    const float factor = engine::Director::getInstance()->getContentScaleFactor();
    // Factors other than 4 and 1 all take the middle folder.
    const char* folder = factor == 4.f ? "ipadhd" : factor == 1.f ? "iphone" : "iphonehd";
    info.setTileSize(info.getTileSize() * factor);
    std::vector<engine::TileSetInfo>& tilesets = info.getTilesets();
    for (auto tileset = tilesets.rbegin(); tileset != tilesets.rend(); ++tileset) {
        std::string& path = tileset->imageSource;
        if (!path.empty()) {
            // Split at the last '/' only: a '1' in a picture's name belongs to the name.
            const std::size_t slash = path.rfind('/');
            const std::string directory =
                slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
            // The slash stays with the file part, so at factor 2 "a/b.png" becomes
            // "a/iphonehd/b.png", and a bare "b.png" gets a slash of its own and becomes
            // "iphonehd/b.png".
            const std::string file = slash == std::string::npos ? "/" + path : path.substr(slash);
            path = directory + folder + file;
        }
        tileset->tileSize = tileset->tileSize * factor;
        // The cast back to int drops any fraction: a spacing of 1 at factor 1.5 stays 1.
        tileset->spacing = static_cast<int>(static_cast<float>(tileset->spacing) * factor);
        tileset->margin = static_cast<int>(static_cast<float>(tileset->margin) * factor);
    }
}

// Looks up each terrain layer by name and decides whether kinds can be kept in an array. A layer
// the map lacks stays null, which the lookups read as holding no tile.
void ClassicTMXMap::resolveTerrainLayers() {
    static_assert(std::size(kTerrainNames) == TerrainCount, "one name per terrain layer");
    const std::size_t cells =
        static_cast<std::size_t>(getMapSize().width) * static_cast<std::size_t>(getMapSize().height);
    for (std::size_t i = 0; i < TerrainCount; ++i) {
        terrain_[i] = getLayer(std::string(kTerrainNames[i]));
        const engine::TileMapLayer* layer = terrain_[i].get();
        // A direct pointer into the layer's own gids, taken only when there is exactly one per map
        // cell; otherwise gidAt asks the layer. It stays good only while that storage is not
        // reallocated.
        cells_[i] = layer != nullptr && layer->getTileGIDs().size() == cells ? layer->getTileGIDs().data() : nullptr;
    }
    // The kinds are kept when every layer they are made of covers the map (or is missing).
    keepsKinds_ = cells > 0;
    for (const Terrain terrain : kKindTerrains) {
        keepsKinds_ = keepsKinds_ && (terrain_[terrain] == nullptr || cells_[terrain] != nullptr);
    }
    kinds_.assign(keepsKinds_ ? cells : 0, TileType::Empty);
    // The array just filled with Empty is a placeholder; this flag makes the first ask compute the
    // real kinds.
    kindsTaken_ = false;
}

// Brings the kept kinds in step with the layers, retaking only the changed cells where the layers
// can list them and the whole map otherwise. Needs keepsKinds_, as the array is empty without it.
void ClassicTMXMap::syncKinds() const {
    const auto width = static_cast<std::size_t>(getMapSize().width);
    const auto retake = [this, width](std::size_t index) {
        // Splits an array index into a layer cell: on a map 26 wide, index 53 is column 1, row 2.
        const LayerCell at{static_cast<float>(index % width), static_cast<float>(index / width)};
        // Reads all the layers afresh, so a cell changed on two of them is merely taken twice with
        // the same result.
        kinds_[index] = kindAt(at, index);
    };
    bool whole = !kindsTaken_;
    for (std::size_t i = 0; i < kKindTerrains.size() && !whole; ++i) {
        const engine::TileMapLayer* layer = terrain_[kKindTerrains[i]].get();
        if (layer != nullptr && layer->getTilesVersion() != kindVersions_[i]) {
            // A false answer means the changes since that version could not all be listed, so
            // everything is retaken; cells already done by then do no harm.
            whole = !layer->forEachChangeSince(kindVersions_[i], retake);
        }
    }
    if (whole) {
        for (std::size_t index = 0; index < kinds_.size(); ++index) {
            retake(index);
        }
        kindsTaken_ = true;
    }
    // Versions are noted only after the kinds are taken, for each layer including those that had
    // not changed, so the next call starts from this state.
    for (std::size_t i = 0; i < kKindTerrains.size(); ++i) {
        const engine::TileMapLayer* layer = terrain_[kKindTerrains[i]].get();
        kindVersions_[i] = layer != nullptr ? layer->getTilesVersion() : 0;
    }
}

ClassicTMXMap::Terrain ClassicTMXMap::terrainNamed(const std::string& name) {
    for (std::size_t i = 0; i < TerrainCount; ++i) {
        if (kTerrainNames[i] == name) {
            return static_cast<Terrain>(i);
        }
    }
    // Stands for a name not in the list and is not a terrain; checkTileType tests for it and
    // searches the map's layers by name instead.
    return TerrainCount;
}

// geometry

engine::Vec2 ClassicTMXMap::LocationFromTilePos(const LayerCell& cell) const {
    const float s = tileSize_;
    const float height = getMapSize().height;
    // The centre of the cell, with the row turned over because layer rows run down while points
    // run up. With tiles of 16 and 26 rows, row 25 gives y = 8 and row 0 gives y = 408.
    return engine::Vec2(cell.column * s + s / 2.f, s / 2.f + s * (height - 1.f - cell.row));
}

engine::Rect ClassicTMXMap::rectFromTilePos(const GameCell& cell) const {
    return engine::Rect(cell.column * tileSize_, cell.row * tileSize_, tileSize_, tileSize_);
}

bool ClassicTMXMap::isTouchEachOther(const engine::Node* a, const engine::Node* b) const {
    if (!a || !b) {
        return false;
    }
    // With tiles of 16 this is 6, so two nodes touch while their positions are at most 12 apart on
    // both axes, the limit included. Only positions count, not the nodes' own sizes, and both must
    // be in the same parent's coordinates.
    const float reach = tileSize_ / 2.f - kTouchInset;
    const engine::Vec2& pa = a->getPosition();
    const engine::Vec2& pb = b->getPosition();
    return pa.x + reach >= pb.x - reach && pb.x + reach >= pa.x - reach && pa.y + reach >= pb.y - reach &&
           pb.y + reach >= pa.y - reach;
}

// Only reports the cell; leaving without touching it is up to the calling method.
bool ClassicTMXMap::refuseCell(const char* caller, const GameCell& cell) const {
    logger().error("fortara::ClassicTMXMap::%s: cell (%g, %g) is not a cell of the %gx%g map; nothing done",
                   caller, static_cast<double>(cell.column), static_cast<double>(cell.row),
                   static_cast<double>(getMapSize().width), static_cast<double>(getMapSize().height));
    return false;
}

// tiles

void ClassicTMXMap::removeTileAt(const GameCell& cell, engine::TileMapLayer* layer) {
    if (!layer) {
        logger().error("fortara::ClassicTMXMap::removeTileAt: no layer; nothing done");
        return;
    }
    if (!isInsideMap(cell)) {
        refuseCell("removeTileAt", cell);
        return;
    }
    // The log keeps the game cell while the layer gets the flipped one, so replay can pass logged
    // cells straight back in. Removals are logged on every layer, the ground included, and even
    // where the cell was already empty.
    editLog_.push_back(Edit{layer->getLayerName(), cell, kRemovedGid});
    layer->removeTileAt(toLayerCell(cell, getMapSize().height).toVec2());
}

void ClassicTMXMap::changeTileGid(const GameCell& cell, std::int32_t gid, engine::TileMapLayer* layer) {
    if (!layer) {
        logger().error("fortara::ClassicTMXMap::changeTileGid: no layer; nothing done");
        return;
    }
    if (!isInsideMap(cell)) {
        refuseCell("changeTileGid", cell);
        return;
    }
    // Zero passes and is logged as a gid change. Refusing negatives keeps -1 in the log free to
    // mean a removal and nothing else.
    if (gid < 0) {
        logger().error("fortara::ClassicTMXMap::changeTileGid: gid %d is no tile; nothing done", gid);
        return;
    }
    if (layer->getLayerName() != kUnloggedLayer) {
        editLog_.push_back(Edit{layer->getLayerName(), cell, gid});
    }
    layer->setTileGID(static_cast<std::uint32_t>(gid), toLayerCell(cell, getMapSize().height).toVec2());
}

std::uint32_t ClassicTMXMap::gidAt(Terrain terrain, const LayerCell& cell, std::size_t index) const {
    // The index must be row times width plus column of the same layer cell; neither is checked
    // here.
    if (const std::uint32_t* cells = cells_[terrain]) {
        return cells[index];
    }
    const engine::TileMapLayer* layer = terrain_[terrain].get();
    return layer != nullptr ? layer->getTileGIDAt(cell.toVec2()) : 0u;
}

TileType ClassicTMXMap::whatTileIs(const GameCell& cell) const {
    const engine::Size& size = getMapSize();
    // Most asks: a whole cell inside the map while the kept kinds are current.
    if (keepsKinds_ && kindsTaken_ && engine::TileMapLayer::getAnyTilesVersion() == kindsCheckedAt_ &&
        cell.column >= 0.f && cell.column < size.width && cell.row >= 0.f && cell.row < size.height) {
        const auto column = static_cast<std::int64_t>(cell.column);
        const auto row = static_cast<std::int64_t>(cell.row);
        // A cell with a fraction goes on to the slower path below, which decides whether it is
        // inside at all.
        if (static_cast<float>(column) == cell.column && static_cast<float>(row) == cell.row) {
            const LayerCell at = toLayerCell(cell, size.height);
            return kinds_[static_cast<std::size_t>(at.row) * static_cast<std::size_t>(size.width) +
                          static_cast<std::size_t>(column)];
        }
    }
    if (!isInsideMap(cell)) {
        refuseCell("whatTileIs", cell);
        return TileType::Empty;
    }
    const LayerCell at = toLayerCell(cell, getMapSize().height);
    const std::size_t index = static_cast<std::size_t>(at.row) * static_cast<std::size_t>(getMapSize().width) +
                              static_cast<std::size_t>(at.column);
    // Without a kept array each ask works the kind out from the layers anew.
    if (!keepsKinds_) {
        return kindAt(at, index);
    }
    const std::uint64_t anyVersion = engine::TileMapLayer::getAnyTilesVersion();
    if (!kindsTaken_ || anyVersion != kindsCheckedAt_) {
        // A moved counter alone does not force a retake: if kindsChanged finds nothing new, only
        // the checked mark moves on, and later asks take the quick path again.
        if (!kindsTaken_ || kindsChanged()) {
            syncKinds();
        }
        kindsCheckedAt_ = anyVersion;
    }
    return kinds_[index];
}

// Fills kinds for the leading cells that are whole and inside the map and returns how many there
// were. It stops at the first other cell without logging an error, and leaves the entries from
// there on as they were.
std::size_t ClassicTMXMap::kindsWhileInside(const GameCell* cells, std::size_t count, TileType* kinds) const {
    const engine::Size& size = getMapSize();
    const auto columns = static_cast<std::int64_t>(size.width);
    const auto rows = static_cast<std::int64_t>(size.height);
    bool current = keepsKinds_ && kindsTaken_ && engine::TileMapLayer::getAnyTilesVersion() == kindsCheckedAt_;
    for (std::size_t i = 0; i < count; ++i) {
        const float column = cells[i].column;
        const float row = cells[i].row;
        // A whole cell inside the map (NaN fails every comparison).
        if (!(column >= 0.f && column < size.width && row >= 0.f && row < size.height)) {
            return i;
        }
        // Converted only after the range test, since turning NaN or a huge float into an integer
        // is undefined.
        const auto c = static_cast<std::int64_t>(column);
        const auto r = static_cast<std::int64_t>(row);
        if (static_cast<float>(c) != column || static_cast<float>(r) != row) {
            return i;
        }
        if (current) {
            // Turns the row over: on a 26 by 26 map, game cell (3, 0) is at (26 - 1 - 0) * 26 + 3
            // = 653.
            kinds[i] = kinds_[static_cast<std::size_t>((rows - 1 - r) * columns + c)];
            continue;
        }
        // Brings the kept kinds up to date as a single ask does.
        kinds[i] = whatTileIs(cells[i]);
        // Asked again because whatTileIs may just have refreshed the array; the remaining cells
        // can then be read from it directly.
        current = keepsKinds_ && kindsTaken_ && engine::TileMapLayer::getAnyTilesVersion() == kindsCheckedAt_;
    }
    return count;
}

// Gives the kinds of a straight run of cells, towards higher columns or higher game rows, and
// returns how many lay inside before the edge. The result matches asking kindsWhileInside for the
// same cells, but with current kinds only the first cell needs testing.
std::size_t ClassicTMXMap::kindsInLine(const GameCell& first, bool alongRow, std::size_t count,
                                       TileType* kinds) const {
    const bool current = keepsKinds_ && kindsTaken_ && engine::TileMapLayer::getAnyTilesVersion() == kindsCheckedAt_;
    if (!current) {
        // Cell by cell, as kindsWhileInside takes them.
        for (std::size_t i = 0; i < count; ++i) {
            const float step = static_cast<float>(i);
            const GameCell cell =
                alongRow ? GameCell{first.column + step, first.row} : GameCell{first.column, first.row + step};
            if (kindsWhileInside(&cell, 1, kinds + i) == 0) {
                return i;
            }
        }
        return count;
    }
    const engine::Size& size = getMapSize();
    // The first cell as kindsWhileInside tests each; the others lie further on, inside while
    // short of the far edge.
    if (!(first.column >= 0.f && first.column < size.width && first.row >= 0.f && first.row < size.height)) {
        return 0;
    }
    const auto column = static_cast<std::int64_t>(first.column);
    const auto row = static_cast<std::int64_t>(first.row);
    if (static_cast<float>(column) != first.column || static_cast<float>(row) != first.row) {
        return 0;
    }
    const auto columns = static_cast<std::int64_t>(size.width);
    const auto rows = static_cast<std::int64_t>(size.height);
    // Cells left up to the edge, the first one counted: from column 24 of 26 there are 2. The
    // first cell is inside, so this is at least 1 and the cast below cannot wrap.
    const std::int64_t room = alongRow ? columns - column : rows - row;
    const std::size_t inside = std::min(count, static_cast<std::size_t>(room));
    // Layer rows run from the top: the next row on is the previous layer row.
    const std::int64_t start = (rows - 1 - row) * columns + column;
    // Going up from row 23 of 26 on a 26-wide map in column c, the indices are 52 + c, 26 + c and
    // c, which is just the 3 cells of room.
    const std::int64_t stride = alongRow ? 1 : -columns;
    for (std::size_t i = 0; i < inside; ++i) {
        kinds[i] = kinds_[static_cast<std::size_t>(start + static_cast<std::int64_t>(i) * stride)];
    }
    return inside;
}

// Works out one cell's kind from its layers in a fixed precedence: cover, second wall, wall,
// ground. The order decides what a cell with tiles on several layers counts as.
TileType ClassicTMXMap::kindAt(const LayerCell& at, std::size_t index) const {
    // Cover wins over everything under it, except that cover over ice is still slippery.
    if (gidAt(Cover, at, index) > 0) {
        // Cover on ground gid 100 is Ice, on gid 200 it is Cover although water lies beneath.
        return kIceGids.holds(gidAt(Ground, at, index)) ? TileType::Ice : TileType::Cover;
    }
    if (gidAt(SecondWalls, at, index) > 0) {
        return TileType::SecondWall;
    }
    // A wall gid in neither range does not end the search; the ground below then decides.
    const std::uint32_t wall = gidAt(Walls, at, index);
    if (kBrickGids.holds(wall)) {
        return TileType::Brick;
    }
    if (kSteelGids.holds(wall)) {
        return TileType::Steel;
    }
    const std::uint32_t ground = gidAt(Ground, at, index);
    if (kWaterGids.holds(ground)) {
        return TileType::Water;
    }
    if (kIceGids.holds(ground)) {
        return TileType::Ice;
    }
    return TileType::Empty;
}

// Tests the gid on one named layer against an inclusive range. A missing layer is a plain false,
// while a cell off the map is also logged.
bool ClassicTMXMap::checkTileType(const std::string& layerName, const LayerCell& cell, std::uint32_t low,
                                  std::uint32_t high) const {
    const Terrain terrain = terrainNamed(layerName);
    const engine::TileMapLayer* layer =
        terrain == TerrainCount ? getLayer(layerName) : terrain_[terrain].get();
    if (!layer) {
        return false;
    }
    if (!isInsideMap(cell)) {
        // Converted because refuseCell reports game cells.
        refuseCell("checkTileType", toGameCell(cell, getMapSize().height));
        return false;
    }
    const std::uint32_t gid = layer->getTileGIDAt(cell.toVec2());
    // A low of 0 asks for any tile at all and ignores high; otherwise an empty cell, with gid 0,
    // can never match.
    return low == 0 ? gid > 0 : gid >= low && gid <= high;
}

// edit log and saved state

json ClassicTMXMap::save() const {
    // The edits go out as four parallel arrays, oldest first, where the same index in each
    // describes one edit. The order matters, as a later edit of a cell must win on replay.
    json layers = json::array();
    json columns = json::array();
    json rows = json::array();
    json gids = json::array();
    for (const Edit& edit : editLog_) {
        if (!TerrainLayerCodes.contains(edit.layerName)) {
            // No record id for it; the stage maps have no such layer.
            logger().error("fortara::ClassicTMXMap::save: layer '%s' has no record id; its edit is left out",
                           edit.layerName.c_str());
            // Skipped before any of the four arrays grows, so their lengths stay equal, as
            // isReplayable demands.
            continue;
        }
        layers.push_back(std::string(TerrainLayerCodes.at(edit.layerName)));
        columns.push_back(edit.cell.column);
        rows.push_back(edit.cell.row);
        gids.push_back(edit.gid);
    }
    json edits = json::object();
    edits["a"] = std::move(layers);
    edits["b"] = std::move(columns);
    edits["c"] = std::move(rows);
    edits["d"] = std::move(gids);
    json record = json::object();
    record["e"] = std::move(edits);
    return record;
}

// Checks the whole record before load changes anything, so a bad entry at the end cannot leave the
// map half edited. The later reads in load rely on these checks and do not repeat them.
bool ClassicTMXMap::isReplayable(const json& record) const {
    const auto refuse = [](const char* why, std::size_t index) {
        logger().error("fortara::ClassicTMXMap::load: edit %zu: %s; record refused, map unchanged", index,
                       why);
        return false;
    };
    // The key is tested before it is read, since indexing a const json object with a key it lacks
    // is undefined.
    if (!record.is_object() || !record.contains("e") || !record["e"].is_object()) {
        logger().error("fortara::ClassicTMXMap::load: no edit object \"e\"; record refused, map unchanged");
        return false;
    }
    const json& edits = record["e"];
    for (const char* key : {"a", "b", "c", "d"}) {
        if (!edits.contains(key) || !edits[key].is_array()) {
            logger().error("fortara::ClassicTMXMap::load: no array \"%s\"; record refused, map unchanged",
                           key);
            return false;
        }
    }
    const json& layers = edits["a"];
    const json& columns = edits["b"];
    const json& rows = edits["c"];
    const json& gids = edits["d"];
    // With equal lengths one index can read all four arrays below.
    if (columns.size() != layers.size() || rows.size() != layers.size() || gids.size() != layers.size()) {
        logger().error(
            "fortara::ClassicTMXMap::load: arrays of %zu, %zu, %zu and %zu edits; record refused, map "
            "unchanged",
            layers.size(), columns.size(), rows.size(), gids.size());
        return false;
    }
    const double width = getMapSize().width;
    const double height = getMapSize().height;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i].is_string() || !TerrainLayerNames.contains(layers[i].get_ref<const std::string&>())) {
            return refuse("not a layer id", i);
        }
        const std::string name(TerrainLayerNames.at(layers[i].get_ref<const std::string&>()));
        if (!terrain_[terrainNamed(name)]) {
            return refuse("the map has no such layer", i);
        }
        if (!columns[i].is_number() || !rows[i].is_number()) {
            return refuse("the cell is not two numbers", i);
        }
        // Checked as doubles: a huge number would not fit a float.
        if (!isWholeNumberIn(columns[i].get<double>(), width) ||
            !isWholeNumberIn(rows[i].get<double>(), height)) {
            return refuse("the cell is outside the map", i);
        }
        const json& gid = gids[i];
        // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed number
        // would turn into -1 and pass for a removal.
        const bool fits = gid.is_number_unsigned()
                              ? gid.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                              : gid.is_number_integer() && gid.get<std::int64_t>() >= kRemovedGid &&
                                    gid.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (!fits) {
            return refuse("the gid is not a whole number from -1 up", i);
        }
    }
    return true;
}

// Replays a saved record, all of it or nothing. The edits land on the tiles as they stand, without
// undoing earlier ones, so the map should still be as its file made it.
bool ClassicTMXMap::load(const json& record) {
    if (!isReplayable(record)) {
        return false;
    }
    const json& edits = record["e"];
    const json& layers = edits["a"];
    // Emptied first because the replay logs its edits again; otherwise the old entries would be
    // saved along with them.
    editLog_.clear();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string name(TerrainLayerNames.at(layers[i].get_ref<const std::string&>()));
        engine::TileMapLayer* layer = terrain_[terrainNamed(name)].get();
        const GameCell cell{edits["b"][i].get<float>(), edits["c"][i].get<float>()};
        const auto gid = static_cast<std::int32_t>(edits["d"][i].get<std::int64_t>());
        if (gid == kRemovedGid) {
            // Going through the public edit methods fills the log again, except for gid changes on
            // the ground layer, which are applied but not logged.
            removeTileAt(cell, layer);
        } else {
            changeTileGid(cell, gid, layer);
        }
    }
    return true;
}

}  // namespace fortara
