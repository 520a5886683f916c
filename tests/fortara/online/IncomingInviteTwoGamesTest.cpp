// An invitation between two games over loopback TCP through the stand-in game server: A hosts,
// B is invited, each a `fortara` host of its own (tests/fixtures/online/TwoGames.h), driven by
// taps and the host's test controls as a player and the menu would drive them.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/online/TwoGames.h"

namespace fortara_test {
namespace {

using nlohmann::json;

constexpr int kWaitingTag = TwoGames::kWaitingTag;
constexpr int kInviteFriendTag = TwoGames::kInviteFriendTag;
constexpr int kSettle = TwoGames::kFramesToSettle;

constexpr int kPreMatchRoomTag = TwoGames::kPreMatchRoomTag;

// The pre-match room of the mode is on show.
bool roomOpened(const TwoGames::Player&, const json& state, int mode) {
    const char* room = mode == 3 ? "StageStartCompanionDialog" : "StageStartPvPDialog";
    return TwoGames::hasDialog(state, room) && TwoGames::hasDialogTagged(state, kPreMatchRoomTag);
}

class IncomingInviteTwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(games_.start()); }

    TwoGames::Player& a() { return games_.a(); }
    TwoGames::Player& b() { return games_.b(); }

    std::pair<json, json> invite(int mode, bool openList = true) { return games_.invite(mode, openList); }

    // Both sides after an accepted invitation of the mode: the lobby's dialogs closed on both,
    // each asking for the pre-match room, B as the guest with A's game and identity.
    void expectAccepted(int mode) {
        const auto [sa, sb] = games_.stepUntil(
            [&](const json& sa, const json& sb) {
                return !TwoGames::hasDialogTagged(sa, kWaitingTag) && !TwoGames::hasDialogTagged(sa, kInviteFriendTag) &&
                       !TwoGames::hasDialog(sb, "IncomingInviteDialog") && !sb["online"].value("loading", true) &&
                       roomOpened(a(), sa, mode) && roomOpened(b(), sb, mode);
            },
            kSettle);
        EXPECT_FALSE(TwoGames::hasDialogTagged(sa, kWaitingTag)) << sa["dialogs"].dump();
        EXPECT_FALSE(TwoGames::hasDialogTagged(sa, kInviteFriendTag)) << sa["dialogs"].dump();
        EXPECT_FALSE(TwoGames::hasDialog(sb, "IncomingInviteDialog")) << sb["dialogs"].dump();
        EXPECT_TRUE(roomOpened(a(), sa, mode)) << sa["dialogs"].dump();
        EXPECT_TRUE(roomOpened(b(), sb, mode)) << sb["dialogs"].dump();
        const json& hostSide = sa["online"];
        const json& guestSide = sb["online"];
        EXPECT_TRUE(hostSide.value("master", false));
        EXPECT_FALSE(guestSide.value("master", true));
        EXPECT_EQ(guestSide["partner"], hostSide["me"]);
        EXPECT_EQ(hostSide["partner"], guestSide["me"]);
        EXPECT_EQ(guestSide["partner"], (json{{"name", a().name}, {"id", a().uid}}));
        EXPECT_EQ(guestSide["game"], hostSide["game"]);
        EXPECT_EQ(guestSide["game"].value("mode", 0), mode);
        // Both stand in the room the host made.
        const int room = hostSide["game"].value("room", 0);
        EXPECT_EQ(TwoGames::rooms(sa), json::array({room}));
        EXPECT_EQ(TwoGames::rooms(sb), json::array({room}));
    }

    // A's waiting dialog hidden and A out of its room.
    void expectHostLeft() {
        const auto [sa, ignored] = games_.stepUntil(
            [](const json& sa, const json&) {
                return !TwoGames::hasDialogTagged(sa, kWaitingTag) && TwoGames::rooms(sa).empty();
            },
            kSettle);
        EXPECT_FALSE(TwoGames::hasDialogTagged(sa, kWaitingTag)) << sa["dialogs"].dump();
        EXPECT_TRUE(TwoGames::rooms(sa).empty()) << sa["online"].dump();
    }

