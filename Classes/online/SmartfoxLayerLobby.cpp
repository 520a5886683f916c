// The lobby object's lobby commands: rooms, invitations, the idle players, ready states, the
// game start and the player's availability; the host's invitation flow, the random-room flow,
// the answers to invitations, and the opening of the pre-match rooms.
#include <boost/make_shared.hpp>
#include <utility>

#include "engine/base/Random.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/LobbyDialogs.h"
#include "online/LobbySupport.h"
#include "online/ParameterFields.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "qv/stagekit/DialogManager.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"

namespace fortara {

namespace {

using lobby_support::logger;
using lobby_support::runSlot;
using lobby_support::windowCentre;
using qv::stagekit::Dialog;

// The crumb texts are spelled out in full, while the log lines in this code use
// __PRETTY_FUNCTION__, whose wording depends on the compiler. A changed signature therefore has to
// be copied into its crumb by hand.
constexpr const char* kRequestRandomRoomCrumb =
    "void fortara::SmartfoxLayer::requestRandomRoom(const fortara::SmartfoxLayer::GetRandomRoomCallback &)";
constexpr const char* kRequestCreateRoomCrumb =
    "void fortara::SmartfoxLayer::requestCreateRoom(const fortara::SmartfoxLayer::CreateRoomCallback &)";
constexpr const char* kRestartCompanionCrumb =
    "void fortara::SmartfoxLayer::restartCompanion(const fortara::SmartfoxLayer::StartGameCallback &)";

// The server's error code of an invitation to a player who is in a match.
constexpr std::int32_t kInvitedPlayerBusy = 100;
// The code the lobby uses for an invitation it refuses to take.
constexpr std::int32_t kBadInvitation = 0;
constexpr const char* kInvitePopupTag = "_invite_popup_";
// The PvP duel maps, one drawn for every PvP invitation.
constexpr int kFirstPvPStage = 1001;
constexpr int kLastPvPStage = 1004;
// A companion invitation starts at the first stage; the host picks another in the room.
constexpr int kCompanionStage = 1;
constexpr const char* kCannotCreateRoom = "Cannot create room";
// The name the random-room flow gives its waiting dialog.
constexpr const char* kRandomName = "random";

// Null stands for two cases, no dialog manager and no dialog on top, so callers need one null
// check before they touch the result.
Dialog* topDialog() {
    const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
    return manager ? manager->getTopDialog() : nullptr;
}

// Shows a one-button style of message on top of everything, or leaves only a log line when the
// dialog cannot be made. The caller name is there for that log line, since __PRETTY_FUNCTION__ in
// here would name this helper.
void showInfo(const char* caller, const std::string& text) {
    Dialog* dialog = LobbyDialogs::info(text);
    if (dialog == nullptr) {
        logger().warn("%s: no information dialog for \"%s\"", caller, text.c_str());
        return;
    }
    dialog->show(Dialog::TopLevel);
}

// The three records of an invitation, each refused by its own conversion when malformed.
struct InvitationRecords {
    // A pointer is null when its record could not be converted. Nothing may read the fields before
    // complete() has returned true.
    std::shared_ptr<GameInfo> game;
    std::shared_ptr<UserInfo> sender;
    std::shared_ptr<UserInfo> receiver;
    bool complete() const { return game && sender && receiver; }
};

InvitationRecords readInvitation(const Sfs2X::ISFSObject& params) {
    // The values fill the struct by position, so they must stay in the order game, sender,
    // receiver. Sender and receiver have the same type: swapping them would compile and turn every
    // invitation round.
    return {GameInfo::newFromSFSObject(params.GetSFSObject("k_g_info")),
            UserInfo::fromSFSObject(params.GetSFSObject("ivt_sender")),
            UserInfo::fromSFSObject(params.GetSFSObject("ivt_receipt"))};
}

// Builds the body shared by the refusal and the acceptance, which differ only in their command
// name. All three pointers are dereferenced here, so both callers check them first. The keys are
// the ones readInvitation reads and requestInviteFriend writes.
boost::shared_ptr<Sfs2X::ISFSObject> invitationAnswer(const std::shared_ptr<GameInfo>& game,
                                                      const std::shared_ptr<UserInfo>& sender,
                                                      const std::shared_ptr<UserInfo>& receiver) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutSFSObject("k_g_info", game->toSFSObject());
    params->PutSFSObject("ivt_receipt", receiver->toSFSObject());
    params->PutSFSObject("ivt_sender", sender->toSFSObject());
    return params;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// rooms

void SmartfoxLayer::requestRandomRoom(const GetRandomRoomCallback& callback) {
    Breadcrumb::write(kRequestRandomRoomCrumb);
    // The slot is filled before the request goes out, so the answer finds its function. There is
    // one slot for all callers: a second request replaces the first one's function, and from then
    // on answers go to the newer one.
    getRandomRoom_ = callback;
    auto params = Sfs2X::SFSObject::NewInstance();
    // Both values are fixed; the mode of the online data store plays no part in this request.
    params->PutInt("key_game_mode", 0);
    params->PutFloat("key_screen_resolution", 1.0f);
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::ExtensionRequest>("cmd_req_room_id", params));
}

void SmartfoxLayer::requestCreateRoom(const CreateRoomCallback& callback) {
    Breadcrumb::write(kRequestCreateRoomCrumb);
    // The result of send is not passed on. When there is no connector or no client, the function
    // stays in the slot and is not called from here, so a caller must not count on an answer.
    createRoom_ = callback;
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::ExtensionRequest>(
                                  "cmd_req_create_room", Sfs2X::SFSObject::NewInstance()));
}

