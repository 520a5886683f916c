// The unattended player's choices on state reports written by hand: which button of which
// dialog it takes, and the host's invitation when its partner does not answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "InviteAttempts.h"
#include "ShownState.h"

namespace {

using host::InviteAttempts;
using host::ShownState;
using json = nlohmann::json;

constexpr int kWaitingTag = 123458;
constexpr int kListTag = 123457;

json button(const std::string& title, double x, double y) { return {{"title", title}, {"x", x}, {"y", y}}; }
json text(const std::string& shown) { return {{"text", shown}, {"x", 0}, {"y", 0}}; }

// A report with the dialogs top first; the nodes in walk order (the top dialog's last).
json report(std::vector<json> dialogs, std::vector<json> nodes) {
    return {{"screen", "MenuLayer"}, {"dialogs", dialogs}, {"nodes", nodes}};
}

json dialog(const std::string& kind, int tag, std::vector<std::string> texts) {
    return {{"class", kind}, {"tag", tag}, {"texts", texts}};
}

// The menu with the list of idle players: CAROL's row, then the partner's.
json listOfPlayers(bool partnerListed) {
    std::vector<json> nodes = {button("Multiplayer", 1, 1), text("CAROL"), button("Invite", 10, 100)};
    if (partnerListed) {
        nodes.push_back(text("BOB"));
        nodes.push_back(button("Invite", 10, 200));
    }
    json refresh = button("Refresh", 50, 50);
    refresh["member"] = "buttonRefreshBottom";
    nodes.push_back(refresh);
    return report({dialog("InviteFriendDialog", kListTag, {"Invite", "Refresh"})}, nodes);
}

json waitingOverList() {
    return report({dialog("InfoDialog", kWaitingTag, {"Cancel", "Waiting for your friend to accept the invitation..."}),
                   dialog("InviteFriendDialog", kListTag, {"BOB", "Invite"})},
                  {text("BOB"), button("Invite", 10, 200), button("Cancel", 70, 70)});
}

json messageOverWaiting() {
    return report({dialog("InfoDialog", 0, {"Cannot create room", "Yes"}), dialog("InfoDialog", kWaitingTag, {"Cancel"})},
                  {button("Cancel", 70, 70), button("Yes", 80, 80)});
}

double xOf(const std::optional<json>& node) { return node ? node->value("x", -1.0) : -1.0; }

// A dialog under the top one takes no tap: the daily gift's claim under an invitation is what
// left a guest tapping the gift while its invitation went unanswered.
TEST(ShownStateTest, OnlyTheTopDialogsButtonsAreOffered) {
    const json invitationOverGift =
        report({dialog("IncomingInviteDialog", 0, {"ALICE invites you to play together!", "Accept", "Refuse"}),
                dialog("InfoDialog", 0, {"Daily gift", "Claim"})},
               {button("Claim", 5, 5), button("Accept", 20, 20), button("Refuse", 30, 30)});
    const ShownState shown(invitationOverGift);
    EXPECT_FALSE(shown.topDialogButton("Claim"));
    EXPECT_EQ(xOf(shown.topDialogButton("Accept")), 20);
    EXPECT_EQ(xOf(shown.topDialogLastButton()), 30);

    // Two dialogs with one title: the top one's (the last on show).
    const json privacyUnderInvitation =
        report({dialog("IncomingInviteDialog", 0, {"Accept", "Refuse"}), dialog("PrivacyDialog", 0, {"Accept"})},
               {button("Accept", 5, 5), button("Accept", 20, 20), button("Refuse", 30, 30)});
    EXPECT_EQ(xOf(ShownState(privacyUnderInvitation).topDialogButton("Accept")), 20);

    const json noDialog = report({}, {button("Claim", 5, 5)});
    EXPECT_FALSE(ShownState(noDialog).topDialogButton("Claim"));
    EXPECT_FALSE(ShownState(noDialog).topDialogLastButton());
    EXPECT_EQ(ShownState(noDialog).topDialogTexts(), "");
}

TEST(ShownStateTest, ThePartnersInviteButtonIsTheOneOfItsRow) {
    EXPECT_EQ(xOf(ShownState(listOfPlayers(true)).inviteButtonOf("BOB")), 10);
    EXPECT_EQ(ShownState(listOfPlayers(true)).inviteButtonOf("BOB")->value("y", 0.0), 200);
    EXPECT_FALSE(ShownState(listOfPlayers(false)).inviteButtonOf("BOB"));
}

TEST(InviteAttemptsTest, InvitesThePartnerOnceListedRefreshingTheListUntilThen) {
    InviteAttempts attempts("BOB", kWaitingTag);
    const json unlisted = listOfPlayers(false);
    EXPECT_FALSE(attempts.next(ShownState(unlisted), 0, false).tap) << "no tap before the screen settles";
    const auto refresh = attempts.next(ShownState(unlisted), 30, true);
    ASSERT_TRUE(refresh.tap);
    EXPECT_EQ(refresh.tap->value("member", ""), "buttonRefreshBottom");

    const json listed = listOfPlayers(true);
    const auto invite = attempts.next(ShownState(listed), 60, true);
    ASSERT_TRUE(invite.tap);
    EXPECT_EQ(invite.tap->value("y", 0.0), 200);
    EXPECT_TRUE(invite.failure.empty());
}

// The waiting dialog stands its while, then is cancelled and the partner invited again; after
// the last invitation the run fails, saying what the dialog said.
TEST(InviteAttemptsTest, AnUnansweredInvitationIsCancelledAndSentAgainAFewTimesThenFails) {
    InviteAttempts attempts("BOB", kWaitingTag);
    const json list = listOfPlayers(true);
    const json waiting = waitingOverList();
    long frame = 0;
    for (int sent = 1; sent <= InviteAttempts::kInvitations; ++sent) {
        ASSERT_TRUE(attempts.next(ShownState(list), frame, true).tap);
        frame += 30;
        EXPECT_FALSE(attempts.next(ShownState(waiting), frame, true).tap) << "invitation " << sent;
        EXPECT_EQ(attempts.invitations(), sent);
        EXPECT_FALSE(attempts.next(ShownState(waiting), frame + InviteAttempts::kPatienceFrames - 10, true).tap);
        frame += InviteAttempts::kPatienceFrames;
        const auto step = attempts.next(ShownState(waiting), frame, true);
        if (sent < InviteAttempts::kInvitations) {
            ASSERT_TRUE(step.failure.empty()) << step.failure;
            EXPECT_EQ(xOf(step.tap), 70) << "the waiting dialog's cancel";
        } else {
            EXPECT_FALSE(step.tap);
            EXPECT_NE(step.failure.find("BOB"), std::string::npos) << step.failure;
            EXPECT_NE(step.failure.find("\"Waiting for your friend to accept the invitation...\""), std::string::npos)
                << step.failure;
        }
        frame += 30;
    }
}

// Invitations refused at once (the waiting dialog gone before its while) count too.
TEST(InviteAttemptsTest, RefusedInvitationsRunOutToo) {
    InviteAttempts attempts("BOB", kWaitingTag);
    long frame = 0;
    for (int sent = 1; sent <= InviteAttempts::kInvitations; ++sent, frame += 60) {
        ASSERT_TRUE(attempts.next(ShownState(listOfPlayers(true)), frame, true).tap) << "invitation " << sent;
        attempts.next(ShownState(waitingOverList()), frame + 30, true);
    }
    const auto step = attempts.next(ShownState(listOfPlayers(true)), frame, true);
    EXPECT_FALSE(step.tap);
    EXPECT_NE(step.failure.find("none of 3 invitations"), std::string::npos) << step.failure;
    EXPECT_NE(step.failure.find("\"Cancel\""), std::string::npos) << step.failure;
}

// A message over the waiting dialog is closed at once; the waiting dialog back on top is not a
// new invitation.
TEST(InviteAttemptsTest, AMessageIsClosedAndDoesNotCountAsAnInvitation) {
    InviteAttempts attempts("BOB", kWaitingTag);
    attempts.next(ShownState(listOfPlayers(true)), 0, true);
    attempts.next(ShownState(waitingOverList()), 30, true);
    const auto close = attempts.next(ShownState(messageOverWaiting()), 60, true);
    EXPECT_EQ(xOf(close.tap), 80);
    EXPECT_FALSE(attempts.next(ShownState(waitingOverList()), 90, true).tap);
    EXPECT_EQ(attempts.invitations(), 1);
    EXPECT_FALSE(attempts.next(ShownState(messageOverWaiting()), 120, false).tap) << "not before a tap is due";
}

}  // namespace
