#include <gtest/gtest.h>

#include <functional>

#include "GameServerFixture.h"

namespace gameserver::testing {
namespace {

// Sends a join of a room that does not exist and waits for its refusal: the server handles a
// connection's messages in order, so everything sent before has been handled too.
void barrier(RawPeer& peer) {
    ASSERT_TRUE(peer.send(P::JoinRoomMessage{999999}));
    ASSERT_TRUE(peer.receiveAs<P::JoinRoomErrorMessage>().has_value());
}

TEST_F(GameServerTest, ASessionSilentForThirtySecondsIsClosedAndItsRoomTold) {
    std::int32_t quietId = 0, partnerId = 0;
    auto quiet = guest(quietId);
    auto partner = guest(partnerId);
    const std::int32_t room = server_->createRoom();
    ASSERT_TRUE(quiet->send(P::JoinRoomMessage{room}));
    ASSERT_TRUE(partner->send(P::JoinRoomMessage{room}));
    ASSERT_TRUE(quiet->receiveAs<P::RoomJoinedMessage>());
    ASSERT_TRUE(partner->receiveAs<P::RoomJoinedMessage>());

    clock_->advance(20.0);
    barrier(*partner);  // the partner speaks at 20 s, the other one never
    clock_->advance(9.9);
    server_->sweep();
    EXPECT_TRUE(server_->user(quietId).has_value());
    clock_->advance(0.1);
    server_->sweep();
    EXPECT_TRUE(quiet->closedWithin());
    EXPECT_FALSE(server_->user(quietId).has_value());
    const auto left = partner->receiveAs<P::UserLeftRoomMessage>();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->userId, quietId);
    EXPECT_TRUE(server_->user(partnerId).has_value());  // 10 s silent only
}

TEST_F(GameServerTest, AKeepAliveOrAnyOtherTrafficRefreshesTheSession) {
    struct Case {
        const char* label;
        std::function<void(RawPeer&)> speak;
    } cases[] = {
        {"keep-alive", [](RawPeer& peer) { ASSERT_TRUE(peer.send(request("cmd_keep_alive"))); }},
        {"in-match command outside a room",
         [](RawPeer& peer) { ASSERT_TRUE(peer.send(request("cmd_player_update_position"))); }},
        {"unknown command", [](RawPeer& peer) { ASSERT_TRUE(peer.send(request("cmd_no_such_thing"))); }},
        {"join request", [](RawPeer& peer) { barrier(peer); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::int32_t id = 0;
        auto peer = guest(id);
        clock_->advance(25.0);
        c.speak(*peer);
        barrier(*peer);
        clock_->advance(25.0);
        server_->sweep();
        EXPECT_TRUE(server_->user(id).has_value()) << "closed 25 s after it last spoke";
        clock_->advance(5.0);
        server_->sweep();
        EXPECT_TRUE(peer->closedWithin());
    }
}

TEST_F(GameServerTest, AConnectionNotLoggedInIsNotClosedForSilence) {
    // The client connects at launch and logs in only when the player goes online.
    auto peer = connect();
    clock_->advance(600.0);
    server_->sweep();
    EXPECT_TRUE(peer->loginGuest().has_value());
}

}  // namespace
}  // namespace gameserver::testing
