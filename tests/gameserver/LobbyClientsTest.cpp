// Two clients of the game-server client stand-in play through the real server with the lobby,
// over loopback TCP, from the invitation to the end of the match.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <functional>
#include <thread>

#include "LobbyFixture.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sfs2x/requests/LeaveRoomRequest.h"
#include "sfs2x/requests/LoginRequest.h"

namespace gameserver::testing {
namespace {

using Sfs2X::Core::BaseEvent;
using Sfs2X::Core::SFSEvent;
using Event = boost::shared_ptr<BaseEvent>;

// One game client: the client stand-in and every event it has dispatched, not yet taken.
class GameClient {
public:
    explicit GameClient(std::uint16_t port) : client_(boost::make_shared<Sfs2X::SmartFox>(false)) {
        // Events wait until ProcessEvents is called, which take() does. The listener therefore
        // runs on the test's own thread and events_ needs no lock.
        client_->ThreadSafeMode(true);
        // The client is given the raw address of this object, so a GameClient must stay where it
        // was built and must not be copied or moved.
        for (const auto& type : {SFSEvent::CONNECTION, SFSEvent::CONNECTION_LOST, SFSEvent::LOGIN,
                                 SFSEvent::LOGIN_ERROR, SFSEvent::EXTENSION_RESPONSE, SFSEvent::ROOM_JOIN,
                                 SFSEvent::ROOM_JOIN_ERROR, SFSEvent::USER_ENTER_ROOM, SFSEvent::USER_EXIT_ROOM}) {
            client_->AddEventListener(type, boost::make_shared<Sfs2X::Util::EventListenerDelegate>(
                                                &GameClient::onEvent, reinterpret_cast<Sfs2X::Util::EventListenerDelegate::Context>(this)));
        }
        client_->Connect("127.0.0.1", port);
        // Waits for the connection here, so a built client can send at once. EXPECT is used
        // because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_TRUE(take(SFSEvent::CONNECTION));
    }

    // Logs in as a guest; the server user id.
    std::int32_t login(const std::string& guestId) {
        // The account details travel in the parameters: the token is empty for a guest, and the
        // guest id becomes the uid with "guest-" in front, as the test below expects.
        auto params = SFSObject::NewInstance();
        params->PutUtfString("key_token", "");
        params->PutUtfString("key_type", "guest");
        params->PutUtfString("ky_guest_id", guestId);
        client_->Send(boost::make_shared<Sfs2X::Requests::LoginRequest>("name", "", "Tank", params));
        const Event login = take(SFSEvent::LOGIN);
        // 0 stands for a failed log-in; take() has by then recorded the failure.
        return login ? login->Params()->GetUser("user")->Id() : 0;
    }
    void send(const std::string& command, Object params = nullptr) {
        client_->Send(boost::make_shared<Sfs2X::Requests::ExtensionRequest>(command, params));
    }
    Sfs2X::SmartFox& client() { return *client_; }

