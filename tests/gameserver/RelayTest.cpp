/*
 * Checks how the server passes in-match commands on between the users of one room. The fixture
 * puts two guests into a room, and the tests send commands from one or both and read what each of
 * them receives, comparing content, order and the sender's id. Silence is tested as well: outside
 * a room, after leaving it, and during a delivery gap timed by the fixture's clock. Messages come
 * off a connection in order, so each test has to read away the expected ones before it can judge
 * the next.
 */
#include <gtest/gtest.h>

#include <thread>

#include "GameServerFixture.h"
#include "gameserver/zone/RelayCommands.h"
#include "sfs2x/data/SFSArray.h"

namespace gameserver::testing {
namespace {

using Sfs2X::SFSObject;

class RelayTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        room_ = server_->createRoom();
        a_ = guest(aId_);
        b_ = guest(bId_);
        ASSERT_TRUE(a_->send(P::JoinRoomMessage{room_}));
        ASSERT_TRUE(a_->receiveAs<P::RoomJoinedMessage>());
        ASSERT_TRUE(b_->send(P::JoinRoomMessage{room_}));
        ASSERT_TRUE(b_->receiveAs<P::RoomJoinedMessage>());
        // The first guest is told when the second enters. Reading that here leaves both
        // connections with nothing pending; otherwise a test that reads raw frames would take it
        // for a relayed command.
        ASSERT_TRUE(a_->receiveAs<P::UserEnteredRoomMessage>());
    }

    std::int32_t room_ = 0;
    std::int32_t aId_ = 0;
    std::int32_t bId_ = 0;
    std::unique_ptr<RawPeer> a_;
    std::unique_ptr<RawPeer> b_;
};

// Parameters with every value type the in-match commands use, in an order no sorting keeps.
boost::shared_ptr<SFSObject> matchParams(std::int32_t seq) {
    auto params = SFSObject::NewInstance();
    // Beyond the 32-bit range, so a value narrowed on its way would show. Adding seq makes the
    // bytes differ from command to command.
    params->PutLong("delta_time", 123456789012LL + seq);
    params->PutInt("seq", seq);
    // Negative zero equals zero when compared as a number; the sign shows up in the byte
    // comparison alone.
    params->PutFloat("x", -0.0f);
    params->PutFloat("y", 208.5f);
    params->PutBool("alive", true);
    params->PutUtfString("name", "Ålice");
    params->PutIntArray("tiles", {3, -1, 7});
    params->PutFloatArray("path", {1.5f, 2.25f});
    params->PutNull("target");
    auto nested = SFSObject::NewInstance();
    nested->PutInt("kind", 4);
    params->PutSFSObject("bonus", nested);
    auto list = Sfs2X::SFSArray::NewInstance();
    // The same nested object stands both directly under a key and inside an array, so both ways of
    // nesting are covered.
    list->AddSFSObject(nested);
    params->PutSFSArray("parts", list);
    return params;
}

// The parameters travel byte for byte; beside them, the server's stamp of the sender.
TEST_F(RelayTest, EveryInMatchCommandReachesBothUsersTheSenderIncludedByteForByteStampedWithItsSender) {
    std::int32_t seq = 0;
    for (const char* command : RelayCommands::kNames) {
        SCOPED_TRACE(command);
        const auto params = matchParams(++seq);
        // The senders take turns: command 1 comes from a_, command 2 from b_. A stamp fixed to one
        // user would fail at the second command.
        const std::int32_t senderId = seq % 2 ? aId_ : bId_;
        // The expected frame is built from the very parameters that are sent, with the sender's id
        // beside them, so any reordering or change of type on the way makes the bytes differ.
        const auto expected = frameOf(P::ExtensionResponseMessage{command, params, senderId});
        RawPeer& sender = seq % 2 ? *a_ : *b_;
        ASSERT_TRUE(sender.send(request(command, params)));
        for (RawPeer* receiver : {a_.get(), b_.get()}) {
            const auto frame = receiver->receiveFrame();
            ASSERT_TRUE(frame.has_value());
            EXPECT_EQ(*frame, expected);
        }
    }
}

