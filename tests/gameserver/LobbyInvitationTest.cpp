/*
 * Follows a lobby invitation from its sending to its end: refused by the server, answered by its
 * receiver, or dropped when someone leaves. The tests act through raw peers, then check both the
 * messages that arrive and the lobby's list of pending invitations. Messages are read in order of
 * arrival, so an expected one has to be consumed before a peer is checked for silence. Where two
 * connections are involved, a drain or an awaited message settles one peer's step before the other
 * peer is examined.
 */
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "gameserver/ErrorCodes.h"

namespace gameserver::testing {
namespace {

// Each test starts with the host inside its own room and the guest logged in but outside it. A
// test that needs the guest in the room must invite it first, since an uninvited join is refused.
class LobbyInvitationTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        host_ = player("host");
        guest_ = player("guest");
        room_ = createRoom(host_);
        join(host_, room_);
    }
    // Only the room id varies; the other settings are the defaults of gameInfo, so the invitation
    // carries stage 1002.
    Object invite(std::int32_t roomId) { return invitation(gameInfo(roomId), userInfo(host_), userInfo(guest_)); }

    Player host_;
    Player guest_;
    std::int32_t room_ = 0;
};

TEST_F(LobbyInvitationTest, AnInvitationReachesOnlyItsReceiverAndNamesTheAuthenticatedSender) {
    Player other = player("other");
    // The sender claims to be someone else; the server knows better.
    send(host_, "cmd_ivt", invitation(gameInfo(room_, 4, 1003, 0), userInfo(other), userInfo(guest_.uid, "whatever")));

    const Object received = expect(guest_, "cmd_ivt");
    ASSERT_TRUE(received);
    EXPECT_TRUE(received->GetBool("key_is_success"));
    EXPECT_EQ(received->GetSFSObject("ivt_sender")->GetUtfString("key_user_id"), host_.uid);
    EXPECT_EQ(received->GetSFSObject("ivt_sender")->GetUtfString("key_user_name"), host_.name);
    EXPECT_EQ(received->GetSFSObject("ivt_receipt")->GetUtfString("key_user_id"), guest_.uid);
    EXPECT_EQ(received->GetSFSObject("ivt_receipt")->GetUtfString("key_user_name"), guest_.name);
    const Object game = received->GetSFSObject("k_g_info");
    // Comparing the whole key list also fails on an extra or reordered key. Stage 1003 below
    // differs from the default 1002, which shows that the sender's own setting came through.
    EXPECT_EQ(game->GetKeys(), (std::vector<std::string>{"key_room_id", "k_mode", "k_m_i", "k_m_d"}));
    EXPECT_EQ(game->GetInt("key_room_id"), room_);
    EXPECT_EQ(game->GetInt("k_m_i"), 1003);
    // The sender's client would take a success as an invitation addressed to itself.
    EXPECT_TRUE(drain(host_).empty());
    // The user whose identity was claimed hears nothing either.
    EXPECT_TRUE(drain(other).empty());
    const auto pending = pendingInvitations();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].inviterId, host_.id);
    EXPECT_EQ(pending[0].receiverId, guest_.id);
}

TEST_F(LobbyInvitationTest, ARefusedInvitationAnswersItsSenderWithTheReasonAndReachesNobody) {
    Player busy = player("busy");
    auto inMatch = object();
    inMatch->PutInt("k_v", 2);
    send(busy, "cmd_u_s", inMatch);
    // The state change and the invitation travel on different connections, so this barrier makes
    // sure the server has handled the state before the host invites.
    drain(busy);
    Player roomless = player("roomless");

    auto noReceipt = invite(room_);
    noReceipt->PutNull("ivt_receipt");
    auto floatRoom = invite(room_);
    auto badGame = gameInfo(room_);
    // The key and the number stay the same and only the type changes, so the refusal must come
    // from the type check.
    badGame->PutFloat("key_room_id", static_cast<float>(room_));
    floatRoom->PutSFSObject("k_g_info", badGame);
    auto emptyUid = invitation(gameInfo(room_), userInfo(host_), userInfo("", guest_.name));

    // Code 100 stands for a receiver in a match, 101 for one not logged in, 102 for unusable
    // records or inviting oneself, and 103 for a room the sender is not in.
    const struct {
        const char* label;
        Player* sender;
        Object params;
        std::int32_t code;
    } cases[] = {
        {"receiver in a match", &host_, invitation(gameInfo(room_), userInfo(host_), userInfo(busy)), 100},
        {"receiver not logged in", &host_, invitation(gameInfo(room_), userInfo(host_), userInfo("guest-gone", "Gone")), 101},
        {"no parameters", &host_, object(), 102},
        {"no receiver", &host_, noReceipt, 102},
        {"a room id that is no Int", &host_, floatRoom, 102},
        {"an empty receiver uid", &host_, emptyUid, 102},
        {"the sender itself", &host_, invitation(gameInfo(room_), userInfo(guest_), userInfo(host_)), 102},
        {"a room the sender is not in", &host_, invite(room_ + 50), 103},
        {"a sender in no room", &roomless, invitation(gameInfo(room_), userInfo(roomless), userInfo(guest_)), 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        send(*c.sender, "cmd_ivt", c.params);
        const Object answer = expect(*c.sender, "cmd_ivt");
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->GetBool("key_is_success"));
        EXPECT_EQ(answer->GetInt("k_e_c"), c.code);
        // No type at all means the key is absent, not present as Null: a failure carries no sender
        // record.
        EXPECT_EQ(answer->GetType("ivt_sender"), std::nullopt);
    }
    // One barrier after the loop covers all the cases, because a stray message from any of them
    // would still be queued here.
    EXPECT_TRUE(drain(guest_).empty());
    EXPECT_TRUE(drain(busy).empty());
    EXPECT_TRUE(pendingInvitations().empty());
}

