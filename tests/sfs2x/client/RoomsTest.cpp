// Users and rooms as the managers hold them through a session, and the in-match relay's order
// between two clients.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "sfs2x/client/ClientFixture.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sfs2x/requests/LeaveRoomRequest.h"

namespace Sfs2X {
namespace testing {
namespace {

using Requests::ExtensionRequest;
using Requests::JoinRoomRequest;
using Requests::LeaveRoomRequest;

// The rooms of the user of that id in the client's managers, by id.
std::vector<std::int32_t> roomsOf(const SmartFox& client, std::int32_t userId) {
    std::vector<std::int32_t> ids;
    for (const auto& room : client.RoomManager()->GetUserRooms(client.UserManager()->GetUserById(userId))) {
        ids.push_back(room->Id());
    }
    return ids;
}

TEST_F(ClientTest, ManagersFollowLogInJoinsAndLeaves) {
    EventLog logA, logB;
    std::int32_t a = 0, b = 0;
    auto clientA = loggedIn(logA, a);
    auto clientB = loggedIn(logB, b);
    const auto& users = *clientA->UserManager();

    // log-in: the local user only
    const auto me = users.GetUserById(a);
    ASSERT_TRUE(me);
    EXPECT_EQ(me, logA.last(SFSEvent::LOGIN)->Params()->GetUser("user"));
    EXPECT_EQ(me->Name(), server_->user(a)->name);
    EXPECT_EQ(logA.last(SFSEvent::LOGIN)->Params()->GetSFSObject("data")->GetUtfString("key_user_name"), me->Name());
    EXPECT_EQ(users.GetUserById(b), nullptr);
    EXPECT_EQ(users.GetUserById(4242), nullptr);
    EXPECT_TRUE(roomsOf(*clientA, a).empty());

    // own join
    const auto roomId = server_->createRoom("duel");
    clientA->Send(boost::make_shared<JoinRoomRequest>(roomId));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::ROOM_JOIN) == 1; }));
    const auto room = logA.last(SFSEvent::ROOM_JOIN)->Params()->GetRoom("room");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->Id(), roomId);
    EXPECT_EQ(room->Name(), "duel");
    EXPECT_TRUE(room->ContainsUser(me));
    EXPECT_EQ(roomsOf(*clientA, a), std::vector<std::int32_t>{roomId});
    EXPECT_EQ(clientA->RoomManager()->GetRoomById(roomId), room);

    // another user's join: one user object per id, in the event and in the managers
    clientB->Send(boost::make_shared<JoinRoomRequest>(roomId));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::USER_ENTER_ROOM) == 1; }));
    const auto other = users.GetUserById(b);
    ASSERT_TRUE(other);
    EXPECT_EQ(other, logA.last(SFSEvent::USER_ENTER_ROOM)->Params()->GetUser("user"));
    EXPECT_TRUE(room->ContainsUser(other));
    EXPECT_EQ(roomsOf(*clientA, b), std::vector<std::int32_t>{roomId});
    // the joiner learns both users from its own join
    ASSERT_TRUE(pumpUntil(*clientB, [&] { return logB.count(SFSEvent::ROOM_JOIN) == 1; }));
    EXPECT_TRUE(clientB->UserManager()->GetUserById(a));
    EXPECT_EQ(logB.last(SFSEvent::ROOM_JOIN)->Params()->GetRoom("room")->UserCount(), 2u);

    // another user's leave
    clientB->Send(boost::make_shared<LeaveRoomRequest>(clientB->RoomManager()->GetRoomById(roomId)));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::USER_EXIT_ROOM) == 1; }));
    const auto exit = logA.last(SFSEvent::USER_EXIT_ROOM)->Params();
    EXPECT_EQ(exit->GetUser("user"), other);
    EXPECT_EQ(exit->GetRoom("room"), room);
    EXPECT_FALSE(room->ContainsUser(other));
    EXPECT_EQ(users.GetUserById(b), nullptr);
    EXPECT_TRUE(room->ContainsUser(me));

    // own leave, the way the lobby finds the room
    boost::shared_ptr<Entities::Room> leaving;
    for (const auto& joined : clientA->RoomManager()->GetUserRooms(users.GetUserById(a))) {
        if (joined->ContainsUser(users.GetUserById(a))) {
            leaving = joined;
            break;
        }
    }
    ASSERT_EQ(leaving, room);
    clientA->Send(boost::make_shared<LeaveRoomRequest>(leaving));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::USER_EXIT_ROOM) == 2; }));
    EXPECT_EQ(logA.last(SFSEvent::USER_EXIT_ROOM)->Params()->GetUser("user"), me);
    EXPECT_TRUE(roomsOf(*clientA, a).empty());
    EXPECT_EQ(clientA->RoomManager()->GetRoomById(roomId), nullptr);
    EXPECT_EQ(users.GetUserById(a), me);

    // a refused join
    clientA->Send(boost::make_shared<JoinRoomRequest>(9999));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::ROOM_JOIN_ERROR) == 1; }));
    EXPECT_EQ(logA.last(SFSEvent::ROOM_JOIN_ERROR)->Params()->GetInt("errorCode"), 11);
    EXPECT_EQ(logA.last(SFSEvent::ROOM_JOIN_ERROR)->Params()->GetString("errorMessage"), "no such room");
}

