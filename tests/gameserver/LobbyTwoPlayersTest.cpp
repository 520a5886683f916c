#include <gtest/gtest.h>

#include "LobbyFixture.h"

namespace gameserver::testing {
namespace {

using LobbyTwoPlayersTest = LobbyTest;

// A host invites a friend to a PvP duel, both get ready, the match starts, runs, resyncs
// and ends, as two game clients drive it.
TEST_F(LobbyTwoPlayersTest, AnInvitationLeadsBothIntoOneMatchAndOutAgain) {
    Player a = player("alpha");
    Player b = player("bravo");

    const std::int32_t roomId = createRoom(a);
    join(a, roomId);
    send(a, "cmd_ivt", invitation(gameInfo(roomId), userInfo(a), userInfo(b)));
    const Object invited = expect(b, "cmd_ivt");
    ASSERT_TRUE(invited);
    EXPECT_EQ(invited->GetSFSObject("ivt_sender")->GetUtfString("key_user_id"), a.uid);
    EXPECT_TRUE(drain(a).empty());

    // The guest joins the invited room and accepts at once.
    ASSERT_TRUE(b.peer->send(P::JoinRoomMessage{roomId}));
    send(b, "cmd_accept_ivt", invitation(invited->GetSFSObject("k_g_info"), invited->GetSFSObject("ivt_sender"),
                                         invited->GetSFSObject("ivt_receipt")));
    ASSERT_TRUE(b.peer->receiveAs<P::RoomJoinedMessage>());
    ASSERT_TRUE(a.peer->receiveAs<P::UserEnteredRoomMessage>());
    const Object accepted = expect(a, "cmd_accept_ivt");
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->GetBool("key_is_success"));

    // Both PvP rooms report ready and ask for the partner's state.
    ready(a);
    send(a, "cmd_matching_get");
    const Object aReady = expect(b, "cmd_matching_get");
    ASSERT_TRUE(aReady);
    EXPECT_EQ(aReady->GetSFSObject("k_u_i")->GetUtfString("key_user_id"), a.uid);
    EXPECT_EQ(aReady->GetInt("k_m_s"), 1);
    EXPECT_EQ(expect(a, "cmd_matching_get")->GetType("k_u_i"), Sfs2X::SFSDataType::Object);
    ready(b);
    const Object bReady = expect(a, "cmd_matching_get");
    ASSERT_TRUE(bReady);
    EXPECT_EQ(bReady->GetSFSObject("k_u_i")->GetUtfString("key_user_id"), b.uid);
    EXPECT_EQ(bReady->GetInt("k_m_s"), 1);

    // Each side asks to start once it sees the other ready: one start for both.
    start(a, roomId);
    start(b, roomId);
    for (Player* p : {&a, &b}) {
        SCOPED_TRACE(p->uid);
        const Object master = expect(*p, "cmd_set_master");
        ASSERT_TRUE(master);
        EXPECT_EQ(master->GetInt("key_user_id"), a.id);
        const Object started = expect(*p, "cmd_start_game");
        ASSERT_TRUE(started);
        EXPECT_TRUE(started->GetBool("key_is_success"));
        EXPECT_EQ(started->GetSFSObject("k_g_info")->GetInt("key_room_id"), roomId);
    }
    EXPECT_TRUE(drain(b).empty());

    auto fire = object();
    fire->PutInt("id", a.id);
    fire->PutInt("bullet_id", 10001);
    send(a, "cmd_player_fire", fire);
    for (Player* p : {&a, &b}) {
        const Object relayed = expect(*p, "cmd_player_fire");
        ASSERT_TRUE(relayed);
        EXPECT_EQ(relayed->GetInt("bullet_id"), 10001);
    }

    // The server asks b to resync; b asks a, a answers, b gets the state with the flag.
    ASSERT_TRUE(server_->sendCommand(b.id, "c_s_r"));
    ASSERT_TRUE(expect(b, "c_s_r"));
    auto ask = object();
    ask->PutUtfString("k_a", "ask_game_state");
    send(b, "cmd_game_state", ask);
    ASSERT_TRUE(expect(a, "cmd_game_state"));
    auto answer = object();
    answer->PutUtfString("k_a", "answer_game_state");
    answer->PutUtfString("k_g_state", "{\"level\":{\"b0\":1002}}");
    send(a, "cmd_game_state", answer);
    const Object state = expect(b, "cmd_game_state");
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->GetBool("key_is_success"));
    EXPECT_EQ(state->GetUtfString("k_g_state"), "{\"level\":{\"b0\":1002}}");

    ASSERT_TRUE(b.peer->send(P::LeaveRoomMessage{roomId}));
    ASSERT_TRUE(b.peer->receiveAs<P::UserLeftRoomMessage>());
    ASSERT_TRUE(a.peer->receiveAs<P::UserLeftRoomMessage>());
    a.peer->close();
    ASSERT_TRUE(eventually([&] { return server_->rooms().empty() && server_->users().size() == 1; }));
    EXPECT_TRUE(server_->user(b.id).has_value());
    EXPECT_TRUE(drain(b).empty());
}

}  // namespace
}  // namespace gameserver::testing
