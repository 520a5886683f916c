// The game server with the lobby installed, and raw peers that speak the lobby's commands.
// Silence is checked with a barrier, not a wait: a peer asks for its daily-gift state and
// everything the server sent it before that answer is what it had been sent until then.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameServerFixture.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "sfs2x/data/SFSArray.h"
#include "sfs2x/data/SFSObject.h"

namespace gameserver::testing {

using Sfs2X::ISFSObject;
using Sfs2X::SFSObject;
using Object = boost::shared_ptr<ISFSObject>;

// A logged-in guest.
struct Player {
    std::unique_ptr<RawPeer> peer;
    std::int32_t id = 0;
    std::string uid;
    std::string name;
};

inline Object object() {
    return SFSObject::NewInstance();
}

// The records as the clients build them.
inline Object userInfo(const std::string& uid, const std::string& name) {
    auto info = object();
    info->PutUtfString("key_user_id", uid);
    info->PutUtfString("key_user_name", name);
    return info;
}
inline Object userInfo(const Player& player) {
    return userInfo(player.uid, player.name);
}
inline Object gameInfo(std::int32_t roomId, std::int32_t mode = 4, std::int32_t stage = 1002, std::int32_t difficulty = 0) {
    auto info = object();
    info->PutInt("key_room_id", roomId);
    info->PutInt("k_mode", mode);
    info->PutInt("k_m_i", stage);
    info->PutInt("k_m_d", difficulty);
    return info;
}
// "cmd_ivt", "cmd_accept_ivt" and "cmd_refuse_ivt" carry the same three records.
inline Object invitation(const Object& game, const Object& sender, const Object& receiver) {
    auto params = object();
    params->PutSFSObject("k_g_info", game);
    params->PutSFSObject("ivt_sender", sender);
    params->PutSFSObject("ivt_receipt", receiver);
    return params;
}

class LobbyTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        std::string error;
        lobby_ = LobbyExtension::install(*server_, {}, &error);
        ASSERT_TRUE(lobby_) << error;
    }

    Player player(const std::string& guestId) {
        Player p;
        p.peer = guest(p.id, guestId);
        p.uid = "guest-" + guestId;
        p.name = "Guest " + guestId;
        return p;
    }

    static void send(Player& p, const std::string& command, Object params = nullptr) {
        ASSERT_TRUE(p.peer->send(request(command, params)));
    }

    // The next message, which must be the command; its parameters (null otherwise).
    static Object expect(Player& p, const std::string& command) {
        const auto message = p.peer->receive();
        if (!message) {
            ADD_FAILURE() << "no message; expected " << command;
            return nullptr;
        }
        const auto* response = std::get_if<P::ExtensionResponseMessage>(&*message);
        if (response == nullptr || response->command != command) {
            ADD_FAILURE() << "another message came first; expected " << command
                          << (response ? ", got " + response->command : std::string(", got a room message"));
            return nullptr;
        }
        return response->params;
    }

    // Everything the server sent the player before the barrier's answer.
    static std::vector<P::Message> drain(Player& p) {
        auto params = object();
        params->PutUtfString("k_a", "c_dg_i");
        EXPECT_TRUE(p.peer->send(request("c_dg", params)));
        std::vector<P::Message> before;
        for (;;) {
            auto message = p.peer->receive();
            if (!message) {
                ADD_FAILURE() << "the barrier got no answer";
                return before;
            }
            const auto* response = std::get_if<P::ExtensionResponseMessage>(&*message);
            if (response != nullptr && response->command == "c_dg") {
                return before;
            }
            before.push_back(std::move(*message));
        }
    }
    // The command names among those messages (room messages as "<room>").
    static std::vector<std::string> drainCommands(Player& p) {
        std::vector<std::string> names;
        for (const P::Message& message : drain(p)) {
            const auto* response = std::get_if<P::ExtensionResponseMessage>(&message);
            names.push_back(response ? response->command : "<room>");
        }
        return names;
    }

    // A room made for the player through the lobby; its id.
    std::int32_t createRoom(Player& p) {
        send(p, "cmd_req_create_room");
        const Object answer = expect(p, "cmd_req_create_room");
        EXPECT_TRUE(answer && answer->GetBool("key_is_success"));
        return answer ? answer->GetInt("key_room_id") : 0;
    }
    static void join(Player& p, std::int32_t roomId) {
        ASSERT_TRUE(p.peer->send(P::JoinRoomMessage{roomId}));
        ASSERT_TRUE(p.peer->receiveAs<P::RoomJoinedMessage>()) << "join of room " << roomId;
    }
    // The host in a room of its own and the guest joined as the game does it: invited, joined,
    // then accepted, the host told of both; the room id.
    std::int32_t pair(Player& host, Player& guest) {
        const std::int32_t roomId = createRoom(host);
        join(host, roomId);
        invitedJoin(host, guest, roomId);
        EXPECT_TRUE(host.peer->receiveAs<P::UserEnteredRoomMessage>());
        send(guest, "cmd_accept_ivt", invitation(gameInfo(roomId), userInfo(host), userInfo(guest)));
        EXPECT_TRUE(expect(host, "cmd_accept_ivt"));
        return roomId;
    }
    // The guest invited to the inviter's room (a room made for a host admits no one else),
    // then joined; the invitation stays pending.
    void invitedJoin(Player& inviter, Player& guest, std::int32_t roomId) {
        send(inviter, "cmd_ivt", invitation(gameInfo(roomId), userInfo(inviter), userInfo(guest)));
        EXPECT_TRUE(expect(guest, "cmd_ivt"));
        join(guest, roomId);
    }

    static void ready(Player& p, std::int32_t state = 1) {
        auto params = object();
        params->PutSFSObject("k_u_i", userInfo(p));
        params->PutInt("k_m_s", state);
        send(p, "cmd_matching_update", params);
    }
    static void start(Player& p, std::int32_t roomId) {
        auto params = object();
        params->PutSFSObject("k_g_info", gameInfo(roomId));
        send(p, "cmd_game_start", params);
    }

    bool matchRunning(std::int32_t roomId) {
        bool running = false;
        server_->withContext([&](ServerContext&) { running = lobby_->matchRunning(roomId); });
        return running;
    }
    std::vector<PendingInvitation> pendingInvitations() {
        std::vector<PendingInvitation> pending;
        server_->withContext([&](ServerContext&) { pending = lobby_->pendingInvitations(); });
        return pending;
    }

    std::shared_ptr<LobbyExtension> lobby_;
};

}  // namespace gameserver::testing
