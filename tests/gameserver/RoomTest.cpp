/*
 * Exercises the room protocol of a game server over raw peers: joins, refusals, moves between
 * rooms, leaves, disconnects and the expiry of a room nobody entered. Several cases start from
 * pair(), which seats two guests in a two-seat room. They then check an action from both sides:
 * the messages a peer receives, and the server's own record as read through user() and room(). A
 * case takes the messages an earlier step caused before it checks that a peer is silent.
 */
#include <gtest/gtest.h>

#include "GameServerFixture.h"
#include "gameserver/ErrorCodes.h"

namespace gameserver::testing {
namespace {

class RoomTest : public GameServerTest {
protected:
    // Joins and takes the answer.
    std::optional<P::RoomJoinedMessage> join(RawPeer& peer, std::int32_t room) {
        // A failed send and a missing answer both come back as an empty optional, so one
        // ASSERT_TRUE on the result covers the two.
        if (!peer.send(P::JoinRoomMessage{room})) {
            return std::nullopt;
        }
        return peer.receiveAs<P::RoomJoinedMessage>();
    }
    // Two guests in one new room, the first having seen the second enter.
    void pair() {
        // The order of joining matters: later checks compare the room's userIds with {aId_, bId_}.
        // The function returns void because ASSERT_TRUE needs that.
        room_ = server_->createRoom("duel");
        a_ = guest(aId_);
        b_ = guest(bId_);
        ASSERT_TRUE(join(*a_, room_));
        ASSERT_TRUE(join(*b_, room_));
        // Takes the notice of the second join away, so a_ has nothing pending when a test later
        // expects silence or another message.
        ASSERT_TRUE(a_->receiveAs<P::UserEnteredRoomMessage>());
    }

    std::int32_t room_ = 0;
    std::int32_t aId_ = 0;
    std::int32_t bId_ = 0;
    std::unique_ptr<RawPeer> a_;
    std::unique_ptr<RawPeer> b_;
};

TEST_F(RoomTest, AJoinAnswersTheRoomWithItsUsersAndTellsTheOthers) {
    room_ = server_->createRoom("duel");
    a_ = guest(aId_);
    b_ = guest(bId_);
    const auto first = join(*a_, room_);
    ASSERT_TRUE(first.has_value());
    // The joiner is already counted in its own answer: one user here, two for the second join.
    EXPECT_EQ(first->users.size(), 1u);

    const auto second = join(*b_, room_);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->roomId, room_);
    EXPECT_EQ(second->name, "duel");
    EXPECT_EQ(second->capacity, 2);
    ASSERT_EQ(second->users.size(), 2u);
    EXPECT_EQ(second->users[0].id, aId_);
    EXPECT_EQ(second->users[1].id, bId_);
    EXPECT_EQ(second->users[1].name, server_->user(bId_)->name);

    const auto entered = a_->receiveAs<P::UserEnteredRoomMessage>();
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(entered->roomId, room_);
    EXPECT_EQ(entered->userId, bId_);
    EXPECT_TRUE(b_->nothingWithin());  // the joiner is not told of itself
    EXPECT_EQ(server_->user(aId_)->roomId, room_);
    EXPECT_EQ(server_->room(room_)->userIds, (std::vector<std::int32_t>{aId_, bId_}));
}

TEST_F(RoomTest, RefusedJoinsAnswerTheirErrorAndChangeNothing) {
    pair();
    const std::int32_t other = server_->createRoom();
    std::int32_t cId = 0;
    // With capacity 2 the room from pair() is full, so a third guest can be refused there. It sits
    // in another room first, to show that a refused move does not take it out.
    auto c = guest(cId);
    ASSERT_TRUE(join(*c, other));
    auto stranger = connect();  // never logged in

    struct Case {
        const char* label;
        RawPeer* peer;
        std::int32_t room;
        JoinErrorCode code;
    } cases[] = {
        {"full", c.get(), room_, JoinErrorCode::RoomFull},
        {"missing", c.get(), 9999, JoinErrorCode::NoSuchRoom},
        {"not logged in", stranger.get(), other, JoinErrorCode::NotLoggedIn},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.label);
        ASSERT_TRUE(one.peer->send(P::JoinRoomMessage{one.room}));
        const auto error = one.peer->receiveAs<P::JoinRoomErrorMessage>();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, static_cast<std::int32_t>(one.code));
    }
    // The refused joiner is still where it was, and nobody was told anything.
    EXPECT_EQ(server_->user(cId)->roomId, other);
    EXPECT_EQ(server_->room(other)->userIds, (std::vector<std::int32_t>{cId}));
    EXPECT_EQ(server_->room(room_)->userIds, (std::vector<std::int32_t>{aId_, bId_}));
    // The wait on a_ comes first and also gives a stray message to c time to arrive, so c gets
    // only a short wait of its own.
    EXPECT_TRUE(a_->nothingWithin());
    EXPECT_TRUE(c->nothingWithin(std::chrono::milliseconds(50)));
}

