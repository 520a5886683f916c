/*
 * Sends malformed or misdirected frames from one logged-in peer while a second peer sits in the
 * same room and watches. Each bad frame must close its sender, tell the room, log one warning and
 * leave the second peer served. A last test sends a good frame one byte at a time, to show that a
 * message ends where its length says and not where a write ends.
 */
#include <gtest/gtest.h>

#include "GameServerFixture.h"
#include "android/log.h"
#include "android/log/LogCapture.h"
#include "sfs2x/protocol/ObjectCodec.h"

namespace gameserver::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame around any body.
Bytes framed(const Bytes& body) {
    // The header is the body length in four bytes, highest first: a body of 5 bytes gives 0, 0, 0,
    // 5.
    const auto n = static_cast<std::uint32_t>(body.size());
    Bytes frame{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// An envelope with nothing in it but its kind, framed with a correct length, so that the kind is
// what the server has to object to.
Bytes envelopeOfKind(std::int32_t kind) {
    auto envelope = Sfs2X::SFSObject::NewInstance();
    envelope->PutInt("kind", kind);
    Bytes body;
    std::string reason;
    Sfs2X::Protocol::ObjectCodec::Encode(*envelope, body, reason);
    return framed(body);
}

TEST_F(GameServerTest, ABrokenFrameClosesThatConnectionWithOneLineAndNoOtherUser) {
    // SetUp has started a quiet server; this test counts log lines, so it needs one that logs.
    server_.reset();
    startServer(/*quiet=*/false);
    const Bytes keepAlive = frameOf(request("cmd_keep_alive"));
    Bytes trailing = keepAlive;
    trailing.push_back(0);
    // Raises the lowest length byte to match the added one. There is no carry, so this relies on
    // the keep-alive body's low length byte being under 255.
    trailing[3] += 1;  // the body now ends with one byte past the envelope

    // The second case announces 0x00100001 = 1048577 bytes, one more than 1 MiB, and sends no body
    // at all.
    const struct {
        const char* label;
        Bytes bytes;
    } cases[] = {
        {"empty frame", {0, 0, 0, 0}},
        {"over 1 MiB, refused from the length alone", {0x00, 0x10, 0x00, 0x01}},
        {"body that is no object", framed({0xff, 0xff, 0xff, 0xff, 0x01})},
        {"unknown kind", envelopeOfKind(99)},
        {"log-in answer sent by a client", frameOf(P::LoginAnswerMessage{5, "x", Sfs2X::SFSObject::NewInstance()})},
        {"user-left sent by a client", frameOf(P::UserLeftRoomMessage{{1, 2, "x"}})},
        {"bytes after the envelope", trailing},
    };
    std::int32_t bystanderId = 0;
    auto bystander = guest(bystanderId);
    const std::int32_t room = server_->createRoom();
    ASSERT_TRUE(bystander->send(P::JoinRoomMessage{room}));
    ASSERT_TRUE(bystander->receiveAs<P::RoomJoinedMessage>());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::int32_t victimId = 0;
        auto victim = guest(victimId);
        ASSERT_TRUE(victim->send(P::JoinRoomMessage{room}));
        ASSERT_TRUE(victim->receiveAs<P::RoomJoinedMessage>());
        ASSERT_TRUE(bystander->receiveAs<P::UserEnteredRoomMessage>());

        // Starts after the victim has logged in and joined, so lines about those steps are not
        // counted.
        android::ScopedLogCapture capture(/*echo=*/false);
        ASSERT_TRUE(victim->sendBytes(c.bytes));
        EXPECT_TRUE(victim->closedWithin());
        const auto left = bystander->receiveAs<P::UserLeftRoomMessage>();
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ(left->userId, victimId);
        EXPECT_EQ(capture.entries(ANDROID_LOG_WARN, "gameserver").size(), 1u);

        // Everyone else is served as before.
        ASSERT_TRUE(bystander->send(request("cmd_player_fire")));
        // A relayed command comes back to its sender too, so the bystander gets an answer even
        // when alone in the room.
        EXPECT_TRUE(bystander->receiveAs<P::ExtensionResponseMessage>().has_value());
    }
    // The victims of all the rounds are gone from the user list and the bystander is still on it.
    EXPECT_EQ(server_->users().size(), 1u);
}

TEST_F(GameServerTest, AFrameSplitAcrossWritesIsOneMessage) {
    std::int32_t id = 0;
    auto peer = guest(id);
    const Bytes frame = frameOf(P::JoinRoomMessage{777});
    // Even the four length bytes arrive apart, so the server has to hold an incomplete header as
    // well as an incomplete body.
    for (std::uint8_t byte : frame) {
        ASSERT_TRUE(peer->sendBytes({byte}));
    }
    EXPECT_TRUE(peer->receiveAs<P::JoinRoomErrorMessage>().has_value());
}

}  // namespace
}  // namespace gameserver::testing
