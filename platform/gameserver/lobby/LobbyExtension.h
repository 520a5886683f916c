// The game's lobby on the stand-in server: rooms for a match (made for a host, or found for
// a random player), invitations, the list of players, the ready states of a pre-match room,
// the start of a match, the players' availability, the daily gift and the two messages the
// partners exchange through the server before and during a match ("c_m_update",
// "cmd_game_state"). README.md lists each command with its answer.
//
//   auto lobby = gameserver::LobbyExtension::install(server, {"/path/to/state.json"}, &error);
//
// The server holds the extension through its command table and listener; all its state
// lives on the server's network thread. The peers are not trusted: who sent a message is
// what the server knows of the connection, never what the message claims.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameserver/GameServer.h"
#include "gameserver/ServerContext.h"
#include "gameserver/ZoneListener.h"
#include "gameserver/lobby/DailyGifts.h"
#include "gameserver/lobby/LobbyRecords.h"

namespace gameserver {

struct LobbyConfig {
    std::string statePath;  // the daily-gift times' file; empty: memory only
};

// An invitation sent and not yet answered, as the server recorded it.
struct PendingInvitation {
    GameRecord game;  // its room is the inviter's room
    std::int32_t inviterId = 0;
    std::int32_t receiverId = 0;
    PlayerRecord inviter;
    PlayerRecord receiver;
};

class LobbyExtension : public ZoneListener, public std::enable_shared_from_this<LobbyExtension> {
public:
    // Error codes of a refused "cmd_ivt" ("k_e_c").
    static constexpr std::int32_t kReceiverInMatch = 100;
    static constexpr std::int32_t kReceiverNotLoggedIn = 101;
    static constexpr std::int32_t kMalformedInvitation = 102;
    static constexpr std::int32_t kSenderNotInRoom = 103;
    // The availability a match sets ("key_user_state", "k_v": 0 offline, 1 idle, 2 in a match).
    static constexpr std::int32_t kStateIdle = 1;
    static constexpr std::int32_t kStateInMatch = 2;
    // The ready state that lets the partner start ("k_m_s": 0 preparing, 1 ready).
    static constexpr std::int32_t kReady = 1;

    // Reads the state file when one is named and adds the lobby's commands and its listener
    // to the server. Null, with the reason, when the file cannot be read (it is left as it
    // is) or a command is taken already.
    static std::shared_ptr<LobbyExtension> install(GameServer& server, LobbyConfig config = {},
                                                   std::string* error = nullptr);

    // views for tests: network thread only (GameServer::withContext)
    std::vector<PendingInvitation> pendingInvitations() const { return invitations_; }
    bool matchRunning(std::int32_t roomId) const;
    std::int64_t lastGiftOf(const std::string& uid) const { return gifts_.lastOf(uid); }

    // ZoneListener
    void onUserJoinedRoom(ServerContext& server, std::int32_t userId, std::int32_t roomId) override;
    void onUserLeftRoom(ServerContext& server, std::int32_t userId, std::int32_t roomId) override;
    void onRoomClosed(ServerContext& server, std::int32_t roomId) override;
    void onUserGone(ServerContext& server, std::int32_t userId) override;
    void onRelayed(ServerContext& server, std::int32_t senderId, std::int32_t roomId,
                   const RecordedRequest& request) override;

private:
    // What the lobby knows of one server room.
    struct RoomState {
        std::int32_t ownerId = 0;   // who the room was made for; passes on when it leaves
        bool random = false;        // made for random play
        bool forInvitation = false;  // made for a host: only its owner and invited guests enter
        std::int32_t gameMode = 0;  // the random play's mode
        bool matchRunning = false;
        std::map<std::int32_t, std::int32_t> readyStates;  // by user; none: 0
        std::map<std::int32_t, std::int32_t> askedStates;  // state asks awaiting an answer, by asker
    };
    using Handler = void (LobbyExtension::*)(ServerContext&, std::int32_t, const RecordedRequest&);

    explicit LobbyExtension(DailyGifts gifts) : gifts_(std::move(gifts)) {}

    // rooms
    void createRoom(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void randomRoom(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    // invitations
    void invite(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void acceptInvitation(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void refuseInvitation(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    // players
    void listPlayers(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void setAvailability(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void dailyGift(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    // pre-match room and match
    void updateReadyState(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void getReadyState(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void startGame(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void passMapUpdate(ServerContext& server, std::int32_t sender, const RecordedRequest& request);
    void passGameState(ServerContext& server, std::int32_t sender, const RecordedRequest& request);

    // The answer to an invitation, to its inviter: the server's own records of it.
    void answerInviter(ServerContext& server, const PendingInvitation& invitation, const std::string& command);
    // Takes the invitation out: the one the receiver answers, matched by room and inviter.
    std::optional<PendingInvitation> takeInvitation(std::int32_t receiverId, const RecordedRequest& request);
    void endMatch(ServerContext& server, std::int32_t roomId, RoomState& room, std::int32_t leaverId);
    std::int32_t makeRoom(ServerContext& server, std::int32_t ownerId, bool random, std::int32_t gameMode);
    // A room made for a host admits its owner and the receivers of its pending invitations.
    void updateAdmission(ServerContext& server, std::int32_t roomId);
    // Sends, and logs a send that failed (the user gone, the message too large to travel).
    static void sendTo(ServerContext& server, std::int32_t userId, const std::string& command,
                       boost::shared_ptr<Sfs2X::ISFSObject> params);
    static void sendToRoom(ServerContext& server, std::int32_t roomId, const std::string& command,
                           boost::shared_ptr<Sfs2X::ISFSObject> params);
    RoomState& stateOf(std::int32_t roomId);
    // The other user of the sender's room; 0 for none.
    static std::int32_t partnerOf(ServerContext& server, std::int32_t userId);
    static std::optional<PlayerRecord> playerOf(ServerContext& server, std::int32_t userId);

    std::map<std::int32_t, RoomState> rooms_;
    std::vector<PendingInvitation> invitations_;  // oldest first
    DailyGifts gifts_;
};

}  // namespace gameserver
