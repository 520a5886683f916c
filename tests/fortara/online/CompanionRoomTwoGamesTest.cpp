// The companion room between two games over loopback TCP through the stand-in game server
// (tests/fixtures/online/TwoGames.h): A hosts, B is invited and accepts; both rooms follow the
// host's choices and start the same battle.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/online/TwoGames.h"

namespace fortara_test {
namespace {

using nlohmann::json;

constexpr int kSettle = TwoGames::kFramesToSettle;
constexpr const char* kRoom = "StageStartCompanionDialog";

bool roomShown(const json& state) {
    return TwoGames::hasDialog(state, kRoom) && TwoGames::hasDialogTagged(state, TwoGames::kPreMatchRoomTag);
}

// The first node on show with the member, an empty object when none.
json node(const json& state, const std::string& member) {
    for (const json& n : state.value("nodes", json::array())) {
        if (n.value("member", "") == member) return n;
    }
    return json::object();
}

class CompanionRoomTwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(games_.start());
        games_.invite(3);
        b().okAnswer("tap Accept");
        const auto [sa, sb] = games_.stepUntil(
            [](const json& sa, const json& sb) {
                return roomShown(sa) && roomShown(sb) && !node(sb, "friendName").value("text", "").empty();
            },
            kSettle);
        ASSERT_TRUE(roomShown(sa)) << sa["dialogs"].dump();
        ASSERT_TRUE(roomShown(sb)) << sb["dialogs"].dump();
        games_.stepBoth(TwoGames::kFramesToShow);
    }

    TwoGames::Player& a() { return games_.a(); }
    TwoGames::Player& b() { return games_.b(); }

    TwoGames games_;
};

TEST_F(CompanionRoomTwoGamesTest, BothRoomsFollowTheHostAndStartTheSameBattle) {
    json sa = a().state();
    json sb = b().state();
    EXPECT_EQ(node(sa, "friendName").value("text", ""), b().name);
    EXPECT_EQ(node(sb, "friendName").value("text", ""), a().name);
    EXPECT_EQ(node(sa, "myName").value("text", ""), "You");
    // The guest shows the host's composition.
    for (int slot = 0; slot < 4; ++slot) {
        const std::string member = "textBotNumber" + std::to_string(slot);
        EXPECT_EQ(node(sb, member).value("text", "?"), node(sa, member).value("text", "!")) << member;
    }

    // The difficulty: A steps it, B follows.
    a().okAnswer("tap onDifficultyClicked");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json&, const json& sb) {
            return sb["online"]["game"].value("difficulty", 0) == 1 &&
                   node(sb, "buttonDifficulty").value("title", "") == "Medium";
        },
        kSettle);
    EXPECT_EQ(sb["online"]["game"].value("difficulty", 0), 1);
    EXPECT_EQ(node(sb, "buttonDifficulty").value("title", ""), "Medium");
    EXPECT_EQ(node(sa, "buttonDifficulty").value("title", ""), "Medium");

    // A's start before B is ready sends nothing.
    a().okAnswer("tap onStartClicked");
    games_.stepBoth(60);
    EXPECT_EQ(a().state()["items"].value("43", 1), 0);

    // B ready, then A starts: both battles of the same game.
    b().okAnswer("tap onReadyClicked");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json& sa, const json&) { return node(sa, "friendStatus").value("text", "") == "Ready"; }, kSettle);
    EXPECT_EQ(node(sa, "friendStatus").value("text", ""), "Ready");
    a().okAnswer("tap onStartClicked");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json& sa, const json& sb) {
            return sa.value("screen", "") == "GameLayer" && sb.value("screen", "") == "GameLayer";
        },
        kSettle * 2);
    ASSERT_EQ(sa.value("screen", ""), "GameLayer");
    ASSERT_EQ(sb.value("screen", ""), "GameLayer");
    EXPECT_EQ(sa["items"].value("43", 0), 1);
    EXPECT_EQ(sb["items"].value("43", 0), 1);
    EXPECT_EQ(sa["online"]["game"], sb["online"]["game"]);
    EXPECT_EQ(sa["online"]["game"].value("mode", 0), 3);
    EXPECT_FALSE(TwoGames::hasDialog(sa, kRoom));
    EXPECT_FALSE(TwoGames::hasDialog(sb, kRoom));
}

TEST_F(CompanionRoomTwoGamesTest, AGuestLeavingByTheBackKeyLeavesTheHostWithTheInviteButton) {
    b().okAnswer("back");
    games_.stepBoth(TwoGames::kFramesToShow);
    b().okAnswer("tap OK");
    const auto [sa, sb] = games_.stepUntil(
        [](const json& sa, const json& sb) {
            return !TwoGames::hasDialog(sb, kRoom) && TwoGames::rooms(sb).empty() &&
                   node(sa, "buttonInvite").value("title", "") != "";
        },
        kSettle);
    EXPECT_FALSE(TwoGames::hasDialog(sb, kRoom));
    EXPECT_TRUE(TwoGames::rooms(sb).empty());
    EXPECT_EQ(sb.value("screen", ""), "MenuLayer");
    EXPECT_TRUE(roomShown(sa));
    EXPECT_FALSE(node(sa, "buttonInvite").empty()) << "the invite button on show";
    EXPECT_TRUE(node(sa, "buttonStart").empty());
}

}  // namespace
}  // namespace fortara_test
