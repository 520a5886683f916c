// The battlefield's tile rules: what a bullet's hit does to brick, steel and the second wall by
// its power and heading, the cracks drawn beside the hit, the changes logged by the map, and the
// warning on the base's fortress cells. The offline level applies them as they are; the online
// level notes every change in a record that the partner replays.
#pragma once

#include <nlohmann/json.hpp>

#include "constants/Direction.h"

namespace fortara {

class ClassicGid;
class ClassicTMXMap;
class Level;

class TileRules {
public:
    // What one hit changed: the logged removals ("x0": layer, column, row from the bottom), the
    // logged gid changes ("x1": the same with gid 0) and the cracks set directly on "Terrain-1-z"
    // ("x2": column, row from the top, gid), each in the order made.
    struct Record {
        nlohmann::json removed = nlohmann::json::array();
        nlohmann::json changed = nlohmann::json::array();
        nlohmann::json overlays = nlohmann::json::array();
    };

    // A bullet of `power` heading `heading` hits `tile` of the level's map; every change is noted
    // in `record` unless it is null. True when the tile is brick, steel or the second wall (the
    // kinds that stop a bullet); cells outside the map are never touched.
    static bool apply(Level& level, ClassicTMXMap& map, const ClassicGid& tile, int power, Direction heading,
                      Record* record);
    // The level's warning when a tile that is not empty lies on one of the base's fortress cells.
    static void warnOnFortressCell(Level& level, const ClassicTMXMap& map, const ClassicGid& tile);
};

}  // namespace fortara