    // The first event of the type (and command) not yet taken, pumping until it comes.
    Event take(const boost::shared_ptr<std::string>& type, const std::string& command = {}) {
        // Real time, not the fixture's manual clock, since the wait is for network traffic.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Searches from the oldest. Events that do not match stay in the list for a later
            // take, so a test may ask for them in another order than they came.
            for (auto it = events_.begin(); it != events_.end(); ++it) {
                if (*(*it)->Type() == *type && (command.empty() || (*it)->Params()->GetString("cmd") == command)) {
                    Event found = *it;
                    events_.erase(it);
                    return found;
                }
            }
            // Checked after the search, so events brought in by the last pump are still looked at
            // before giving up.
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "no " << *type << " " << command;
                return nullptr;
            }
            client_->ProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Object response(const std::string& command) {
        // Null when the response never came, so callers test the object before reading it.
        const Event event = take(SFSEvent::EXTENSION_RESPONSE, command);
        return event ? event->Params()->GetSFSObject("params") : nullptr;
    }
    // The commands the server sent before the answer to a barrier request, every one taken.
    std::vector<std::string> drainCommands() {
        // This request is the barrier: the server answers it to the sender under the same command,
        // and what it sent earlier on this connection arrives first.
        auto params = SFSObject::NewInstance();
        params->PutUtfString("k_a", "c_dg_i");
        send("c_dg", params);
        EXPECT_TRUE(take(SFSEvent::EXTENSION_RESPONSE, "c_dg"));
        std::vector<std::string> commands;
        // What take() passed over is still here. Events other than responses are listed by their
        // type, so an empty result also means no unexpected join, exit or lost connection.
        for (const Event& event : events_) {
            commands.push_back(*event->Type() == *SFSEvent::EXTENSION_RESPONSE ? event->Params()->GetString("cmd")
                                                                               : *event->Type());
        }
        events_.clear();
        return commands;
    }

private:
    static void onEvent(Sfs2X::Util::EventListenerDelegate::Context context, Event event) {
        // Only stores the event; the deciding is left to take(), which finds it on its next
        // search.
        reinterpret_cast<GameClient*>(context)->events_.push_back(event);
    }

    boost::shared_ptr<Sfs2X::SmartFox> client_;
    std::vector<Event> events_;
};

using LobbyClientsTest = LobbyTest;

TEST_F(LobbyClientsTest, TwoGameClientsGoFromAnInvitationThroughAMatchAndOut) {
    GameClient a(server_->port());
    GameClient b(server_->port());
    const std::int32_t aId = a.login("alpha");
    const std::int32_t bId = b.login("bravo");
    // Checked before going on, because these ids are compared with the server's messages later.
    ASSERT_NE(aId, 0);
    ASSERT_NE(bId, 0);

    a.send("cmd_req_create_room");
    const Object created = a.response("cmd_req_create_room");
    ASSERT_TRUE(created && created->GetBool("key_is_success"));
    const std::int32_t roomId = created->GetInt("key_room_id");
    // Making a room does not put its maker in it; the host joins with a request of its own, like
    // the guest later.
    a.client().Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(roomId));
    ASSERT_TRUE(a.take(SFSEvent::ROOM_JOIN));

    a.send("cmd_ivt", invitation(gameInfo(roomId), userInfo("guest-alpha", "Guest alpha"),
                                 userInfo("guest-bravo", "Guest bravo")));
    const Object invited = b.response("cmd_ivt");
    ASSERT_TRUE(invited && invited->GetBool("key_is_success"));
    EXPECT_EQ(invited->GetSFSObject("ivt_sender")->GetUtfString("key_user_id"), "guest-alpha");
    // The inviter gets no copy of its invitation and no error.
    EXPECT_TRUE(a.drainCommands().empty());

    // The guest's accept: its join, then at once its accept.
    b.client().Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(roomId));
    // Sends back the three parts of the invitation as they were received, so the accept names the
    // same room, sender and receiver.
    b.send("cmd_accept_ivt", invitation(invited->GetSFSObject("k_g_info"), invited->GetSFSObject("ivt_sender"),
                                        invited->GetSFSObject("ivt_receipt")));
    ASSERT_TRUE(b.take(SFSEvent::ROOM_JOIN));
    ASSERT_TRUE(a.take(SFSEvent::USER_ENTER_ROOM));
    const Object accepted = a.response("cmd_accept_ivt");
    ASSERT_TRUE(accepted && accepted->GetBool("key_is_success"));

    // The ready states, each way.
    const auto ready = [](GameClient& c, const char* uid, const char* name) {
        // Sent as cmd_matching_update but delivered to the other player as cmd_matching_get, so
        // the waits below use the second name.
        auto params = SFSObject::NewInstance();
        params->PutSFSObject("k_u_i", userInfo(uid, name));
        params->PutInt("k_m_s", 1);
        c.send("cmd_matching_update", params);
    };
    ready(b, "guest-bravo", "Guest bravo");
    const Object bReady = a.response("cmd_matching_get");
    ASSERT_TRUE(bReady);
    EXPECT_EQ(bReady->GetSFSObject("k_u_i")->GetUtfString("key_user_id"), "guest-bravo");
    EXPECT_EQ(bReady->GetInt("k_m_s"), 1);
    ready(a, "guest-alpha", "Guest alpha");
    const Object aReady = b.response("cmd_matching_get");
    ASSERT_TRUE(aReady);
    EXPECT_EQ(aReady->GetSFSObject("k_u_i")->GetUtfString("key_user_id"), "guest-alpha");

