// The companion room between two games over loopback TCP through the stand-in game server
// (tests/fixtures/online/TwoGames.h): A hosts, B is invited and accepts; both rooms follow the
// host's choices and start the same battle, and either side left alone becomes a host waiting
// for a new partner.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fixtures/online/TwoGames.h"

namespace fortara_test {
namespace {

using nlohmann::json;

constexpr int kSettle = TwoGames::kFramesToSettle;
constexpr const char* kRoom = "StageStartCompanionDialog";
constexpr const char* kHostTank = "tank-gp01_1.png";
constexpr const char* kGuestTank = "tank-yp01_1.png";
constexpr const char* kNotReadyToast = "Your friend is not ready yet";
constexpr const char* kLeftToast = "Your friend left the room";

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
std::string text(const json& state, const std::string& member) { return node(state, member).value("text", ""); }
std::string title(const json& state, const std::string& member) { return node(state, member).value("title", ""); }

// Both rooms up with each other's names.
bool bothInRoom(const json& sa, const json& sb) {
    return roomShown(sa) && roomShown(sb) && !text(sa, "friendName").empty() && !text(sb, "friendName").empty();
}

// The partner is gone from the room: the player is the host alone, its invite button on show.
void expectAlone(const json& state, const std::string& who) {
    SCOPED_TRACE(who);
    EXPECT_TRUE(roomShown(state)) << state["dialogs"].dump();
    EXPECT_TRUE(state["online"].value("master", false));
    EXPECT_TRUE(TwoGames::hasText(state, kLeftToast));
    EXPECT_FALSE(node(state, "buttonInvite").empty()) << "the invite button on show";
    EXPECT_TRUE(node(state, "buttonStart").empty());
    EXPECT_TRUE(node(state, "buttonReady").empty());
    EXPECT_TRUE(node(state, "friendName").empty());
    EXPECT_EQ(text(state, "textStage"), "Stage 1");
    EXPECT_EQ(state.value("stage", 0), 1);
    EXPECT_EQ(title(state, "buttonDifficulty"), "Easy");
    EXPECT_TRUE(node(state, "buttonDifficulty").value("enabled", false));
}

class CompanionRoomTwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(games_.start()); }

    // A invites B (opening its list or using the one on show), B accepts; both rooms shown.
    void enterRoom(bool openList) {
        games_.invite(3, openList);
        b().okAnswer("tap Accept");
        const auto [sa, sb] = games_.stepUntil(bothInRoom, kSettle);
        ASSERT_TRUE(roomShown(sa)) << sa["dialogs"].dump();
        ASSERT_TRUE(roomShown(sb)) << sb["dialogs"].dump();
        games_.stepBoth(TwoGames::kFramesToShow);
    }

    // A tap at the centre of the top node of that member, name or title: the last one on show,
    // as the menu under the room has buttons of the same names.
    void tapInRoom(TwoGames::Player& player, const std::string& name) {
        const json state = player.state();
        json found;
        for (const json& n : state.value("nodes", json::array())) {
            if (n.value("member", "") == name || n.value("name", "") == name || n.value("title", "") == name) found = n;
        }
        ASSERT_TRUE(found.is_object()) << player.label << ": no " << name;
        std::ostringstream at;
        at << "tap-at " << found.value("x", 0.0) << " " << found.value("y", 0.0);
        player.okAnswer(at.str());
    }

    // The player leaves by the back key's question.
    void leaveByBackKey(TwoGames::Player& player) {
        player.okAnswer("back");
        games_.stepBoth(TwoGames::kFramesToShow);
        ASSERT_TRUE(TwoGames::hasDialog(player.state(), "InfoDialog")) << player.state()["dialogs"].dump();
        ASSERT_NO_FATAL_FAILURE(tapInRoom(player, "OK"));

    }

    TwoGames::Player& a() { return games_.a(); }
    TwoGames::Player& b() { return games_.b(); }

    TwoGames games_;
};