void SmartfoxLayer::requestJoinRoom(int roomId, const JoinRoomCallback& callback) {
    // An empty function is a valid argument: it clears the slot, so a function left by an earlier
    // join is not run for this one. Both flows below join that way.
    joinRoom_ = callback;
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(roomId));
}

// ---------------------------------------------------------------------------------------------
// invitations and the lobby's requests

void SmartfoxLayer::requestInviteFriend(const std::shared_ptr<GameInfo>& game,
                                        const std::shared_ptr<UserInfo>& invited) {
    if (!game || !invited) {
        logger().warn("%s: no game or no invited player; nothing sent", __PRETTY_FUNCTION__);
        return;
    }
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutSFSObject("k_g_info", game->toSFSObject());
    // The sender is the local user's record from the store, not a parameter, so an invitation
    // cannot be sent in another player's name from here.
    params->PutSFSObject("ivt_sender", DataManager::getInstance().getMyInfo()->toSFSObject());
    params->PutSFSObject("ivt_receipt", invited->toSFSObject());
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::ExtensionRequest>("cmd_ivt", params));
    // From here handleInviteGuestResponse accepts an answer. The room and receiver are copied as
    // values because the game may be the store's shared object: if its room id changed later, a
    // kept pointer would compare the answer with the new room.
    invitation_.sent = true;
    invitation_.roomId = game->roomId;
    invitation_.receiverId = invited->id;
}

void SmartfoxLayer::requestRefuseInvite(const std::shared_ptr<GameInfo>& game, const std::shared_ptr<UserInfo>& sender,
                                        const std::shared_ptr<UserInfo>& receiver) {
    // invitationAnswer dereferences all three records, so one missing record stops the request
    // before anything is built.
    if (!game || !sender || !receiver) {
        logger().warn("%s: an invitation without its three records; nothing sent", __PRETTY_FUNCTION__);
        return;
    }
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::ExtensionRequest>(
                                  "cmd_refuse_ivt", invitationAnswer(game, sender, receiver)));
}

void SmartfoxLayer::requestAcceptInvite(const std::shared_ptr<GameInfo>& game, const std::shared_ptr<UserInfo>& sender,
                                        const std::shared_ptr<UserInfo>& receiver) {
    if (!game || !sender || !receiver) {
        logger().warn("%s: an invitation without its three records; nothing sent", __PRETTY_FUNCTION__);
        return;
    }
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::ExtensionRequest>(
                                  "cmd_accept_ivt", invitationAnswer(game, sender, receiver)));
}

void SmartfoxLayer::requestGetUser(const UserIdleCallback& callback, bool byName, const std::string& name) {
    // The list of players is not returned; it reaches this function later, when the server's
    // answer comes in.
    userIdle_ = callback;
    auto params = Sfs2X::SFSObject::NewInstance();
    if (byName) {
        params->PutUtfString("key_user_name", name);
    } else {
        // Null asks for every idle player; an empty text would be a search.
        params->PutNull("key_user_name");
    }
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::ExtensionRequest>("cmd_u_idle", params));
}

void SmartfoxLayer::requestMatchingStateUpdate(const std::shared_ptr<UserInfo>& user, MatchingState state) {
    if (!user) {
        logger().warn("%s: no user; nothing sent", __PRETTY_FUNCTION__);
        return;
    }
    // The ready state travels with the whole user record, under the same two keys that
    // handleMatchingStateGet reads when the partner's state arrives.
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutSFSObject("k_u_i", user->toSFSObject());
    params->PutInt("k_m_s", static_cast<std::int32_t>(state));
    sendExntesionRequest("cmd_matching_update", params);
}

