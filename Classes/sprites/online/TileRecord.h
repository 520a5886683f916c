// A tile-change record received from the partner, read and checked whole before anything is
// replayed: an object of the three arrays "x0" (removals), "x1" (gid changes) and "x2" (cracks
// set directly on "Terrain-1-z"), each of a few entries, naming only the three wall layers this
// map has, whole cells on the map, gid 0 for a change and one of the four crack gids for an
// overlay. The text is parsed without exceptions, bounded in bytes and in nesting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sprites/map/MapCell.h"

namespace engine {
class TileMapLayer;
}

namespace fortara {

class ClassicTMXMap;

class TileRecord {
public:
    // A record holds a few entries; its text is far below this.
    static constexpr std::size_t kMaxTextBytes = 4096;
    // The object, its arrays, their entries.
    static constexpr std::size_t kMaxDepth = 3;
    // Entries an array may hold: a hit makes at most two of a kind.
    static constexpr std::size_t kMaxEntries = 8;

    struct Removal {
        engine::TileMapLayer* layer;
        GameCell cell;
    };
    struct Change {
        engine::TileMapLayer* layer;
        GameCell cell;
        std::int32_t gid;
    };
    struct Overlay {
        LayerCell cell;
        std::uint32_t gid;
    };

    // Why a record was refused: the key (or "changed_tile" for the text) and what is wrong.
    struct Refusal {
        std::string key;
        std::string reason;
    };

    // The text parsed and read; nothing with the refusal filled in otherwise.
    static std::optional<TileRecord> parse(const std::string& text, const ClassicTMXMap& map, Refusal& refusal);
    // The record read against the map's layers and size.
    static std::optional<TileRecord> read(const nlohmann::json& record, const ClassicTMXMap& map, Refusal& refusal);

    // Replays the record on the map it was read against: removals, then changes (both logged by
    // the map), then the cracks set directly, each in order.
    void replay(ClassicTMXMap& map) const;

    const std::vector<Removal>& getRemovals() const { return removals_; }
    const std::vector<Change>& getChanges() const { return changes_; }
    const std::vector<Overlay>& getOverlays() const { return overlays_; }

private:
    std::vector<Removal> removals_;
    std::vector<Change> changes_;
    std::vector<Overlay> overlays_;
};

}  // namespace fortara