TEST_F(LobbyInvitationTest, OnlyTheReceiverAnswersAPendingInvitationAndOnlyOnce) {
    Player other = player("other");
    send(host_, "cmd_ivt", invite(room_));
    ASSERT_TRUE(expect(guest_, "cmd_ivt"));
    // The guest joins first because an accept from outside the room would reach the host as a
    // refusal. The host's entry notice is then consumed so that its later drains come back empty.
    join(guest_, room_);
    ASSERT_TRUE(host_.peer->receiveAs<P::UserEnteredRoomMessage>());

    const struct {
        const char* label;
        Player* sender;
        Object params;
    } strays[] = {
        {"a user it was not sent to", &other, invite(room_)},
        {"another room", &guest_, invite(room_ + 1)},
        {"another inviter", &guest_, invitation(gameInfo(room_), userInfo(other), userInfo(guest_))},
        {"no records", &guest_, object()},
    };
    for (const char* command : {"cmd_accept_ivt", "cmd_refuse_ivt"}) {
        for (const auto& c : strays) {
            SCOPED_TRACE(std::string(command) + ": " + c.label);
            send(*c.sender, command, c.params);
            // The stray's sender is drained before the host: its answer proves the command was
            // handled, so anything relayed to the host would already be on its way.
            drain(*c.sender);
            EXPECT_TRUE(drain(host_).empty());
            EXPECT_EQ(pendingInvitations().size(), 1u);
        }
    }

    // The receiver's own client sends its own records, the server answers with its own.
    send(guest_, "cmd_accept_ivt", invitation(gameInfo(room_, 0, 0, 0), userInfo(host_.uid, "x"), userInfo(guest_)));
    // The accept was sent with stage 0 and the host named "x", yet the answer has stage 1002 and
    // the real name: both come from the server's side, and the inviter is matched by uid.
    const Object accepted = expect(host_, "cmd_accept_ivt");
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->GetBool("key_is_success"));
    EXPECT_EQ(accepted->GetSFSObject("ivt_sender")->GetUtfString("key_user_name"), host_.name);
    EXPECT_EQ(accepted->GetSFSObject("ivt_receipt")->GetUtfString("key_user_id"), guest_.uid);
    EXPECT_EQ(accepted->GetSFSObject("k_g_info")->GetInt("k_m_i"), 1002);
    // The accept has used up the invitation, so this refusal finds nothing to answer.
    send(guest_, "cmd_refuse_ivt", invite(room_));
    drain(guest_);
    EXPECT_TRUE(drain(host_).empty());
    EXPECT_TRUE(pendingInvitations().empty());
}