TEST_F(ClientTest, FiveHundredRequestsSentBackToBackAreRelayedToBothClientsInOrder) {
    constexpr int kRequests = 500;
    EventLog logA, logB;
    std::int32_t a = 0, b = 0;
    auto clientA = loggedIn(logA, a);
    auto clientB = loggedIn(logB, b);
    const auto roomId = server_->createRoom();
    // A first, so that B's join is what A hears of (joined the other way round, A would find B
    // already in the room and hear no one enter).
    clientA->Send(boost::make_shared<JoinRoomRequest>(roomId));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::ROOM_JOIN) == 1; }));
    clientB->Send(boost::make_shared<JoinRoomRequest>(roomId));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::USER_ENTER_ROOM) == 1; }));

    for (int n = 0; n < kRequests; ++n) {
        auto params = SFSObject::NewInstance();
        params->PutLong("delta_time", n * 16);
        params->PutInt("seq", n);
        clientA->Send(boost::make_shared<ExtensionRequest>("cmd_player_update_position", params));
    }

    // Pumped in small steps while the relay still arrives.
    const auto received = [](const EventLog& log) { return log.count(SFSEvent::EXTENSION_RESPONSE); };
    ASSERT_TRUE(pumpUntil(*clientB, [&] {
        clientA->ProcessEvents();
        return received(logA) == kRequests && received(logB) == kRequests;
    }));
    for (const EventLog* log : {&logA, &logB}) {
        std::vector<int> sequence;
        for (const auto& event : log->events) {
            if (*event->Type() == *SFSEvent::EXTENSION_RESPONSE) {
                EXPECT_EQ(event->Params()->GetString("cmd"), "cmd_player_update_position");
                sequence.push_back(event->Params()->GetSFSObject("params")->GetInt("seq"));
            }
        }
        std::vector<int> expected(kRequests);
        for (int n = 0; n < kRequests; ++n) {
            expected[static_cast<std::size_t>(n)] = n;
        }
        EXPECT_EQ(sequence, expected);
    }
}

}  // namespace
}  // namespace testing
}  // namespace Sfs2X

namespace Sfs2X {
namespace testing {
namespace {

// A relayed command reaches the game with the server's word on who sent it; the server's own
// answers carry none.
TEST_F(ClientTest, ARelayedCommandComesWithItsSendersServerIdAndAServerAnswerWithNone) {
    EventLog logA, logB;
    std::int32_t idA = 0, idB = 0;
    auto clientA = loggedIn(logA, idA);
    auto clientB = loggedIn(logB, idB);
    const std::int32_t roomId = server_->createRoom();
    clientA->Send(boost::make_shared<JoinRoomRequest>(roomId));
    ASSERT_TRUE(pumpUntil(*clientA, [&] { return logA.count(SFSEvent::ROOM_JOIN) == 1; }));
    clientB->Send(boost::make_shared<JoinRoomRequest>(roomId));
    ASSERT_TRUE(pumpUntil(*clientB, [&] { return logB.count(SFSEvent::ROOM_JOIN) == 1; }));

    auto claim = SFSObject::NewInstance();
    claim->PutInt("player_id", idB);  // what the command claims is not what the stamp says
    clientA->Send(boost::make_shared<Requests::ExtensionRequest>("cmd_player_fire", claim));
    ASSERT_TRUE(pumpUntil(*clientB, [&] { return logB.count(SFSEvent::EXTENSION_RESPONSE) == 1; }));
    const auto relayed = logB.last(SFSEvent::EXTENSION_RESPONSE)->Params();
    EXPECT_EQ(relayed->GetString("cmd"), "cmd_player_fire");
    EXPECT_TRUE(relayed->Holds("sender", Core::EventParams::Kind::Int));
    EXPECT_EQ(relayed->GetInt("sender"), idA);
    EXPECT_EQ(relayed->GetSFSObject("params")->GetInt("player_id"), idB);

    ASSERT_TRUE(server_->sendCommand(idB, "c_dg"));
    ASSERT_TRUE(pumpUntil(*clientB, [&] { return logB.count(SFSEvent::EXTENSION_RESPONSE) == 2; }));
    EXPECT_FALSE(logB.last(SFSEvent::EXTENSION_RESPONSE)->Params()->Contains("sender"));
}

}  // namespace
}  // namespace testing
}  // namespace Sfs2X
