// The rules every stage map of the game keeps, checked on a map as the game loads it (through
// fortara::ClassicTMXMap) and on the file's text for the layer encodings. Every broken rule is
// reported with its stage and, where it has one, its game cell (column, row from the bottom).
#pragma once

#include <string>
#include <vector>

#include "sprites/map/ClassicTMXMap.h"

namespace fortara::testing {

struct RuleBreak {
    int stage;
    int rule;    // 1 to 9, as listed in StageMapRules.cpp
    int column;  // game cell, -1 when the break has no cell
    int row;
    std::string what;
};

std::string describe(const RuleBreak& broken);
std::string describe(const std::vector<RuleBreak>& breaks);

// `contentScale` is the factor the map was loaded at (entry points read back scaled by it);
// `mapText` is the file as written.
std::vector<RuleBreak> checkStageMap(const ClassicTMXMap& map, int stage, float contentScale,
                                     const std::string& mapText);

}  // namespace fortara::testing