    TwoGames games_;
};

TEST_F(IncomingInviteTwoGamesTest, AcceptedRefusedAndTheDuelsTicketChecked) {
    {
        SCOPED_TRACE("a companion invitation, accepted");
        const auto [sa, sb] = invite(3);
        const std::string content = TwoGames::textOf(sb, "contentText");
        EXPECT_NE(content.find(a().name), std::string::npos) << content;
        EXPECT_EQ(content.find(b().name), std::string::npos) << content;
        // Neither the back key nor a tap outside the panel answers it.
        b().okAnswer("back");
        b().okAnswer("tap-at 4 4");
        games_.stepBoth(60);
        EXPECT_TRUE(TwoGames::hasDialog(b().state(), "IncomingInviteDialog"));
        // The accept leaves B right behind its join, which the server takes first: an accept
        // from outside the room would reach A as a refusal.
        b().okAnswer("tap Accept");
        expectAccepted(3);
    }
    {
        SCOPED_TRACE("refused");
        invite(3);
        b().okAnswer("tap Refuse");
        expectHostLeft();
        EXPECT_FALSE(TwoGames::hasDialog(b().state(), "IncomingInviteDialog"));
    }
    {
        SCOPED_TRACE("a duel, the guest one coin short of the ticket");
        b().okAnswer("coins 4");
        // A's list stays open after a refusal.
        invite(4, false);
        b().okAnswer("tap Accept");
        expectHostLeft();
        const auto [ignored, asked] = games_.stepUntil(
            [](const json&, const json& sb) { return TwoGames::hasDialog(sb, "InfoDialog"); }, kSettle);
        ASSERT_TRUE(TwoGames::hasDialog(asked, "InfoDialog")) << asked["dialogs"].dump();
        games_.stepBoth(TwoGames::kFramesToShow);
        b().okAnswer("tap OK");
        const auto [ignored2, shop] = games_.stepUntil(
            [](const json&, const json& sb) { return TwoGames::hasDialog(sb, "ShopDialog"); }, kSettle);
        EXPECT_TRUE(TwoGames::hasDialog(shop, "ShopDialog")) << shop["dialogs"].dump();
        EXPECT_NE(shop["classes"].dump().find("\"ShopCoinLayer\""), std::string::npos) << "the coin tab";
        EXPECT_EQ(shop["balances"].value("coins", -1), 4);
        EXPECT_TRUE(TwoGames::rooms(shop).size() <= 1u) << "no new room";
    }
    {
        SCOPED_TRACE("a duel, the guest holding the ticket's price");
        b().okAnswer("coins 5");
        invite(4, false);
        b().okAnswer("tap Accept");
        expectAccepted(4);
        const json sb = b().state();
        const int stage = sb["online"]["game"].value("stage", 0);
        EXPECT_TRUE(stage >= 1001 && stage <= 1004) << stage;
        EXPECT_EQ(sb["balances"].value("coins", -1), 5) << "paid when the match starts, not here";
    }
}

TEST_F(IncomingInviteTwoGamesTest, CancelledByTheHostOrTheGuestsConnectionDropped) {
    {
        SCOPED_TRACE("A cancels before B accepts");
        invite(3);
        a().okAnswer("tap Cancel");
        expectHostLeft();
        b().okAnswer("tap Accept");
        const auto [ignored, sb] = games_.stepUntil(
            [](const json&, const json& sb) {
                return TwoGames::hasText(sb, "Can not join invited room!") && !sb["online"].value("loading", true);
            },
            kSettle);
        EXPECT_TRUE(TwoGames::hasText(sb, "Can not join invited room!")) << sb["dialogs"].dump();
        EXPECT_FALSE(sb["online"].value("loading", true)) << "the cover went";
        EXPECT_TRUE(TwoGames::rooms(sb).empty());
        EXPECT_FALSE(TwoGames::hasDialog(sb, "StageStartCompanionDialog"));
    }
    {
        SCOPED_TRACE("B drops its connection while invited");
        invite(3, false);
        b().okAnswer("drop");
        expectHostLeft();
    }
}

}  // namespace
}  // namespace fortara_test
