/*
 * Answers the lobby's commands: it makes and finds rooms, carries invitations, lists players,
 * grants daily gifts and starts matches. install registers one shared object both as the handler
 * of these commands and as a zone listener. A handler checks its request against the server's view
 * of users and rooms, changes the lobby's state and sends the answers. Handlers and listener calls
 * share the per-room state and the list of pending invitations, so a departure or a relayed end of
 * game undoes what a handler set up. They take no lock because they all run on the network thread.
 */
#include "gameserver/lobby/LobbyExtension.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "gameserver/zone/Identity.h"
#include "sfs2x/data/SFSArray.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/FrameCodec.h"
#include "sfs2x/protocol/ObjectCodec.h"

namespace gameserver {

using Sfs2X::ISFSObject;
using Sfs2X::SFSDataType;
using Sfs2X::SFSObject;

namespace {

std::string who(std::int32_t userId) {
    return "user " + std::to_string(userId);
}

// Applied to both the wanted text and the player names, so that a search for "ab" finds "xABy".
std::string lowered(std::string text) {
    // ASCII letters only: other bytes of a UTF-8 name are compared as they are.
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The wire keeps seconds as a 32-bit Int, which runs out in January 2038.
std::int32_t wireSeconds(std::int64_t seconds) {
    // Clamped before the cast: 2147483648 goes out as 2147483647, where the cast alone could give
    // a negative time.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Room left in a frame for the answer's envelope around the player list ("kind", "cmd",
// "params", "k_u_i" and their lengths take under a hundred bytes).
constexpr std::size_t kListEnvelopeBytes = 1024;

boost::shared_ptr<ISFSObject> success(bool granted) {
    auto params = SFSObject::NewInstance();
    params->PutBool("key_is_success", granted);
    return params;
}

}  // namespace

// Returns null, with the reason in error when one is given, if the gift file is refused or a
// command is taken. The file is read before any command is registered, so a bad file leaves the
// server as it was.
std::shared_ptr<LobbyExtension> LobbyExtension::install(GameServer& server, LobbyConfig config, std::string* error) {
    DailyGifts gifts;
    std::string reason;
    if (!config.statePath.empty() && !gifts.load(config.statePath, reason)) {
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    std::shared_ptr<LobbyExtension> lobby(new LobbyExtension(std::move(gifts)));
    const std::pair<const char*, Handler> commands[] = {
        {"cmd_req_create_room", &LobbyExtension::createRoom},
        {"cmd_req_room_id", &LobbyExtension::randomRoom},
        {"cmd_ivt", &LobbyExtension::invite},
        {"cmd_accept_ivt", &LobbyExtension::acceptInvitation},
        {"cmd_refuse_ivt", &LobbyExtension::refuseInvitation},
        {"cmd_u_idle", &LobbyExtension::listPlayers},
        {"cmd_matching_update", &LobbyExtension::updateReadyState},
        {"cmd_matching_get", &LobbyExtension::getReadyState},
        {"cmd_game_start", &LobbyExtension::startGame},
        {"cmd_u_s", &LobbyExtension::setAvailability},
        {"c_dg", &LobbyExtension::dailyGift},
        {"c_m_update", &LobbyExtension::passMapUpdate},
        {"cmd_game_state", &LobbyExtension::passGameState},
    };
    for (const auto& [command, handler] : commands) {
        // Each handler holds its own shared pointer, so the lobby lives as long as the server
        // keeps one of them, even when the caller drops the returned pointer. The member pointer
        // is captured through an initializer because a structured binding cannot be captured by
        // name before C++20.
        const bool added = server.addCommandHandler(
            command, [lobby, handler = handler](ServerContext& context, std::int32_t sender, const RecordedRequest& request) {
                ((*lobby).*handler)(context, sender, request);
            });
        if (!added) {
            if (error != nullptr) {
                *error = std::string("the command ") + command + " has a handler already";
            }
            return nullptr;
        }
    }
    // Comes last, so a lobby that failed to install is not told of zone events.
    server.addListener(lobby);
    return lobby;
}

void LobbyExtension::sendTo(ServerContext& server, std::int32_t userId, const std::string& command,
                            boost::shared_ptr<ISFSObject> params) {
    // A failed send is logged and nothing more: the caller goes on, and state it changed before
    // the send stays changed.
    if (!server.send(userId, command, std::move(params))) {
        server.log(command + " could not be sent to " + who(userId));
    }
}

void LobbyExtension::sendToRoom(ServerContext& server, std::int32_t roomId, const std::string& command,
                                boost::shared_ptr<ISFSObject> params) {
    if (!server.sendToRoom(roomId, command, std::move(params))) {
        server.log(command + " could not be sent to room " + std::to_string(roomId));
    }
}

// Looks the room up with find, so that asking about an unknown room gives false and leaves no
// entry behind.
bool LobbyExtension::matchRunning(std::int32_t roomId) const {
    const auto found = rooms_.find(roomId);
    return found != rooms_.end() && found->second.matchRunning;
}

// rooms

std::int32_t LobbyExtension::makeRoom(ServerContext& server, std::int32_t ownerId, bool random, std::int32_t gameMode) {
    // The empty name lets the server name the room after its id.
    const std::int32_t roomId = server.createRoom({});
    RoomState& room = rooms_[roomId];
    // Starts from a blank state, so the flags not set here hold their defaults, whatever the map
    // held under this id.
    room = RoomState{};
    room.ownerId = ownerId;
    room.random = random;
    room.gameMode = gameMode;
    return roomId;
}

LobbyExtension::RoomState& LobbyExtension::stateOf(std::int32_t roomId) {
    // A room the lobby did not make (a test control's) gets its state on first use.
    return rooms_[roomId];
}

void LobbyExtension::updateAdmission(ServerContext& server, std::int32_t roomId) {
    // Rebuilds the whole admitted list from the owner and the pending invitations, so it must run
    // after each change to either. With owner 7 and invitations out to 9 and 12 the list is 7, 9,
    // 12; once 9 has answered it is 7, 12. Rooms not made for invitation stay open to anyone.
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end() || !found->second.forInvitation) {
        return;
    }
    std::vector<std::int32_t> admitted{found->second.ownerId};
    for (const PendingInvitation& pending : invitations_) {
        if (pending.game.roomId == roomId) {
            admitted.push_back(pending.receiverId);
        }
    }
    server.restrictRoom(roomId, admitted);
}

void LobbyExtension::createRoom(ServerContext& server, std::int32_t sender, const RecordedRequest&) {
    const std::int32_t roomId = makeRoom(server, sender, /*random=*/false, 0);
    // A guessed room id must not let a third player take the invited guest's place.
    rooms_[roomId].forInvitation = true;
    // Needs the flag set above, as it returns early without it. No invitation is pending yet, so
    // the owner alone is admitted.
    updateAdmission(server, roomId);
    auto answer = success(true);
    answer->PutInt("key_room_id", roomId);
    sendTo(server, sender, "cmd_req_create_room", answer);
}

void LobbyExtension::randomRoom(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::int32_t mode = request.params->GetInt("key_game_mode");
    // Stands for no room found, the same value the server's views use for being in no room.
    std::int32_t roomId = 0;
    for (const RoomView& view : server.rooms()) {  // by id: the oldest waiting room first
        const auto state = rooms_.find(view.id);
        // The test for a known room comes first, because the others read its state. If room 3 is
        // full, room 5 has mode 2 and room 8 has mode 1 and one player, a request for mode 1 gets
        // room 8.
        if (state == rooms_.end() || !state->second.random || state->second.gameMode != mode ||
            state->second.matchRunning || static_cast<std::int32_t>(view.userIds.size()) >= view.capacity ||
            std::count(view.userIds.begin(), view.userIds.end(), sender) != 0) {
            continue;
        }
        roomId = view.id;
        break;
    }
    if (roomId == 0) {
        // The sender is told the id but not put into the room; it has to join by itself. Until
        // someone does, the next player asking for this mode is given the same room.
        roomId = makeRoom(server, sender, /*random=*/true, mode);
    }
    auto answer = success(true);
    answer->PutInt("key_room_id", roomId);
    sendTo(server, sender, "cmd_req_room_id", answer);
}

// invitations

void LobbyExtension::invite(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    // Tells the sender alone, with a code for the reason. Each check below returns right after it,
    // so a refused invitation changes no state.
    const auto refuse = [&](std::int32_t code, const std::string& why) {
        server.log(who(sender) + ": invitation refused (" + std::to_string(code) + "): " + why);
        auto answer = success(false);
        answer->PutInt("k_e_c", code);
        sendTo(server, sender, "cmd_ivt", answer);
    };
    const std::optional<UserView> me = server.user(sender);
    const std::optional<GameRecord> game = LobbyRecords::readGame(*request.params, "k_g_info");
    const std::optional<PlayerRecord> named = LobbyRecords::readPlayer(*request.params, "ivt_receipt");
    // Has to precede the checks below, which read all three values without testing them again.
    if (!me || !game || !named) {
        refuse(kMalformedInvitation, "a record is missing or malformed");
        return;
    }
    if (named->uid == me->uid) {
        refuse(kMalformedInvitation, "it invites its sender");
        return;
    }
    // The test for 0 is needed by itself: a sender in no room whose game record also names room 0
    // would pass the comparison.
    if (me->roomId == 0 || me->roomId != game->roomId) {
        refuse(kSenderNotInRoom, "its sender is not in room " + std::to_string(game->roomId));
        return;
    }
    // Found by uid alone. The name in the request is not used; the records passed on carry the one
    // the server holds.
    const std::optional<UserView> receiver = server.userByUid(named->uid);
    if (!receiver) {
        refuse(kReceiverNotLoggedIn, "its receiver is not logged in");
        return;
    }
    if (receiver->state == kStateInMatch) {
        refuse(kReceiverInMatch, "its receiver is in a match");
        return;
    }
    // The sender is who the connection is, whatever "ivt_sender" says.
    PendingInvitation invitation{*game, sender, receiver->id, PlayerRecord{me->uid, me->name},
                                 PlayerRecord{receiver->uid, receiver->name}};
    // A repeated invitation replaces the earlier one. With both kept, one answer would take the
    // first and leave the second pending, and its receiver still admitted.
    invitations_.erase(std::remove_if(invitations_.begin(), invitations_.end(),
                                      [&](const PendingInvitation& pending) {
                                          return pending.inviterId == sender && pending.receiverId == receiver->id &&
                                                 pending.game.roomId == game->roomId;
                                      }),
                       invitations_.end());
    invitations_.push_back(invitation);
    // The receiver is admitted before the message goes out, so it can join as soon as it learns
    // the room id.
    updateAdmission(server, game->roomId);
    auto message = success(true);
    message->PutSFSObject("k_g_info", LobbyRecords::gameObject(invitation.game));
    message->PutSFSObject("ivt_sender", LobbyRecords::playerObject(invitation.inviter));
    message->PutSFSObject("ivt_receipt", LobbyRecords::playerObject(invitation.receiver));
    // The receiver only: the sender's client would take a success as an invitation to itself.
    sendTo(server, receiver->id, "cmd_ivt", message);
}

// Finds the pending invitation that a receiver's answer refers to and removes it, so each can be
// answered once. The receiver is matched by its connection's id, not by anything in the request.
// The caller must run updateAdmission afterwards, because the list the server holds still names
// the receiver.
std::optional<PendingInvitation> LobbyExtension::takeInvitation(std::int32_t receiverId, const RecordedRequest& request) {
    const std::optional<GameRecord> game = LobbyRecords::readGame(*request.params, "k_g_info");
    const std::optional<PlayerRecord> inviter = LobbyRecords::readPlayer(*request.params, "ivt_sender");
    if (!game || !inviter) {
        return std::nullopt;
    }
    const auto found = std::find_if(invitations_.begin(), invitations_.end(), [&](const PendingInvitation& pending) {
        return pending.receiverId == receiverId && pending.game.roomId == game->roomId &&
               pending.inviter.uid == inviter->uid;
    });
    if (found == invitations_.end()) {
        return std::nullopt;
    }
    // Copied out first, since the erase invalidates the iterator.
    PendingInvitation taken = *found;
    invitations_.erase(found);
    return taken;
}

void LobbyExtension::answerInviter(ServerContext& server, const PendingInvitation& invitation,
                                   const std::string& command) {
    // The records come from the stored invitation, not from the receiver's answer, so the inviter
    // gets back the game and names it was invited with.
    auto message = success(true);
    message->PutSFSObject("k_g_info", LobbyRecords::gameObject(invitation.game));
    message->PutSFSObject("ivt_sender", LobbyRecords::playerObject(invitation.inviter));
    message->PutSFSObject("ivt_receipt", LobbyRecords::playerObject(invitation.receiver));
    sendTo(server, invitation.inviterId, command, message);
}

void LobbyExtension::acceptInvitation(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::optional<PendingInvitation> invitation = takeInvitation(sender, request);
    if (!invitation) {
        server.log(who(sender) + ": cmd_accept_ivt without a pending invitation dropped");
        return;
    }
    // With the invitation taken, the receiver drops off the admitted list. This does not put it
    // out: a new list leaves those already in the room where they are.
    updateAdmission(server, invitation->game.roomId);
    // The guest joins, then accepts: when its join failed, the host must not open a
    // pre-match room the guest never reached.
    const std::optional<UserView> me = server.user(sender);
    if (!me || me->roomId != invitation->game.roomId) {
        server.log(who(sender) + ": accepted an invitation to room " + std::to_string(invitation->game.roomId) +
                   " it is not in: told as a refusal");
        answerInviter(server, *invitation, "cmd_refuse_ivt");
        return;
    }
    answerInviter(server, *invitation, "cmd_accept_ivt");
}

void LobbyExtension::refuseInvitation(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::optional<PendingInvitation> invitation = takeInvitation(sender, request);
    if (!invitation) {
        server.log(who(sender) + ": cmd_refuse_ivt without a pending invitation dropped");
        return;
    }
    // The refusing player loses its admission, unless another invitation to this room is still
    // pending for it.
    updateAdmission(server, invitation->game.roomId);
    answerInviter(server, *invitation, "cmd_refuse_ivt");
}

// players

void LobbyExtension::listPlayers(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    // Without a text under this key all other players are listed. An empty text does the same,
    // since find returns 0 for it on any name.
    const bool byName = request.params->GetType("key_user_name") == SFSDataType::UtfString;
    const std::string wanted = lowered(request.params->GetUtfString("key_user_name"));
    std::vector<UserView> users = server.users();
    // The server lists users by id; the order matters below, where it decides who is kept when the
    // list is cut.
    std::sort(users.begin(), users.end(),
              [](const UserView& a, const UserView& b) { return a.loginSerial < b.loginSerial; });
    auto list = Sfs2X::SFSArray::NewInstance();
    // The first players by log-in order that fit in one frame: past it nobody would be answered.
    std::size_t bytes = kListEnvelopeBytes;
    // Counts the players left out, and also marks the list as closed once it is no longer zero.
    std::size_t left = 0;
    for (const UserView& user : users) {
        if (user.id == sender || (byName && lowered(user.name).find(wanted) == std::string::npos)) {
            continue;
        }
        auto item = SFSObject::NewInstance();
        item->PutUtfString("key_user_uid", user.uid);
        item->PutUtfString("key_user_name", user.name);
        item->PutInt("key_user_state", user.state);
        std::vector<std::uint8_t> encoded;
        std::string reason;
        // One byte more for the element's type tag.
        if (left != 0 || !Sfs2X::Protocol::ObjectCodec::Encode(*item, encoded, reason) ||
            bytes + encoded.size() + 1 > Sfs2X::Protocol::FrameCodec::kMaxBodyBytes) {
            // After the first player left out, the later ones are counted without being tried,
            // even if a shorter entry would fit. The list is thus an unbroken run from the
            // earliest log-in.
            ++left;
            continue;
        }
        // An entry that encodes to 60 bytes takes the total from 1024 to 1085.
        bytes += encoded.size() + 1;
        list->AddSFSObject(item);
    }
    if (left != 0) {
        server.log(who(sender) + ": the player list holds the first " + std::to_string(list->Size()) + "; " +
                   std::to_string(left) + " more do not fit in one answer");
    }
    auto answer = SFSObject::NewInstance();
    answer->PutSFSArray("k_u_i", list);
    sendTo(server, sender, "cmd_u_idle", answer);
}

void LobbyExtension::setAvailability(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::int32_t state = request.params->GetInt("k_v");
    // The type is tested along with the range, so a missing value or one of another type is not
    // taken for a state.
    if (request.params->GetType("k_v") != SFSDataType::Int || state < 0 || state > kStateInMatch) {
        server.log(who(sender) + ": cmd_u_s without a state from 0 to 2 dropped");
        return;
    }
    server.setUserState(sender, state);
}

void LobbyExtension::dailyGift(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::string action = request.params->GetUtfString("k_a");
    const std::optional<UserView> me = server.user(sender);
    if (!me || (action != "c_dg_i" && action != "c_dg_g_r")) {
        server.log(who(sender) + ": c_dg without a known action dropped");
        return;
    }
    // Rounded down to whole seconds: a clock at 100.9 counts as 100, so the fraction cannot make a
    // gift due early.
    const auto now = static_cast<std::int64_t>(std::floor(server.wallSeconds()));
    // These two values answer "c_dg_i", which only asks for the last gift and so reports success.
    // "c_dg_g_r" makes a claim and replaces both.
    bool granted = true;
    std::int64_t last = gifts_.lastOf(me->uid);
    if (action == "c_dg_g_r") {
        bool saved = true;
        const DailyGifts::Claim claim = gifts_.claim(me->uid, now, saved);
        granted = claim.granted;
        last = claim.last;
        // A grant that could not be written is still answered as granted, because it holds in
        // memory.
        if (!saved) {
            server.log(who(sender) + ": the daily gift could not be written to the state file");
        }
    }
    auto answer = SFSObject::NewInstance();
    answer->PutUtfString("k_a", action);
    answer->PutBool("key_is_success", granted);
    // The server's time goes out beside the last gift, so the client can compare two times from
    // one clock.
    answer->PutInt("k_s_t", wireSeconds(now));
    answer->PutInt("k_lt", wireSeconds(last));
    server.log(who(sender) + ": " + action + " answered, " + (granted ? "granted" : "refused") + ", last gift " +
               std::to_string(last));
    sendTo(server, sender, "c_dg", answer);
}

// pre-match room and match

std::int32_t LobbyExtension::partnerOf(ServerContext& server, std::int32_t userId) {
    // Gives 0 when the user is unknown, in no room or alone there; server user ids start at 1, so
    // 0 cannot be a partner.
    const std::optional<UserView> user = server.user(userId);
    if (!user || user->roomId == 0) {
        return 0;
    }
    const std::optional<RoomView> room = server.room(user->roomId);
    if (!room) {
        return 0;
    }
    // Rooms hold two, so the first member other than the user is the partner.
    for (const std::int32_t member : room->userIds) {
        if (member != userId) {
            return member;
        }
    }
    return 0;
}

std::optional<PlayerRecord> LobbyExtension::playerOf(ServerContext& server, std::int32_t userId) {
    const std::optional<UserView> user = server.user(userId);
    if (!user) {
        return std::nullopt;
    }
    return PlayerRecord{user->uid, user->name};
}

void LobbyExtension::updateReadyState(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::optional<UserView> me = server.user(sender);
    if (!me || me->roomId == 0 || request.params->GetType("k_m_s") != SFSDataType::Int) {
        server.log(who(sender) + ": cmd_matching_update outside a room or without a state dropped");
        return;
    }
    // Only the sender's own state, whoever "k_u_i" names.
    const std::int32_t state = request.params->GetInt("k_m_s");
    // Stored even when the sender is alone: a partner who joins later can still ask for it through
    // getReadyState, and startGame reads it.
    stateOf(me->roomId).readyStates[sender] = state;
    const std::int32_t partner = partnerOf(server, sender);
    if (partner == 0) {
        return;
    }
    // Has the same fields and command as getReadyState's answer, so the partner receives a pushed
    // state in the form of one it asked for.
    auto message = SFSObject::NewInstance();
    message->PutSFSObject("k_u_i", LobbyRecords::playerObject(PlayerRecord{me->uid, me->name}));
    message->PutInt("k_m_s", state);
    sendTo(server, partner, "cmd_matching_get", message);
}

void LobbyExtension::getReadyState(ServerContext& server, std::int32_t sender, const RecordedRequest&) {
    auto answer = SFSObject::NewInstance();
    const std::int32_t partner = partnerOf(server, sender);
    const std::optional<PlayerRecord> player = partner != 0 ? playerOf(server, partner) : std::nullopt;
    // With no partner the answer still goes out, with a null player and state 0.
    if (!player) {
        answer->PutNull("k_u_i");
        answer->PutInt("k_m_s", 0);
    } else {
        // The user and its room exist here, because partnerOf found a partner through them a
        // moment ago.
        const RoomState& room = stateOf(server.user(sender)->roomId);
        const auto state = room.readyStates.find(partner);
        answer->PutSFSObject("k_u_i", LobbyRecords::playerObject(*player));
        // A partner that has not reported a state since it joined or since the last match counts
        // as 0.
        answer->PutInt("k_m_s", state == room.readyStates.end() ? 0 : state->second);
    }
    sendTo(server, sender, "cmd_matching_get", answer);
}

void LobbyExtension::startGame(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const auto refuse = [&](const std::string& why) {
        server.log(who(sender) + ": start refused: " + why);
        // Refusals use cmd_start_game, the command that announces a start, and not the
        // cmd_game_start of the request.
        sendTo(server, sender, "cmd_start_game", success(false));
    };
    const std::optional<UserView> me = server.user(sender);
    const std::optional<RoomView> view = me && me->roomId != 0 ? server.room(me->roomId) : std::nullopt;
    if (!view) {
        refuse("it is in no room");
        return;
    }
    RoomState& room = stateOf(view->id);
    // Has to come before the readiness test. The first start clears the ready states, so the other
    // player's request would otherwise be refused for a partner that is not ready.
    if (room.matchRunning) {
        // Both PvP clients ask once they see the other ready: the match has one start.
        server.log(who(sender) + ": start of room " + std::to_string(view->id) + ", whose match runs, ignored");
        return;
    }
    std::optional<GameRecord> game = LobbyRecords::readGame(*request.params, "k_g_info");
    if (!game) {
        refuse("no game settings");
        return;
    }
    if (view->userIds.size() != 2) {
        refuse("the room holds no partner");
        return;
    }
    // Relies on the size test above, as it reads both places.
    const std::int32_t partner = view->userIds[0] == sender ? view->userIds[1] : view->userIds[0];
    const auto partnerState = room.readyStates.find(partner);
    // Only the partner's state is tested; the sender's request stands for its own readiness.
    if (partnerState == room.readyStates.end() || partnerState->second != kReady) {
        refuse("the partner is not ready");
        return;
    }
    room.matchRunning = true;
    // Both players must report ready again before the next match in this room.
    room.readyStates.clear();
    room.askedStates.clear();
    for (const std::int32_t member : view->userIds) {
        // From here on invite refuses invitations to either player, until endMatch sets them back
        // to idle.
        server.setUserState(member, kStateInMatch);
    }
    // The owner may be absent, for instance when it asked for a random room and never joined. With
    // owner 7 and members 9 and 12, in that order, 9 becomes master.
    const bool ownerHere = std::count(view->userIds.begin(), view->userIds.end(), room.ownerId) != 0;
    auto master = SFSObject::NewInstance();
    master->PutInt("key_user_id", ownerHere ? room.ownerId : view->userIds.front());
    // The room id sent is the one the server knows, whatever the request's game record named.
    game->roomId = view->id;
    auto start = success(true);
    start->PutSFSObject("k_g_info", LobbyRecords::gameObject(*game));
    server.log("room " + std::to_string(view->id) + ": match started by " + who(sender));
    // Sent before the start, so both clients know the master when the match begins.
    sendToRoom(server, view->id, "cmd_set_master", master);
    sendToRoom(server, view->id, "cmd_start_game", start);
}

void LobbyExtension::passMapUpdate(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::int32_t partner = partnerOf(server, sender);
    if (partner == 0) {
        server.log(who(sender) + ": c_m_update without a partner dropped");
        return;
    }
    // The parameters go on as they came; the lobby does not look into them.
    sendTo(server, partner, "c_m_update", request.params);
}

void LobbyExtension::passGameState(ServerContext& server, std::int32_t sender, const RecordedRequest& request) {
    const std::string action = request.params->GetUtfString("k_a");
    const std::int32_t partner = partnerOf(server, sender);
    if (partner == 0 || (action != "ask_game_state" && action != "answer_game_state")) {
        server.log(who(sender) + ": cmd_game_state without a partner or a known action dropped");
        return;
    }
    // Counts, for each player, the questions its partner has not answered yet.
    std::map<std::int32_t, std::int32_t>& asked = stateOf(server.user(sender)->roomId).askedStates;
    if (action == "ask_game_state") {
        std::int32_t& count = asked[sender];
        // Stops at the largest value, since overflowing a signed integer is undefined behaviour.
        if (count < std::numeric_limits<std::int32_t>::max()) {
            ++count;
        }
        sendTo(server, partner, "cmd_game_state", request.params);
        return;
    }
    // The one who asked is the partner, so its count is the one an answer uses up. After two
    // questions two answers pass, and a third is dropped.
    const auto pending = asked.find(partner);
    if (pending == asked.end() || pending->second <= 0) {
        server.log(who(sender) + ": a state answer nobody asked for dropped");
        return;
    }
    if (--pending->second == 0) {
        asked.erase(pending);
    }
    // A copy: the request stays as it came. The flag is the server's word, never the peer's.
    const boost::shared_ptr<ISFSObject> answer = LobbyRecords::copyOf(*request.params);
    answer->PutBool("key_is_success", true);
    sendTo(server, partner, "cmd_game_state", answer);
}

// what the zone tells

void LobbyExtension::endMatch(ServerContext& server, std::int32_t roomId, RoomState& room, std::int32_t leaverId) {
    // The room's entry stays, with its owner and mode, so the players can get ready and start
    // again.
    room.matchRunning = false;
    room.readyStates.clear();
    room.askedStates.clear();
    std::vector<std::int32_t> players;
    if (const std::optional<RoomView> view = server.room(roomId)) {
        players = view->userIds;
    }
    // A player who left is no longer in the room's list, so it is added by hand. 0 means that
    // nobody left.
    if (leaverId != 0) {
        players.push_back(leaverId);
    }
    // Back to idle, so both can be invited again: no client resets it after an online match.
    for (const std::int32_t player : players) {
        const std::optional<UserView> user = server.user(player);
        // A player who has already set another state keeps it.
        if (user && user->state == kStateInMatch) {
            server.setUserState(player, kStateIdle);
        }
    }
    server.log("room " + std::to_string(roomId) + ": match ended");
}

void LobbyExtension::onUserJoinedRoom(ServerContext& server, std::int32_t userId, std::int32_t roomId) {
    RoomState& room = stateOf(roomId);
    // A player who comes back has to report ready afresh.
    room.readyStates.erase(userId);
    // Open questions belonged to the earlier pair; kept, they would let the newcomer's answer
    // through unasked.
    room.askedStates.clear();
    if (room.matchRunning) {
        sendTo(server, userId, "c_s_r", nullptr);
    }
}

void LobbyExtension::onUserLeftRoom(ServerContext& server, std::int32_t userId, std::int32_t roomId) {
    // Withdraws the invitations the leaver sent for this room. Those it received are untouched,
    // and so are its invitations to other rooms.
    invitations_.erase(std::remove_if(invitations_.begin(), invitations_.end(),
                                      [&](const PendingInvitation& pending) {
                                          return pending.inviterId == userId && pending.game.roomId == roomId;
                                      }),
                       invitations_.end());
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        return;
    }
    RoomState& room = found->second;
    // The leaver's id is passed on because the server has already taken it out of the room, and
    // its state must be reset too.
    if (room.matchRunning) {
        endMatch(server, roomId, room, userId);
    }
    room.readyStates.erase(userId);
    room.askedStates.clear();
    if (room.ownerId == userId) {
        const std::optional<RoomView> view = server.room(roomId);
        // Ownership goes to the member who has been there longest, or to 0 when the room is empty
        // or gone.
        room.ownerId = view && !view->userIds.empty() ? view->userIds.front() : 0;
    }
    // Runs after both changes above: the withdrawn invitations no longer admit anyone, and a new
    // owner takes the old one's place on the list.
    updateAdmission(server, roomId);
}

void LobbyExtension::onRoomClosed(ServerContext&, std::int32_t roomId) {
    // Drops the state and the invitations together, so no later answer can refer to a room that
    // has gone.
    rooms_.erase(roomId);
    invitations_.erase(std::remove_if(invitations_.begin(), invitations_.end(),
                                      [&](const PendingInvitation& pending) { return pending.game.roomId == roomId; }),
                       invitations_.end());
}

void LobbyExtension::onUserGone(ServerContext& server, std::int32_t userId) {
    // Splits the pending invitations three ways: those sent to the departing user are set aside
    // for a refusal, those it sent are dropped, and the rest are kept.
    std::vector<PendingInvitation> unanswered;
    std::vector<PendingInvitation> kept;
    for (PendingInvitation& pending : invitations_) {
        if (pending.receiverId == userId) {
            unanswered.push_back(std::move(pending));
        } else if (pending.inviterId != userId) {
            kept.push_back(std::move(pending));
        }
    }
    // Must come before the loop, because updateAdmission reads this list and would otherwise still
    // admit the departed receiver.
    invitations_ = std::move(kept);
    // The inviter's waiting dialog closes on a refusal; without one it would wait forever.
    for (const PendingInvitation& invitation : unanswered) {
        updateAdmission(server, invitation.game.roomId);
        answerInviter(server, invitation, "cmd_refuse_ivt");
    }
    // The user is still listed during this call, which is the last chance to get its uid from its
    // id.
    if (const std::optional<UserView> gone = server.user(userId)) {
        gifts_.forget(gone->uid);
    }
}

void LobbyExtension::onRelayed(ServerContext& server, std::int32_t, std::int32_t roomId,
                               const RecordedRequest& request) {
    if (request.command != "cmd_end_game") {
        return;
    }
    const auto found = rooms_.find(roomId);
    // When both clients report the end, the second report finds no match running and does nothing.
    if (found != rooms_.end() && found->second.matchRunning) {
        endMatch(server, roomId, found->second, 0);
    }
}

}  // namespace gameserver