TEST_F(RoomTest, JoiningASecondRoomLeavesTheFirstAndTellsItsUsers) {
    pair();
    const std::int32_t second = server_->createRoom();
    // One join message is answered twice to the mover: first that it left the old room, then that
    // it joined the new one.
    ASSERT_TRUE(a_->send(P::JoinRoomMessage{second}));
    const auto leftSelf = a_->receiveAs<P::UserLeftRoomMessage>();
    ASSERT_TRUE(leftSelf.has_value());
    EXPECT_EQ(leftSelf->roomId, room_);
    EXPECT_EQ(leftSelf->userId, aId_);
    const auto joined = a_->receiveAs<P::RoomJoinedMessage>();
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->roomId, second);
    const auto leftOther = b_->receiveAs<P::UserLeftRoomMessage>();
    ASSERT_TRUE(leftOther.has_value());
    EXPECT_EQ(leftOther->userId, aId_);
    EXPECT_EQ(server_->room(room_)->userIds, (std::vector<std::int32_t>{bId_}));
    EXPECT_EQ(server_->user(aId_)->roomId, second);
}

TEST_F(RoomTest, JoiningTheRoomOneIsInAnswersAgainAndTellsNobody) {
    pair();
    // The room already holds its two users, so this also shows that a user who is inside is not
    // refused as one too many.
    const auto again = join(*a_, room_);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->users.size(), 2u);
    EXPECT_TRUE(b_->nothingWithin());
}

TEST_F(RoomTest, ALeaveTellsBothUsersTheLeaverIncludedAndTheLastLeaveClosesTheRoom) {
    pair();
    ASSERT_TRUE(a_->send(P::LeaveRoomMessage{room_}));
    for (RawPeer* peer : {a_.get(), b_.get()}) {
        const auto left = peer->receiveAs<P::UserLeftRoomMessage>();
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ(left->roomId, room_);
        EXPECT_EQ(left->userId, aId_);
        EXPECT_EQ(left->userName, server_->user(aId_)->name);
    }
    // Room 0 stands for being in no room.
    EXPECT_EQ(server_->user(aId_)->roomId, 0);
    ASSERT_TRUE(b_->send(P::LeaveRoomMessage{room_}));
    const auto last = b_->receiveAs<P::UserLeftRoomMessage>();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->userId, bId_);
    EXPECT_TRUE(a_->nothingWithin());  // no longer in the room
    EXPECT_FALSE(server_->room(room_).has_value());
}

TEST_F(RoomTest, ADisconnectTellsTheOtherUser) {
    pair();
    // No leave message is sent here; dropping the connection alone has to take the user out of the
    // room.
    a_.reset();
    const auto left = b_->receiveAs<P::UserLeftRoomMessage>();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->userId, aId_);
    EXPECT_EQ(server_->room(room_)->userIds, (std::vector<std::int32_t>{bId_}));
    b_.reset();
    // No peer is left to receive a notice, so the test can only poll the server until the room is
    // gone.
    EXPECT_TRUE(eventually([&] { return !server_->room(room_).has_value(); }));
}

TEST_F(RoomTest, ARoomNobodyJoinedGoesSixtySecondsAfterItWasMade) {
    const std::int32_t unjoined = server_->createRoom();
    // Made at the same time as the other room and so equally old; only the join lets it outlast
    // the sweep.
    const std::int32_t occupied = server_->createRoom();
    a_ = guest(aId_);
    ASSERT_TRUE(join(*a_, occupied));
    // The occupied room's user keeps its session alive meanwhile.
    for (std::size_t beat = 1; beat <= 2; ++beat) {
        clock_->advance(20.0);
        ASSERT_TRUE(a_->send(request("cmd_keep_alive")));
        // Waits until the server has taken the request before the clock moves on, as the
        // keep-alive must count at the current time.
        ASSERT_TRUE(eventually([&] { return server_->requestsOf(aId_).size() == beat; }));
    }
    // 20 + 20 + 19.9 gives 59.9 seconds and the room stays; the next 0.1 reaches 60 and the sweep
    // removes it.
    clock_->advance(19.9);
    server_->sweep();
    EXPECT_TRUE(server_->room(unjoined).has_value());
    clock_->advance(0.1);
    server_->sweep();
    EXPECT_FALSE(server_->room(unjoined).has_value());
    EXPECT_TRUE(server_->room(occupied).has_value());
    b_ = guest(bId_);
    ASSERT_TRUE(b_->send(P::JoinRoomMessage{unjoined}));
    const auto error = b_->receiveAs<P::JoinRoomErrorMessage>();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, static_cast<std::int32_t>(JoinErrorCode::NoSuchRoom));
}

}  // namespace
}  // namespace gameserver::testing