void SmartfoxLayer::requestGameStart() {
    auto params = Sfs2X::SFSObject::NewInstance();
    // The whole game record of the store is sent, so room, level and difficulty must be settled
    // there before this call.
    params->PutSFSObject("k_g_info", DataManager::getInstance().getGameInfo()->toSFSObject());
    sendExntesionRequest("cmd_game_start", params);
}

void SmartfoxLayer::requestUpdateUserState(UserState state) {
    // Stored before sending, so local decisions follow the new state even when nothing can be
    // sent. handleInviteFromHost reads it to decide whether an invitation is refused without
    // asking the player.
    DataManager::getInstance().setUserState(state);
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutInt("k_v", static_cast<std::int32_t>(state));
    send(__PRETTY_FUNCTION__, boost::make_shared<Sfs2X::Requests::ExtensionRequest>("cmd_u_s", params));
}

// ---------------------------------------------------------------------------------------------
// the host's invitation flow

void SmartfoxLayer::showInviteFriendDialog() {
    // Installed before the dialog opens, so it is in place by the time a player can be picked and
    // an answer can arrive. Capturing this is sound because the lobby lives as long as the
    // process.
    inviteResponseCallback_ = [this](bool accepted, std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                     std::shared_ptr<UserInfo> receiver) {
        onInviteAnswered(accepted, std::move(game), std::move(sender), std::move(receiver));
    };
    Dialog* dialog = LobbyDialogs::inviteFriend([this](std::shared_ptr<UserInfo> picked) { inviteFriend(picked); });
    if (dialog == nullptr) {
        logger().warn("%s: no invite-friend dialog; no invitation", __PRETTY_FUNCTION__);
        return;
    }
    dialog->setTag(kInviteFriendTag);
    dialog->show(Dialog::TopLevel);
}

void SmartfoxLayer::inviteFriend(const std::shared_ptr<UserInfo>& picked) {
    if (!picked) {
        logger().warn("%s: no player picked; nothing sent", __PRETTY_FUNCTION__);
        return;
    }
    // The waiting dialog comes first because it holds the only cancel of this flow. If it cannot
    // be made, the invitation state is untouched and no room is asked for.
    Dialog* waiting = LobbyDialogs::waiting(picked->name, [this](Dialog* dialog) { cancelInviteWaiting(dialog); });
    if (waiting == nullptr) {
        logger().warn("%s: no waiting dialog; no invitation sent", __PRETTY_FUNCTION__);
        return;
    }
    waiting->setTag(kWaitingTag);
    waiting->show(Dialog::TopLevel);
    // A new flow replaces the last one: only its create-room answer is taken.
    Invitation next;
    // The number grows with each invite and each cancel instead of going back to 0. After a reset,
    // flow 1 cancelled and followed by a new invite would be flow 1 again, and the old create-room
    // answer would be taken for the new one.
    next.flow = invitation_.flow + 1;
    next.awaitingRoom = true;
    // A copy of the record, so changes made to the picked player's object while the room is being
    // created do not alter who is invited.
    next.picked = std::make_shared<UserInfo>(*picked);
    invitation_ = std::move(next);
    const unsigned flow = invitation_.flow;
    // The flow number is captured by value and invitation_ is already replaced, so the answer can
    // be checked against the state at that later time. Example: sent as flow 4, cancelled to flow
    // 5, the answer arrives with 4 and is dropped.
    requestCreateRoom([this, flow](bool success, int roomId) { onCreateRoomForInvite(flow, success, roomId); });
}

void SmartfoxLayer::cancelInviteWaiting(Dialog* waiting) {
    if (waiting != nullptr) {
        waiting->hide();
    }
    // Ends the invitation: a create-room answer still to come joins nothing, and a late
    // answer of the invited player reaches no handler.
    Invitation ended;
    // The fresh record also has awaitingRoom and sent false, which are the two marks the late
    // answers are checked against.
    ended.flow = invitation_.flow + 1;
    invitation_ = std::move(ended);
    // Does nothing when no room has been joined yet, as when the player cancels before the
    // create-room answer.
    requestLeaveRoom();
}

