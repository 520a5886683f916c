/*
 * Reduces one client's battle record to the parts both clients must share, in a form where equal
 * matches give equal JSON. agreedState() reads the record through field(), which turns anything
 * missing into null, and removes accidental order: lists with ids become objects keyed through
 * keyOf(), and pickups are sorted. digestOf() hashes the compact text of that result, and
 * firstDifference() names where two results part. Changing a key, a filter or a sort here changes
 * the digests, so both sides of a comparison must come from the same rules.
 */
#include "MatchDigest.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "qv/stagekit/Sha1.h"

namespace matchdigest {

namespace {

using json = nlohmann::json;

// Returns false so that a check can report and leave in one statement; a null error pointer just
// drops the reason.
bool fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

// A key of a JSON object from an integer (ids, layers, kinds).
std::string keyOf(const json& value) {
    // Different spellings of one id must meet in one key: 7, 7.0 and "7" all give "7". A fraction
    // such as 2.5, or a null, falls through to its JSON text.
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number)) return std::to_string(static_cast<std::int64_t>(number));
    }
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// Missing keys and non-objects both give null, so lookups can be chained without checks. The
// shared null is static because a reference to it is returned; otherwise the reference points into
// the object, which must outlive it.
const json& field(const json& object, const char* key) {
    static const json none;
    if (!object.is_object()) return none;
    const auto found = object.find(key);
    return found != object.end() ? *found : none;
}

// The last gid the edit log wrote to each cell, by layer: {"layer": {"column,row": gid}}.
bool finalTiles(const json& map, json& out, std::string* error) {
    out = json::object();
    const json& log = field(map, "e");
    // A map without an edit log is valid and gives an empty object, unlike a malformed log, which
    // fails.
    if (log.is_null()) return true;
    const json& layers = field(log, "a");
    const json& columns = field(log, "b");
    const json& rows = field(log, "c");
    const json& gids = field(log, "d");
    if (!layers.is_array() || !columns.is_array() || !rows.is_array() || !gids.is_array() ||
        layers.size() != columns.size() || layers.size() != rows.size() || layers.size() != gids.size()) {
        return fail(error, "the map's edit log is not four arrays of one length");
    }
    // Entries are applied in log order, so a later write to a cell replaces the earlier one. Layer
    // 2, column 5, row 7 written as 9 and then 0 ends as {"2": {"5,7": 0}}.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        out[keyOf(layers[i])][keyOf(columns[i]) + "," + keyOf(rows[i])] = gids[i];
    }
    return true;
}

// A tally written as parallel kinds and counts, as a map of kind to count without the zero
// entries a read creates; any other form as it stands.
json tally(const json& kinds, const json& counts) {
    if (!kinds.is_array() || !counts.is_array() || kinds.size() != counts.size()) {
        return json{{"kinds", kinds}, {"counts", counts}};
    }
    json out = json::object();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Kinds [1, 2, 3] with counts [4, 0, 1] give {"1": 4, "3": 1}. A count that is not a
        // number is kept, so it still shows up in a comparison.
        if (!(counts[i].is_number() && counts[i].get<double>() == 0.0)) out[keyOf(kinds[i])] = counts[i];
    }
    return out;
}

}  // namespace

std::optional<json> agreedState(const json& battleRecord, std::int64_t saverId, std::string* error) {
    const json& level = field(battleRecord, "level");
    if (!level.is_object()) {
        fail(error, "no \"level\" object in the battle record");
        return std::nullopt;
    }
    const json& stage = field(level, "b0");
    if (!stage.is_number_integer()) {
        fail(error, "the level has no integer stage \"b0\"");
        return std::nullopt;
    }
    json agreed = json::object();
    agreed["stage"] = stage;
    agreed["state"] = field(level, "b5");
    agreed["done"] = field(level, "a5");

    // A copy, because the duel branch sorts it and the record is const. In co-op the order is part
    // of the agreement and stays.
    json queue = field(level, "a7");
    if (queue.is_array() && stage.get<std::int64_t>() >= kFirstDuelStage) {
        std::sort(queue.begin(), queue.end());
    }
    agreed["queue"] = queue;

    json tiles;
    if (!finalTiles(field(level, "b2"), tiles, error)) return std::nullopt;
    agreed["tiles"] = std::move(tiles);

    // Live enemies: every one neither dead (state 2) nor exploding (4). A destroyed enemy's
    // explosion runs on each client's own clock, and an ended match holds it where it was.
    constexpr int kDead = 2;
    constexpr int kExploding = 4;
    json enemies = json::object();
    // The conditional yields a temporary that the loop keeps alive; a missing or malformed list
    // becomes an empty one.
    for (const json& enemy : field(level, "a9").is_array() ? field(level, "a9") : json::array()) {
        // An enemy without a state compares as null, matches neither value and so counts as live.
        if (field(enemy, "a9") == json(kDead) || field(enemy, "a9") == json(kExploding)) continue;
        enemies[keyOf(field(enemy, "b7"))] = {{"kind", field(enemy, "d4")}, {"health", field(enemy, "a2")}};
    }
    agreed["enemies"] = std::move(enemies);

    std::vector<json> pickups;
    for (const json& bonus : field(level, "a1").is_array() ? field(level, "a1") : json::array()) {
        // Only the JSON boolean true passes; a number 1 is a different type and is skipped.
        if (field(bonus, "active") != json(true)) continue;
        const json& x = field(bonus, "x");
        const json& y = field(bonus, "y");
        if (!x.is_number() || !y.is_number()) continue;
        // Floor rather than truncation keeps cells even below zero: x 20.5 gives cell 2 and x -1
        // gives -1, not 0.
        pickups.push_back({{"type", field(bonus, "type")},
                           {"cell", {static_cast<std::int64_t>(std::floor(x.get<double>() / kCellPoints)),
                                     static_cast<std::int64_t>(std::floor(y.get<double>() / kCellPoints))}}});
    }
    // Pickups are stored without an id, so sorting by content removes the order in which each
    // client listed them.
    std::sort(pickups.begin(), pickups.end());
    agreed["pickups"] = pickups;

    json players = json::object();
    // Stands in as the tally key when the player list names nobody but the saver.
    std::string other = "partner";
    for (const json& player : field(level, "b1").is_array() ? field(level, "b1") : json::array()) {
        const std::string id = keyOf(field(player, "b7"));
        players[id] = {{"score", field(player, "e1")}, {"point", field(player, "e3")}};
        if (id != std::to_string(saverId)) other = id;
    }
    agreed["players"] = std::move(players);

    if (level.contains("c0") || level.contains("c1") || level.contains("c2") || level.contains("c3")) {
        // If users 7 and 9 played, 7's record files "c0"/"c1" under "7" and 9's record files its
        // own "c2"/"c3" under "7", so the same player's kills line up.
        agreed["kills"] = {{std::to_string(saverId), tally(field(level, "c0"), field(level, "c1"))},
                           {other, tally(field(level, "c2"), field(level, "c3"))}};
    }
    return agreed;
}

std::string digestOf(const json& agreed) {
    return qv::generateSha1(agreed.dump());
}

std::string firstDifference(const json& a, const json& b) {
    // The diff is a JSON Patch, a list of operations that each carry a path; equal inputs give an
    // empty list.
    const json patch = json::diff(a, b);
    if (patch.empty()) return "";
    return patch.front().value("path", std::string("/"));
}

}  // namespace matchdigest