TEST_F(RelayTest, InterleavedSendersKeepTheirOrderAtBothReceivers) {
    constexpr std::int32_t kPerSender = 500;
    // Runs on a thread of its own for each peer. A failed ASSERT leaves just this lambda, and the
    // missing messages then show up at the receivers.
    const auto sendAll = [](RawPeer& peer, std::int32_t from) {
        for (std::int32_t i = 0; i < kPerSender; ++i) {
            auto params = SFSObject::NewInstance();
            params->PutInt("from", from);
            params->PutInt("seq", i);
            ASSERT_TRUE(peer.send(request("cmd_player_update_position", params)));
        }
    };
    std::thread first([&] { sendAll(*a_, aId_); });
    std::thread second([&] { sendAll(*b_, bId_); });
    first.join();
    second.join();
    for (RawPeer* receiver : {a_.get(), b_.get()}) {
        // Holds the next expected number for each sender. How the two streams mix is left open:
        // a0, b0, a1 is fine, while a1 ahead of a0 fails because 0 was expected.
        std::map<std::int32_t, std::int32_t> next{{aId_, 0}, {bId_, 0}};
        for (std::int32_t n = 0; n < 2 * kPerSender; ++n) {
            const auto response = receiver->receiveAs<P::ExtensionResponseMessage>();
            ASSERT_TRUE(response.has_value()) << "message " << n;
            const std::int32_t from = response->params->GetInt("from");
            // The id stamped by the server must agree with the one the sender wrote into its own
            // parameters.
            ASSERT_EQ(response->senderId, from);
            ASSERT_EQ(response->params->GetInt("seq"), next[from]++) << "from " << from;
        }
        EXPECT_EQ(next[aId_], kPerSender);
        EXPECT_EQ(next[bId_], kPerSender);
    }
}

TEST_F(RelayTest, ASenderAloneInItsRoomGetsItsEcho) {
    ASSERT_TRUE(b_->send(P::LeaveRoomMessage{room_}));
    ASSERT_TRUE(b_->receiveAs<P::UserLeftRoomMessage>());
    // Both leave messages are read first, so the next message to a_ can be the echo and the
    // silence of b_ means something.
    ASSERT_TRUE(a_->receiveAs<P::UserLeftRoomMessage>());
    ASSERT_TRUE(a_->send(request("cmd_end_game", matchParams(1))));
    const auto echo = a_->receiveAs<P::ExtensionResponseMessage>();
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->command, "cmd_end_game");
    EXPECT_TRUE(b_->nothingWithin());
}

TEST_F(RelayTest, OutsideARoomNothingIsRelayed) {
    std::int32_t loneId = 0;
    auto lone = guest(loneId);
    ASSERT_TRUE(lone->send(request("cmd_player_fire", matchParams(1))));
    // Waits until the server has recorded the request. Silence after that means it was not
    // relayed, not that it was still on its way.
    ASSERT_TRUE(eventually([&] { return server_->requestsOf(loneId).size() == 1; }));
    auto stranger = connect();  // not logged in: dropped before anything
    ASSERT_TRUE(stranger->send(request("cmd_player_fire", matchParams(2))));
    EXPECT_TRUE(lone->nothingWithin());
    // The first check has already given the server its time, so short waits do for the remaining
    // three.
    EXPECT_TRUE(stranger->nothingWithin(std::chrono::milliseconds(50)));
    EXPECT_TRUE(a_->nothingWithin(std::chrono::milliseconds(50)));
    EXPECT_TRUE(b_->nothingWithin(std::chrono::milliseconds(50)));
}

// A delivery gap loses what falls inside it, for that user only, and keeps the session: what
// is sent once it is over arrives, the server's own messages too.
TEST_F(RelayTest, ADeliveryGapLosesTheUsersMessagesForItsTimeAndKeepsTheSession) {
    // An id that no user has is reported with false.
    EXPECT_FALSE(server_->dropDeliveries(999999, 2.0));
    ASSERT_TRUE(server_->dropDeliveries(bId_, 2.0));
    auto lost = SFSObject::NewInstance();
    lost->PutInt("seq", 1);
    ASSERT_TRUE(a_->send(request("cmd_player_update_position", lost)));
    // The echo shows that the server has dealt with the message, so it fell inside the gap before
    // the clock is moved.
    const auto echo = a_->receiveAs<P::ExtensionResponseMessage>();
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->params->GetInt("seq"), 1);
    ASSERT_TRUE(server_->sendCommand(bId_, "c_s_r"));

    // At 1.99 s of 2.0 the gap still holds. The command is reported as sent although it will not
    // arrive; the further 0.01 s ends the gap.
    clock_->advance(1.99);
    ASSERT_TRUE(server_->sendCommand(bId_, "c_s_r"));
    clock_->advance(0.01);
    EXPECT_TRUE(server_->user(bId_).has_value());
    auto kept = SFSObject::NewInstance();
    kept->PutInt("seq", 2);
    ASSERT_TRUE(a_->send(request("cmd_player_update_position", kept)));
    // Waiting for the echo before the next command settles the order at b_: first the relayed
    // message, then the server's own.
    ASSERT_TRUE(a_->receiveAs<P::ExtensionResponseMessage>().has_value());
    ASSERT_TRUE(server_->sendCommand(bId_, "c_s_r"));
    const auto first = b_->receiveAs<P::ExtensionResponseMessage>();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->command, "cmd_player_update_position");
    // The first thing b_ receives is number 2, so number 1 and the two earlier commands were lost
    // and not merely held back.
    EXPECT_EQ(first->params->GetInt("seq"), 2);
    const auto second = b_->receiveAs<P::ExtensionResponseMessage>();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->command, "c_s_r");
}

}  // namespace
}  // namespace gameserver::testing