TEST_F(CompanionRoomTwoGamesTest, BothRoomsFollowTheHostAndStartTheSameBattle) {
    ASSERT_NO_FATAL_FAILURE(enterRoom(true));
    json sa = a().state();
    json sb = b().state();
    EXPECT_EQ(text(sa, "friendName"), b().name);
    EXPECT_EQ(text(sb, "friendName"), a().name);
    EXPECT_EQ(text(sa, "myName"), "You");
    // The host's tank is green and the guest's yellow on both screens.
    EXPECT_EQ(node(sa, "myTank").value("frame", ""), kHostTank);
    EXPECT_EQ(node(sa, "friendTank").value("frame", ""), kGuestTank);
    EXPECT_EQ(node(sb, "myTank").value("frame", ""), kGuestTank);
    EXPECT_EQ(node(sb, "friendTank").value("frame", ""), kHostTank);
    // The guest only follows: its difficulty is disabled, its stage button opens no map.
    EXPECT_TRUE(node(sa, "buttonDifficulty").value("enabled", false));
    EXPECT_FALSE(node(sb, "buttonDifficulty").value("enabled", true));
    ASSERT_NO_FATAL_FAILURE(tapInRoom(b(), "onStageClicked"));
    games_.stepBoth(TwoGames::kFramesToShow);
    sb = b().state();
    EXPECT_EQ(sb.value("screen", ""), "MenuLayer");
    EXPECT_TRUE(roomShown(sb));

    // The composition the guest shows is the host's, counts and icons.
    const auto expectHostsComposition = [&](const json& sa, const json& sb) {
        EXPECT_EQ(text(sb, "textStage"), text(sa, "textStage"));
        EXPECT_EQ(sb["online"]["game"], sa["online"]["game"]);
        for (int slot = 0; slot < 4; ++slot) {
            const std::string count = "textBotNumber" + std::to_string(slot);
            const std::string icon = "iconBot" + std::to_string(slot);
            EXPECT_EQ(text(sb, count), text(sa, count)) << count;
            EXPECT_FALSE(node(sa, icon).value("frame", "").empty()) << icon;
            EXPECT_EQ(node(sb, icon).value("frame", "?"), node(sa, icon).value("frame", "!")) << icon;
        }
    };
    expectHostsComposition(sa, sb);

    // The difficulty: A steps it, B follows.
    a().okAnswer("tap onDifficultyClicked");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json&, const json& sb) { return title(sb, "buttonDifficulty") == "Medium"; }, kSettle);
    EXPECT_EQ(sb["online"]["game"].value("difficulty", 0), 1);
    EXPECT_EQ(title(sb, "buttonDifficulty"), "Medium");
    EXPECT_EQ(title(sa, "buttonDifficulty"), "Medium");

    // A picks stage 7 on the stage map; B follows with the new composition.
    a().okAnswer("stages 7");
    ASSERT_NO_FATAL_FAILURE(tapInRoom(a(), "onStageClicked"));
    std::tie(sa, sb) =
        games_.stepUntil([](const json& sa, const json&) { return sa.value("screen", "") == "MapLayer"; }, kSettle);
    ASSERT_EQ(sa.value("screen", ""), "MapLayer");
    games_.stepBoth(TwoGames::kFramesToShow * 2);
    a().okAnswer("tap widgetMap 7");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json& sa, const json& sb) {
            return roomShown(sa) && text(sa, "textStage") == "Stage 7" && text(sb, "textStage") == "Stage 7";
        },
        kSettle);
    EXPECT_EQ(text(sa, "textStage"), "Stage 7");
    EXPECT_EQ(sb["online"]["game"].value("stage", 0), 7);
    EXPECT_EQ(sb.value("stage", 0), 7);
    expectHostsComposition(sa, sb);

    // A's start before B is ready only shows the toast.
    a().okAnswer("tap onStartClicked");
    games_.stepBoth(TwoGames::kFramesToShow);
    std::tie(sa, sb) = std::make_pair(a().state(), b().state());
    EXPECT_TRUE(TwoGames::hasText(sa, kNotReadyToast));
    EXPECT_EQ(sa["items"].value("43", 1), 0);
    EXPECT_TRUE(roomShown(sb));

    // B ready, then A starts: both battles of stage 7 of the same game.
    b().okAnswer("tap onReadyClicked");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json& sa, const json&) { return text(sa, "friendStatus") == "Ready"; }, kSettle);
    EXPECT_EQ(text(sa, "friendStatus"), "Ready");
    EXPECT_EQ(text(sb, "myStatus"), "Ready");
    EXPECT_FALSE(node(sb, "buttonReady").value("enabled", true));
    a().okAnswer("tap onStartClicked");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json& sa, const json& sb) {
            const auto atStage = [](const json& s) { return s["battle"].is_object() && s["battle"].value("stage", 0) == 7; };
            return atStage(sa) && atStage(sb);
        },
        kSettle * 2);
    for (const json* s : {&sa, &sb}) {
        EXPECT_EQ(s->value("screen", ""), "GameLayer");
        ASSERT_TRUE((*s)["battle"].is_object());
        EXPECT_EQ((*s)["battle"].value("stage", 0), 7);
        EXPECT_EQ((*s)["battle"].value("mode", 0), 3);
        EXPECT_EQ((*s)["items"].value("43", 0), 1);
        EXPECT_FALSE(TwoGames::hasDialog(*s, kRoom));
    }
    EXPECT_EQ(sa["online"]["game"], sb["online"]["game"]);
}

