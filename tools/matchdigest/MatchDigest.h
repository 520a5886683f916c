// The agreed state of an online match: what both clients must hold once a match has ended and
// gone quiet, read from one client's battle record (the battle screen's save(), {"level": ...})
// and that client's user id. Two clients agree when their agreed states, and so their digests,
// are equal.
//
// In it: the stage, the level state and done flag; the enemy queue (in order in the co-op;
// sorted in the duel, where each client shuffles its own); for each layer the final gid of every
// cell the map's edit log touched; the live enemies (neither dead nor exploding) by id with kind
// ("d4") and health; the collectable pickups by type and cell; the players by id with score and
// duel points; the kill tallies by user id (the saver's "c0"/"c1" under its own id, "c2"/"c3"
// under the other's) when the record holds them.
//
// Left out by the protocol's design: positions and headings (each client drives the other's
// tanks between messages), elapsed and freeze time, lives (each client counts its own), bullets
// in flight, the enemy type "d1" (written as 0 by every enemy). The record has no boss-killer
// flag, so the agreed state has none either.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace matchdigest {

// Duel maps are numbered from here; every lower stage is a co-op stage.
constexpr std::int64_t kFirstDuelStage = 1001;
// A map cell is this many points square (pickups are told by their cell).
constexpr double kCellPoints = 8.0;

// The agreed state as canonical JSON (keys sorted, compact when dumped); none, with `error`
// set, when the record is not a battle record with a level.
std::optional<nlohmann::json> agreedState(const nlohmann::json& battleRecord, std::int64_t saverId,
                                          std::string* error = nullptr);
// The SHA-1 of the agreed state's compact text.
std::string digestOf(const nlohmann::json& agreed);
// The first key path at which two agreed states differ ("/players/7/score"); empty when equal.
std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace matchdigest