void SmartfoxLayer::onCreateRoomForInvite(unsigned flow, bool success, int roomId) {
    // Two checks: the number rejects answers of an older flow, and awaitingRoom rejects a second
    // answer for the same flow, since the first one clears it below.
    if (flow != invitation_.flow || !invitation_.awaitingRoom) {
        // The server drops a room nobody joins.
        logger().info("%s: the invitation was cancelled or replaced; room %d is not joined", __PRETTY_FUNCTION__,
                      roomId);
        return;
    }
    invitation_.awaitingRoom = false;
    if (!success) {
        showInfo(__PRETTY_FUNCTION__, kCannotCreateRoom);
        return;
    }
    // The join goes out before the invitation, so the host asks to enter the room before the other
    // player hears of it. Its result is not awaited, and the empty function clears the join slot.
    requestJoinRoom(roomId, JoinRoomCallback());
    const auto game = DataManager::getInstance().getGameInfo();
    // These writes go to the game object the store hands out, and the invitation is then built
    // from the same object, so the id must be set before requestInviteFriend. The mode is only
    // read here: it has to be chosen before the flow starts.
    game->roomId = roomId;
    game->difficulty = Difficulty::Easy;
    // In PvP mode the level is drawn between 1001 and 1004; in any other mode it is 1.
    game->level = game->mode == GameMode::PvP ? engine::random_int(kFirstPvPStage, kLastPvPStage) : kCompanionStage;
    requestInviteFriend(game, invitation_.picked);
}

void SmartfoxLayer::onInviteAnswered(bool accepted, std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                     std::shared_ptr<UserInfo> receiver) {
    if (!accepted) {
        // The room is left only when the waiting dialog was on top and could be hidden. With
        // another dialog on top, both the dialog and the room stay as they are.
        if (hideTopDialogWithTag(kWaitingTag)) {
            requestLeaveRoom();
        }
        return;
    }
    // closeAllDialog only queues the work, so the records are captured by value to outlive this
    // call. The local user sent the invitation, hence isHost is true and showStageStartDialog
    // takes the receiver as the partner.
    closeAllDialog([this, game, sender, receiver] { showStageStartDialog(true, sender, receiver, game, true); });
}