TEST_F(CompanionRoomTwoGamesTest, AGuestWhoLeavesGetsItsBoostersBackAndOneWhoDropsLeavesTheHostAlone) {
    ASSERT_NO_FATAL_FAILURE(enterRoom(true));
    // A moves off the first stage and easy; B buys a booster.
    a().okAnswer("tap onDifficultyClicked");
    ASSERT_NO_FATAL_FAILURE(tapInRoom(a(), "onNextStageClicked"));
    b().okAnswer("coins 1000");
    b().okAnswer("tap buyBtn");
    games_.stepBoth(TwoGames::kFramesToShow);
    const json before = b().state();
    b().okAnswer("tap buttonCoin");
    games_.stepBoth(TwoGames::kFramesToShow);
    json sa = a().state();
    json sb = b().state();
    ASSERT_LT(sb["balances"].value("coins", 0), 1000) << "a booster bought";
    EXPECT_EQ(title(sa, "buttonDifficulty"), "Medium");
    EXPECT_EQ(text(sa, "textStage"), "Stage 2");

    leaveByBackKey(b());
    std::tie(sa, sb) = games_.stepUntil(
        [](const json& sa, const json& sb) {
            return !TwoGames::hasDialog(sb, kRoom) && TwoGames::rooms(sb).empty() && !node(sa, "buttonInvite").empty();
        },
        kSettle);
    EXPECT_EQ(sb.value("screen", ""), "MenuLayer");
    EXPECT_FALSE(TwoGames::hasDialog(sb, kRoom));
    EXPECT_TRUE(TwoGames::rooms(sb).empty());
    // The booster's unit is back in the wallet, its coins stay spent.
    json returned = before["boosters"];
    int changed = 0;
    for (auto& [id, balance] : returned.items()) {
        if (sb["boosters"].value(id, 0) != balance.get<int>()) ++changed;
        if (sb["boosters"].value(id, 0) == balance.get<int>() + 1) balance = balance.get<int>() + 1;
    }
    EXPECT_EQ(changed, 1) << sb["boosters"].dump();
    EXPECT_EQ(sb["boosters"], returned);
    ASSERT_NO_FATAL_FAILURE(expectAlone(sa, "A after B left"));

    // A invites B again from its room; this time B's connection drops.
    a().okAnswer("tap onInviteClicked");
    ASSERT_NO_FATAL_FAILURE(enterRoom(false));
    b().okAnswer("drop");
    std::tie(sa, sb) = games_.stepUntil(
        [](const json& sa, const json&) { return !node(sa, "buttonInvite").empty(); }, kSettle);
    ASSERT_NO_FATAL_FAILURE(expectAlone(sa, "A after B dropped"));
}

TEST_F(CompanionRoomTwoGamesTest, ARefusalOpensNoRoomAndAHostWhoLeavesMakesTheGuestTheHost) {
    games_.invite(3);
    b().okAnswer("tap Refuse");
    games_.stepUntil(
        [](const json& sa, const json&) {
            return !TwoGames::hasDialogTagged(sa, TwoGames::kWaitingTag) && TwoGames::rooms(sa).empty();
        },
        kSettle);
    games_.stepBoth(TwoGames::kFramesToShow);
    for (const json& s : {a().state(), b().state()}) {
        EXPECT_FALSE(TwoGames::hasDialog(s, kRoom)) << s["dialogs"].dump();
        EXPECT_TRUE(TwoGames::rooms(s).empty()) << s["online"].dump();
    }

    // A's list stays open after the refusal: the next invitation is accepted.
    ASSERT_NO_FATAL_FAILURE(enterRoom(false));
    leaveByBackKey(a());
    const auto [sa, sb] = games_.stepUntil(
        [](const json& sa, const json& sb) {
            return !TwoGames::hasDialog(sa, kRoom) && TwoGames::rooms(sa).empty() && !node(sb, "buttonInvite").empty();
        },
        kSettle);
    EXPECT_EQ(sa.value("screen", ""), "MenuLayer");
    EXPECT_FALSE(TwoGames::hasDialog(sa, kRoom));
    ASSERT_NO_FATAL_FAILURE(expectAlone(sb, "B after A left"));
}

}  // namespace
}  // namespace fortara_test
