// The duel room between two games over loopback TCP through the stand-in game server
// (tests/fixtures/online/TwoGames.h): A hosts a duel, B is invited; both hold the ticket's
// 5 coins.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/online/TwoGames.h"

namespace fortara_test {
namespace {

using nlohmann::json;

constexpr int kSettle = TwoGames::kFramesToSettle;
constexpr const char* kRoom = "StageStartPvPDialog";
constexpr int kTicket = 5;

// Both the dialog's name and the pre-match tag must be found; one of them alone does not count as
// the room.
bool roomShown(const json& state) {
    return TwoGames::hasDialog(state, kRoom) && TwoGames::hasDialogTagged(state, TwoGames::kPreMatchRoomTag);
}

// Copies out the first node with this member name. A state without nodes, or without this member,
// gives an empty object instead of throwing, so text() returns an empty string and the test fails
// as an ordinary expectation.
json node(const json& state, const std::string& member) {
    for (const json& n : state.value("nodes", json::array())) {
        if (n.value("member", "") == member) return n;
    }
    return json::object();
}
std::string text(const json& state, const std::string& member) { return node(state, member).value("text", ""); }

// The order of the conditions matters: value() throws on json that is not an object, so
// is_object() is asked before the mode is read.
bool inDuel(const json& state) {
    return state.value("screen", "") == "GameLayer" && state["battle"].is_object() &&
           state["battle"].value("mode", 0) == 4;
}

class PvPRoomTwoGamesTest : public ::testing::Test {
protected:
    // A failed start ends SetUp before either player is touched. Each player gets exactly one
    // ticket's worth of coins, so a duel paid once leaves 0.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(games_.start());
        a().okAnswer("coins " + std::to_string(kTicket));
        b().okAnswer("coins " + std::to_string(kTicket));
    }

    TwoGames::Player& a() { return games_.a(); }
    TwoGames::Player& b() { return games_.b(); }

    TwoGames games_;
};

TEST_F(PvPRoomTwoGamesTest, BothReadyStartOneDuelThatEachPaysOnce) {
    games_.invite(4);
    b().okAnswer("tap Accept");
    // Both rooms, each player ready at once and seeing the partner ready; the start asked.
    auto [sa, sb] = games_.stepUntil(
        [](const json& sa, const json& sb) {
            return roomShown(sa) && roomShown(sb) && text(sa, "friendStatus") == "Ready" &&
                   text(sb, "friendStatus") == "Ready";
        },
        kSettle);
    // stepUntil hands back the two states and no verdict, so the condition is asserted again here;
    // running into the frame limit shows up as a missing room with the open dialogs printed.
    ASSERT_TRUE(roomShown(sa)) << sa["dialogs"].dump();
    ASSERT_TRUE(roomShown(sb)) << sb["dialogs"].dump();
    EXPECT_EQ(text(sa, "friendName"), b().name);
    EXPECT_EQ(text(sb, "friendName"), a().name);
    EXPECT_EQ(text(sa, "myName"), a().name);
    for (const json* s : {&sa, &sb}) {
        EXPECT_EQ(text(*s, "myStatus"), "Ready");
        EXPECT_EQ(text(*s, "friendStatus"), "Ready");
        EXPECT_FALSE(node(*s, "loadingNode").empty()) << "the waiting animation on show";
    }
    // The back key within the 2 s after the start answer asks nothing on either side.
    a().okAnswer("back");
    b().okAnswer("back");
    games_.stepBoth(TwoGames::kFramesToShow);
    std::tie(sa, sb) = std::make_pair(a().state(), b().state());
    EXPECT_FALSE(TwoGames::hasDialog(sa, "InfoDialog")) << sa["dialogs"].dump();
    EXPECT_FALSE(TwoGames::hasDialog(sb, "InfoDialog")) << sb["dialogs"].dump();
    // The fallback 1 differs from the expected 0, so a missing entry fails instead of passing.
    // Once the duel runs, the fallbacks are -1 for the coins and 0 for the count for the same
    // reason.
    EXPECT_EQ(sa["items"].value("42", 1), 0) << "not counted before the room hides";
    EXPECT_EQ(sa["balances"].value("coins", 0), kTicket);

    std::tie(sa, sb) = games_.stepUntil([](const json& sa, const json& sb) { return inDuel(sa) && inDuel(sb); },
                                        kSettle * 2);
    for (const json* s : {&sa, &sb}) {
        ASSERT_TRUE(inDuel(*s)) << (*s)["dialogs"].dump();
        EXPECT_FALSE(TwoGames::hasDialog(*s, kRoom));
        EXPECT_EQ((*s)["balances"].value("coins", -1), 0) << "the ticket paid once";
        EXPECT_EQ((*s)["items"].value("42", 0), 1);
        const int stage = (*s)["online"]["game"].value("stage", 0);
        EXPECT_TRUE(stage >= 1001 && stage <= 1004) << stage;
        EXPECT_EQ((*s)["battle"].value("stage", 0), stage);
    }
    // Both games must hold the same record, not just a stage in the range each.
    EXPECT_EQ(sa["online"]["game"], sb["online"]["game"]);
    // Nothing more comes: still one ticket and one count a while later.
    games_.stepBoth(kSettle);
    std::tie(sa, sb) = std::make_pair(a().state(), b().state());
    EXPECT_EQ(sa["balances"].value("coins", -1), 0);
    EXPECT_EQ(sb["items"].value("42", 0), 1);
}

TEST_F(PvPRoomTwoGamesTest, ARefusedDuelOpensNoRoomAndTakesNoCoins) {
    games_.invite(4);
    b().okAnswer("tap Refuse");
    // Waits on A alone: its waiting dialog must go and its room list must be empty. The result is
    // dropped because the loop below reads both states afresh.
    games_.stepUntil(
        [](const json& sa, const json&) {
            return !TwoGames::hasDialogTagged(sa, TwoGames::kWaitingTag) && TwoGames::rooms(sa).empty();
        },
        kSettle);
    // Extra frames give a room opened by mistake the time to appear before its absence is checked.
    games_.stepBoth(TwoGames::kFramesToShow);
    for (const json& s : {a().state(), b().state()}) {
        EXPECT_FALSE(TwoGames::hasDialog(s, kRoom)) << s["dialogs"].dump();
        EXPECT_TRUE(TwoGames::rooms(s).empty()) << s["online"].dump();
        EXPECT_EQ(s["balances"].value("coins", -1), kTicket);
        EXPECT_EQ(s["items"].value("42", 1), 0);
    }
}

}  // namespace
}  // namespace fortara_test