void SmartfoxLayer::playRandom() {
    // Unlike cancelInviteWaiting, this cancel leaves the invitation record alone, because the
    // random-room flow never fills it.
    Dialog* waiting = LobbyDialogs::waiting(kRandomName, [this](Dialog* dialog) {
        if (dialog != nullptr) {
            dialog->hide();
        }
        requestLeaveRoom();
    });
    if (waiting == nullptr) {
        logger().warn("%s: no waiting dialog; no room asked for", __PRETTY_FUNCTION__);
        return;
    }
    // The same tag as the invitation's waiting dialog, so closeAllDialog hides this one too.
    waiting->setTag(kWaitingTag);
    waiting->show(Dialog::TopLevel);
    requestRandomRoom([this](bool success, int roomId) {
        if (success) {
            requestJoinRoom(roomId, JoinRoomCallback());
        } else {
            showInfo("SmartfoxLayer::playRandom answer", kCannotCreateRoom);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// the pre-match rooms

void SmartfoxLayer::showStageStartDialog(bool, const std::shared_ptr<UserInfo>& host,
                                         const std::shared_ptr<UserInfo>& guest,
                                         const std::shared_ptr<GameInfo>& game, bool isHost) {
    DataManager& store = DataManager::getInstance();
    store.master = isHost;
    // The partner is whoever the local user is not: the guest when we host, the host when we were
    // invited. It is stored before the room opens, so the room finds the right partner in the
    // store.
    store.getFriendInfo()->clone(isHost ? guest : host);
    // The store's mode decides, not the given game's.
    presentPreMatchRoom(store.getGameInfo()->mode, game);
}

void SmartfoxLayer::showStageStartCompanionDialog(bool, const std::shared_ptr<UserInfo>&,
                                                  const std::shared_ptr<UserInfo>&,
                                                  const std::shared_ptr<GameInfo>& game) {
    // Only the game is used. The master flag and the partner stay as the store has them, so a
    // caller that needs them changed goes through showStageStartDialog.
    presentPreMatchRoom(GameMode::Companion, game);
}

void SmartfoxLayer::showPvsPDialog(bool, const std::shared_ptr<UserInfo>&, const std::shared_ptr<UserInfo>&,
                                   const std::shared_ptr<GameInfo>& game) {
    presentPreMatchRoom(GameMode::PvP, game);
}

void SmartfoxLayer::presentPreMatchRoom(GameMode mode, const std::shared_ptr<GameInfo>& game) {
    // Guards the dialog factory from modes without a room; such a mode is an expected case and is
    // logged as information, not as a warning.
    if (!isOnlineMode(mode)) {
        logger().info("%s: mode %d has no pre-match room", __PRETTY_FUNCTION__, static_cast<int>(mode));
        return;
    }
    // The start-game function is handed over from the slot at this moment, so it must be set
    // before the room is opened, as restartCompanion does.
    Dialog* room = LobbyDialogs::preMatchRoom(mode, game, startGame_);
    if (room == nullptr) {
        logger().warn("%s: no pre-match room for mode %d", __PRETTY_FUNCTION__, static_cast<int>(mode));
        return;
    }
    room->setTag(kPreMatchRoomTag);
    room->show(Dialog::TopLevel);
}

void SmartfoxLayer::restartCompanion(const StartGameCallback& callback) {
    Breadcrumb::write(kRestartCompanionCrumb);
    // Stored before the connection check, so the function stays in the slot even when no room is
    // opened.
    startGame_ = callback;
    const ServerConnector* connector = ServerConnector::GetInstance();
    // Both flags are needed: a connection alone is not enough before the zone log-in has
    // succeeded.
    if (connector == nullptr || !connector->connected || !connector->loggedIn) {
        logger().info("%s: not connected and logged in; no room opened", __PRETTY_FUNCTION__);
        return;
    }
    DataManager& store = DataManager::getInstance();
    // The arguments are ordered so that showStageStartDialog picks the friend's record in both
    // cases. As master the friend is the guest and isHost true selects the guest; otherwise the
    // friend is the host and isHost false selects the host. The mode comes from the store, so a
    // PvP room is reopened as well.
    if (store.master) {
        showStageStartDialog(true, store.getMyInfo(), store.getFriendInfo(), store.getGameInfo(), true);
    } else {
        showStageStartDialog(true, store.getFriendInfo(), store.getMyInfo(), store.getGameInfo(), false);
    }
}

// ---------------------------------------------------------------------------------------------
// answer handlers

void SmartfoxLayer::handleInviteFromHost(const Params& params) {
    if (!params) {
        return;
    }
    // One command carries two messages: a failure reports on the invitation we sent, a success
    // brings an invitation from someone else. That is why only the failure branch touches
    // invitation_.
    if (!params->GetBool("key_is_success")) {
        // Only the inviter hears of a refused invitation: ours is over.
        invitation_.sent = false;
        inviteError(params->GetInt("k_e_c"));
        return;
    }
    const InvitationRecords invitation = readInvitation(*params);
    if (!invitation.complete()) {
        logger().warn("%s: an invitation without its three records", __PRETTY_FUNCTION__);
        inviteError(kBadInvitation);
        return;
    }
    const std::string& myId = DataManager::getInstance().getMyInfo()->id;
    // Ids are compared as the receiver must be us and the sender must not. With our id "7",
    // receiver "7" and sender "9" pass; receiver "8", or sender "7", ends in the error toast.
    if (myId != invitation.receiver->id || myId == invitation.sender->id) {
        logger().warn("%s: an invitation not to the local user, or from the local user", __PRETTY_FUNCTION__);
        inviteError(kBadInvitation);
        return;
    }
    // In this state the refusal is sent at once and the player sees no dialog.
    if (DataManager::getInstance().getUserState() == UserState::Online) {
        requestRefuseInvite(invitation.game, invitation.sender, invitation.receiver);
        return;
    }
    showIncomingInvite(invitation.game, invitation.sender, invitation.receiver);
}

void SmartfoxLayer::showIncomingInvite(const std::shared_ptr<GameInfo>& game, const std::shared_ptr<UserInfo>& sender,
                                       const std::shared_ptr<UserInfo>& receiver) {
    Dialog* top = topDialog();
    // While the last invitation is still on top, a new one is refused instead of being stacked
    // over it. The null check matters: before the first invitation both pointers can be null, and
    // without it that invitation would be refused.
    if (top != nullptr && top == incomingInvite_.get()) {
        requestRefuseInvite(game, sender, receiver);
        return;
    }
    // The dialog is made before the room below is hidden, so a failure here costs the player
    // nothing that is open.
    Dialog* dialog = LobbyDialogs::incomingInvite(game, sender, receiver);
    if (dialog == nullptr) {
        // Refused for the player, so the inviter is not left waiting; the dialogs stay.
        logger().warn("%s: no incoming-invitation dialog; the invitation is refused", __PRETTY_FUNCTION__);
        requestRefuseInvite(game, sender, receiver);
        return;
    }
    // top was read before the new dialog is shown, so it is still the player's former top dialog.
    // Only a pre-match room is closed; any other dialog stays underneath.
    if (top != nullptr && top->getTag() == kPreMatchRoomTag) {
        // The room goes with its server room, so the old partner is not left waiting in it.
        top->hide();
        requestLeaveRoom();
    }
    dialog->show(Dialog::TopLevel);
    // Remembered only once it is shown, so the comparison above is made against a dialog the
    // player really got.
    incomingInvite_ = dialog;
}

void SmartfoxLayer::inviteError(std::int32_t code) {
    // Code 100 gives the text for a busy player; every other code, including the lobby's own 0,
    // gives the general server error.
    PopupManager::getInstance().addPopupText(
        kInvitePopupTag, code == kInvitedPlayerBusy ? "popup_player_is_busy_key" : "server_response_error_key",
        windowCentre());
    // A failure while the player is waiting ends the whole flow: the next flow number makes a
    // pending create-room answer stale, as in cancelInviteWaiting. Without the waiting dialog on
    // top, only the toast appears.
    if (hideTopDialogWithTag(kWaitingTag)) {
        Invitation ended;
        ended.flow = invitation_.flow + 1;
        invitation_ = std::move(ended);
        requestLeaveRoom();
    }
}

void SmartfoxLayer::handleInviteGuestResponse(bool accepted, const Params& params) {
    // An unsuccessful answer is dropped without a log line, and the invitation stays in flight.
    if (!params || !params->GetBool("key_is_success")) {
        return;
    }
    const InvitationRecords answer = readInvitation(*params);
    if (!answer.complete()) {
        logger().warn("%s: an answer without its three records is ignored", __PRETTY_FUNCTION__);
        return;
    }
    if (!invitation_.sent) {
        logger().info("%s: an answer with no invitation in flight is ignored", __PRETTY_FUNCTION__);
        return;
    }
    // Both must match, because either alone can repeat. An answer from player "9" for room 12 is
    // ignored when the invitation in flight is for room 15, even if "9" was invited to that one
    // too.
    if (answer.game->roomId != invitation_.roomId || answer.receiver->id != invitation_.receiverId) {
        logger().info("%s: an answer for room %d is not the invitation in flight (room %d); ignored",
                      __PRETTY_FUNCTION__, static_cast<int>(answer.game->roomId),
                      static_cast<int>(invitation_.roomId));
        return;
    }
    // Cleared before the handler runs: a repeated answer then finds nothing in flight, and an
    // invitation started by the handler is not wiped afterwards.
    invitation_.sent = false;
    runSlot(inviteResponseCallback_, accepted, answer.game, answer.sender, answer.receiver);
}

void SmartfoxLayer::handleMatchingStateGet(const Params& params) {
    // With no function installed there is nobody to tell, so the message is not even read.
    if (!matchingState_ || !params) {
        return;
    }
    const auto type = params->GetType("k_u_i");
    if (type == Sfs2X::SFSDataType::Null) {
        // Null means there is no partner. The function receives an empty pointer with Preparing,
        // so it must check the user before reading it.
        runSlot(matchingState_, std::shared_ptr<UserInfo>(), MatchingState::Preparing);
        return;
    }
    if (type != Sfs2X::SFSDataType::Object) {
        // Read as "no partner" it would end the room as if the partner had gone.
        logger().warn("%s: \"k_u_i\" is neither Null nor a record; ignored", __PRETTY_FUNCTION__);
        return;
    }
    const auto user = UserInfo::fromSFSObject(params->GetSFSObject("k_u_i"));
    std::int32_t state = 0;
    // The state is read only when the user record converted; either failure drops the message, so
    // the installed function never gets a record with a made-up state.
    if (!user || !online_fields::readInt(*params, "k_m_s", state, __PRETTY_FUNCTION__)) {
        logger().warn("%s: a malformed matching state is ignored", __PRETTY_FUNCTION__);
        return;
    }
    runSlot(matchingState_, user, static_cast<MatchingState>(state));
}

// ---------------------------------------------------------------------------------------------
// dialogs

bool SmartfoxLayer::hideTopDialogWithTag(int tag) {
    Dialog* top = topDialog();
    // Only the top dialog is looked at. One with the right tag that lies under another is left
    // alone and the result is false, which callers use to skip leaving the room.
    if (top == nullptr || top->getTag() != tag) {
        return false;
    }
    top->hide();
    return true;
}

}  // namespace fortara
