// The saved JSON tables as data: their first-run contents and their reading. A stored table is
// read without trusting it: whatever a hand-edited or cut-short text holds, the reader gets a
// table of the right row count whose rows hold exactly the table's keys, each of its type.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace fortara {

class SavedTables {
public:
    // The owned-tank table (21 rows), the achievements (5) and the bots (25) of a first launch.
    static nlohmann::json firstRunTankOwners();
    static nlohmann::json firstRunAchievements();
    static nlohmann::json firstRunBots();

    // The stored text of a table read against its first-run table: a text that is not a JSON
    // array reads as the first-run table; in an array, a row that is not an object, or a key
    // that is missing or of another type, takes the first-run value of its row; integers beyond
    // 32 bits are clamped; extra rows are dropped and missing ones filled from the first-run
    // table. One error line names `what` when anything had to be mended.
    static nlohmann::json read(const std::string& text, const nlohmann::json& firstRun, const char* what);

    // Compact JSON, keys in ascending byte order: the form every table is stored in.
    static std::string store(const nlohmann::json& table);
};

}  // namespace fortara
