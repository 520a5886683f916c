// The agreed state over small battle records as each side of one match would save them: the same
// state gives one digest whoever saved it; what both clients must agree on changes it; what each
// drives or counts on its own does not.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MatchDigest.h"

namespace {

using json = nlohmann::json;

// The two user ids of the match. They are also the keys in the expected paths below, as in
// /players/8/score, so a changed id must be changed there too.
constexpr int kHost = 7;
constexpr int kGuest = 8;

// x is used twice, for the tank and for its one bullet, so records built with different x disagree
// on both positions.
json player(int id, int score, int point, int lives, double x) {
    return {{"b7", id}, {"e1", score}, {"e2", lives}, {"e3", point}, {"e4", 0}, {"b4", x}, {"b5", 16.0},
            {"b2", 1}, {"b9", json::array({{{"a7", 3}, {"a5", {x, 40.0}}}})}};
}

// One match's state as the side `saver` writes it: the saver's tallies first, its own lives
// right and the partner's as it last heard, the tanks where it last drove them.
json record(int saver, int stage = 1) {
    // Whatever depends on host is where the two saves differ: elapsed time, tank positions, lives
    // and which tally comes first. The host writes lives 2 and 3, the guest 1 and 2, so each is
    // right about itself and one off about the partner.
    const bool host = saver == kHost;
    json level = {
        {"b0", stage},
        {"b5", 3},
        {"a5", true},
        {"a2", host ? 601.5 : 601.2},
        {"b3", 0.0},
        {"a7", {21, 22, 21, 23}},
        {"b2", {{"e", {{"a", {"wall", "wall", "ground"}}, {"b", {3.0, 3.0, 9.0}}, {"c", {4.0, 4.0, 2.0}},
                       {"d", {5, -1, 2}}}}}},
        {"a9",
         {{{"b7", 10001}, {"d4", 21}, {"d1", 0}, {"a2", 2}, {"a9", 3}, {"b4", host ? 100.0 : 104.0}},
          {{"b7", 10002}, {"d4", 22}, {"d1", 0}, {"a2", 0}, {"a9", 2}, {"b4", 10.0}}}},
        {"a1", {{{"type", 3}, {"x", 17.0}, {"y", 33.0}, {"active", true}},
                {{"type", 4}, {"x", 60.0}, {"y", 60.0}, {"active", false}}}},
        {"b1", {player(kHost, 300, 2, host ? 2 : 1, host ? 144.0 : 150.0),
                player(kGuest, 500, 4, host ? 3 : 2, host ? 200.0 : 190.0)}},
        {"b6", json::array()},
    };
    // Kinds and counts pair up by index: the host has two of kind 21 and one of kind 22. The
    // guest's zero for kind 23 is there so that a listed but empty tally is covered.
    const json hostKills = {{"kinds", {21, 22}}, {"counts", {2, 1}}};
    const json guestKills = {{"kinds", {21, 23}}, {"counts", {3, 0}}};
    const json& mine = host ? hostKills : guestKills;
    const json& theirs = host ? guestKills : hostKills;
    // c0 and c1 belong to the saver, c2 and c3 to the partner, so the same four lists change
    // places between the two saves.
    level["c0"] = mine["kinds"];
    level["c1"] = mine["counts"];
    level["c2"] = theirs["kinds"];
    level["c3"] = theirs["counts"];
    return {{"level", level}};
}

// A failed state is reported here with its reason and then gives an empty string, so the caller's
// comparison still runs.
std::string digest(const json& battle, int saver) {
    std::string error;
    const auto agreed = matchdigest::agreedState(battle, saver, &error);
    EXPECT_TRUE(agreed.has_value()) << error;
    return agreed ? matchdigest::digestOf(*agreed) : "";
}

// The two records differ in many fields, so equal digests show that those fields are left out or
// put in a common order.
TEST(MatchDigest, BothSidesOfOneMatchGiveOneDigest) {
    EXPECT_EQ(digest(record(kHost), kHost), digest(record(kGuest), kGuest));
    EXPECT_EQ(digest(record(kHost), kHost).size(), 40u);
    // The tallies are told by user id, not by the side that saved them.
    EXPECT_NE(digest(record(kHost), kHost), digest(record(kHost), kGuest));
}

// Each row makes one edit to the host's record and states whether the digest must move and where.
// The two wall writes hit cell 3,4, so only the later gid, -1, counts. A pickup moved from x 17 to
// 23.5 stays in its cell, while 25 is in the next, as with cells 8 wide. Of the enemy states used
// here, a9 = 3 is the live one: setting it to 4 removes the whole entry, hence the path
// /enemies/10001 with no field after it.
TEST(MatchDigest, WhatBothMustAgreeOnChangesItAndWhatEachHoldsAloneDoesNot) {
    const struct {
        const char* name;
        // Gets the object under "level", not the whole record.
        std::function<void(json& level)> change;
        // Stage 1 is a co-op stage and 1001 a duel, where the same reordering of the queue must
        // not count.
        int stage;
        bool changes;
        const char* path;  // the first difference, when it changes
    } rows[] = {
        {"a tile's final gid", [](json& l) { l["b2"]["e"]["d"][1] = 7; }, 1, true, "/tiles/wall/3,4"},
        {"an earlier write to a cell written again", [](json& l) { l["b2"]["e"]["d"][0] = 9; }, 1, false, ""},
        {"the saver's kill tally", [](json& l) { l["c1"][0] = 9; }, 1, true, "/kills/7/21"},
        {"the partner's kill tally", [](json& l) { l["c3"][1] = 5; }, 1, true, "/kills/8/23"},
        {"a zero tally entry", [](json& l) { l["c0"].push_back(25); l["c1"].push_back(0); }, 1, false, ""},
        {"a live enemy's health", [](json& l) { l["a9"][0]["a2"] = 1; }, 1, true, "/enemies/10001/health"},
        {"a live enemy's kind", [](json& l) { l["a9"][0]["d4"] = 23; }, 1, true, "/enemies/10001/kind"},
        {"a dead enemy's health", [](json& l) { l["a9"][1]["a2"] = 3; }, 1, false, ""},
        {"a live enemy destroyed, still exploding", [](json& l) { l["a9"][0]["a9"] = 4; }, 1, true, "/enemies/10001"},
        {"a player's score", [](json& l) { l["b1"][1]["e1"] = 501; }, 1, true, "/players/8/score"},
        {"a player's duel points", [](json& l) { l["b1"][0]["e3"] = 3; }, 1, true, "/players/7/point"},
        {"a pickup's cell", [](json& l) { l["a1"][0]["x"] = 25.0; }, 1, true, "/pickups/0/cell/0"},
        {"a pickup within its cell", [](json& l) { l["a1"][0]["x"] = 23.5; }, 1, false, ""},
        {"a taken pickup", [](json& l) { l["a1"][1]["x"] = 0.0; }, 1, false, ""},
        {"the done flag", [](json& l) { l["a5"] = false; }, 1, true, "/done"},
        {"the co-op queue's order", [](json& l) { l["a7"] = {22, 21, 21, 23}; }, 1, true, "/queue/0"},
        {"the duel queue's order", [](json& l) { l["a7"] = {22, 21, 21, 23}; }, 1001, false, ""},
        {"a tank's position", [](json& l) { l["b1"][0]["b4"] = 10.0; l["a9"][0]["b4"] = 3.0; }, 1, false, ""},
        {"a tank's heading", [](json& l) { l["b1"][1]["b2"] = 3; }, 1, false, ""},
        {"the elapsed and freeze time", [](json& l) { l["a2"] = 2.0; l["b3"] = 4.0; }, 1, false, ""},
        {"the partner's lives", [](json& l) { l["b1"][1]["e2"] = 0; }, 1, false, ""},
        {"bullets in flight", [](json& l) { l["b1"][0]["b9"] = json::array(); }, 1, false, ""},
    };
    // The trace puts the row's name on every failure inside the loop body.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const json before = record(kHost, row.stage);
        json after = before;
        row.change(after["level"]);
        const auto a = matchdigest::agreedState(before, kHost);
        const auto b = matchdigest::agreedState(after, kHost);
        // Both optionals are dereferenced next, so a missing state has to stop the test here and
        // not merely be noted.
        ASSERT_TRUE(a && b);
        // Comparing with row.changes tests both directions: a digest that moves when it should not
        // fails as well.
        EXPECT_EQ(matchdigest::digestOf(*a) != matchdigest::digestOf(*b), row.changes);
        // The path shows that the intended field moved the digest and not some other one; for
        // equal states it must be empty.
        EXPECT_EQ(matchdigest::firstDifference(*a, *b), row.path);
    }
}

TEST(MatchDigest, ARecordWithoutALevelOrWithABrokenEditLogHasNoAgreedState) {
    json brokenLog = record(kHost);
    // Leaves two gids for three logged writes, so the lists no longer pair up by index.
    brokenLog["level"]["b2"]["e"]["d"].erase(0);
    json noStage = record(kHost);
    noStage["level"].erase("b0");
    for (const json& battle : {json::object(), json{{"level", nullptr}}, json::array(), brokenLog, noStage}) {
        // A fresh string for each case, so that a reason left by the previous one cannot satisfy
        // the last check.
        std::string error;
        EXPECT_FALSE(matchdigest::agreedState(battle, kHost, &error).has_value()) << battle.dump();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