TEST_F(LobbyInvitationTest, OnlyTheInvitedGuestEntersAHostsRoom) {
    Player third = player("third");
    const auto joinRefusal = [&](Player& p) -> std::optional<std::int32_t> {
        // A fatal assertion cannot be used in a lambda that returns a value. If no error arrives
        // the result is empty, which never equals a code.
        EXPECT_TRUE(p.peer->send(P::JoinRoomMessage{room_}));
        const auto error = p.peer->receiveAs<P::JoinRoomErrorMessage>();
        return error ? std::optional<std::int32_t>(error->code) : std::nullopt;
    };
    const auto notInvited = static_cast<std::int32_t>(JoinErrorCode::NotInvited);
    // Before any invitation the room is its host's alone; an invitation admits its receiver
    // and nobody else, whoever guesses the room's id.
    EXPECT_EQ(joinRefusal(guest_), notInvited);
    send(host_, "cmd_ivt", invite(room_));
    ASSERT_TRUE(expect(guest_, "cmd_ivt"));
    EXPECT_EQ(joinRefusal(third), notInvited);
    // The refused joins left no trace in the room's user list.
    EXPECT_EQ(server_->room(room_)->userIds, std::vector<std::int32_t>{host_.id});
    // A refusal ends the guest's admission.
    send(guest_, "cmd_refuse_ivt", invite(room_));
    ASSERT_TRUE(expect(host_, "cmd_refuse_ivt"));
    EXPECT_EQ(joinRefusal(guest_), notInvited);
    send(host_, "cmd_ivt", invite(room_));
    ASSERT_TRUE(expect(guest_, "cmd_ivt"));
    join(guest_, room_);
    ASSERT_TRUE(host_.peer->receiveAs<P::UserEnteredRoomMessage>());
    EXPECT_TRUE(drain(third).empty());
}

TEST_F(LobbyInvitationTest, AnAcceptFromOutsideTheRoomReachesTheInviterAsARefusal) {
    send(host_, "cmd_ivt", invite(room_));
    ASSERT_TRUE(expect(guest_, "cmd_ivt"));
    // The guest's client sends its accept, its join having failed.
    send(guest_, "cmd_accept_ivt", invite(room_));
    const Object answer = expect(host_, "cmd_refuse_ivt");
    ASSERT_TRUE(answer);
    // The flag is true even here; the command name alone tells the inviter it was refused.
    EXPECT_TRUE(answer->GetBool("key_is_success"));
    EXPECT_EQ(answer->GetSFSObject("ivt_receipt")->GetUtfString("key_user_id"), guest_.uid);
    EXPECT_TRUE(drain(host_).empty());
}

TEST_F(LobbyInvitationTest, InvitationsEndWithTheirReceiverTheirInviterOrTheirRoom) {
    // The receiver's connection is lost: the inviter's waiting dialog hears a refusal.
    send(host_, "cmd_ivt", invite(room_));
    ASSERT_TRUE(expect(guest_, "cmd_ivt"));
    guest_.peer->close();
    const Object refused = expect(host_, "cmd_refuse_ivt");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->GetBool("key_is_success"));
    EXPECT_EQ(refused->GetSFSObject("ivt_receipt")->GetUtfString("key_user_id"), guest_.uid);
    EXPECT_TRUE(pendingInvitations().empty());

    // The inviter leaves its room (the waiting dialog's cancel): a late accept reaches nobody.
    Player second = player("second");
    auto toSecond = invitation(gameInfo(room_), userInfo(host_), userInfo(second));
    send(host_, "cmd_ivt", toSecond);
    ASSERT_TRUE(expect(second, "cmd_ivt"));
    ASSERT_TRUE(host_.peer->send(P::LeaveRoomMessage{room_}));
    // Waiting for the leave notice ensures the server has processed the departure before the
    // pending list is read.
    ASSERT_TRUE(host_.peer->receiveAs<P::UserLeftRoomMessage>());
    EXPECT_TRUE(pendingInvitations().empty());
    send(second, "cmd_accept_ivt", toSecond);
    drain(second);
    EXPECT_TRUE(drain(host_).empty());

    // The inviter goes while the receiver is still deciding; the receiver's departure later
    // sends nothing to the user who took the inviter's id.
    const std::int32_t next = createRoom(host_);
    join(host_, next);
    send(host_, "cmd_ivt", invitation(gameInfo(next), userInfo(host_), userInfo(second)));
    ASSERT_TRUE(expect(second, "cmd_ivt"));
    host_.peer->close();
    // A closed peer gets no reply to wait for, so the list is polled until the server has noticed.
    ASSERT_TRUE(eventually([&] { return pendingInvitations().empty(); }));
    Player heir = player("heir");
    // The check at the end means something only if the freed id really was given to the new user.
    EXPECT_EQ(heir.id, host_.id);
    second.peer->close();
    ASSERT_TRUE(eventually([&] { return !server_->user(second.id); }));
    EXPECT_TRUE(drain(heir).empty());
}

}  // namespace
}  // namespace gameserver::testing