    // A starts; both PvP clients ask, one start reaches each, after the master.
    auto startParams = SFSObject::NewInstance();
    startParams->PutSFSObject("k_g_info", gameInfo(roomId));
    a.send("cmd_game_start", startParams);
    b.send("cmd_game_start", startParams);
    for (GameClient* c : {&a, &b}) {
        const Object master = c->response("cmd_set_master");
        ASSERT_TRUE(master);
        // In this message key_user_id is the server's number for the user; inside the user info
        // objects the same key holds the text uid.
        EXPECT_EQ(master->GetInt("key_user_id"), aId);
        const Object started = c->response("cmd_start_game");
        ASSERT_TRUE(started && started->GetBool("key_is_success"));
        EXPECT_EQ(started->GetSFSObject("k_g_info")->GetInt("key_room_id"), roomId);
    }
    // Two clients asked for the start. A second master or start message to either of them would
    // still be in its list and show up here.
    EXPECT_TRUE(a.drainCommands().empty());
    EXPECT_TRUE(b.drainCommands().empty());

    auto fire = SFSObject::NewInstance();
    fire->PutInt("id", aId);
    fire->PutInt("bullet_id", 10001);
    a.send("cmd_player_fire", fire);
    // The shot goes to the whole room, the shooter included.
    for (GameClient* c : {&a, &b}) {
        const Object relayed = c->response("cmd_player_fire");
        ASSERT_TRUE(relayed);
        EXPECT_EQ(relayed->GetInt("bullet_id"), 10001);
    }

    // The question passes through the server to the other player, who holds the state; the answer
    // takes the same way back.
    auto ask = SFSObject::NewInstance();
    ask->PutUtfString("k_a", "ask_game_state");
    b.send("cmd_game_state", ask);
    ASSERT_TRUE(a.response("cmd_game_state"));
    auto answer = SFSObject::NewInstance();
    answer->PutUtfString("k_a", "answer_game_state");
    answer->PutUtfString("k_g_state", "{\"level\":{}}");
    a.send("cmd_game_state", answer);
    const Object state = b.response("cmd_game_state");
    ASSERT_TRUE(state);
    // A did not put this flag in its answer, so it was added on the way through the server.
    EXPECT_TRUE(state->GetBool("key_is_success"));
    EXPECT_EQ(state->GetUtfString("k_g_state"), "{\"level\":{}}");

    // B leaves, both are told; A's connection goes; B stays logged in.
    const auto room = b.client().RoomManager()->GetUserRooms(b.client().UserManager()->GetUserById(bId));
    ASSERT_EQ(room.size(), 1u);
    b.client().Send(boost::make_shared<Sfs2X::Requests::LeaveRoomRequest>(room.front()));
    ASSERT_TRUE(b.take(SFSEvent::USER_EXIT_ROOM));
    ASSERT_TRUE(a.take(SFSEvent::USER_EXIT_ROOM));
    a.client().Disconnect();
    // The server learns of the disconnect later than the client, so its state is polled. Both
    // conditions are needed: A has to be gone as a user, and its room with it.
    ASSERT_TRUE(eventually([&] { return server_->rooms().empty() && !server_->user(aId); }));
    EXPECT_TRUE(server_->user(bId).has_value());
    EXPECT_FALSE(matchRunning(roomId));
    // B had already left the room, so A's going must not reach it.
    EXPECT_TRUE(b.drainCommands().empty());
}

}  // namespace
}  // namespace gameserver::testing
