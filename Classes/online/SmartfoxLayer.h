// The game's one object for talking to the game server above the connection: it registers the
// lobby's event handlers through the connector, logs the player in to the game zone, turns
// every server event into a call of one of its fifteen callback slots, and sends the lobby's
// and the daily gift's requests. Screens install functions in the slots and call the requests;
// they never talk to the client API themselves.
//
// A layer node that draws nothing, made once and kept for the life of the process; the menu
// scene and the online battle screen each take it into their own tree. Engine thread only.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "constants/BonusType.h"
#include "constants/UserState.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "online/GameInfo.h"
#include "online/LoginType.h"
#include "online/MatchingState.h"
#include "online/UserInfo.h"
#include "qv/stagekit/Dialog.h"
#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/entities/User.h"
#include "sfs2x/requests/IRequest.h"

namespace Sfs2X {
class SmartFox;
}


namespace fortara {

class Bonus;
class Bullet;
class ClassicGid;
class Enemy;
class Player;

class SmartfoxLayer : public engine::Layer {
public:
    using Event = boost::shared_ptr<Sfs2X::Core::BaseEvent>;
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;

    // the slots' function types, in slot order
    using StartGameCallback = std::function<void()>;
    using StartGameSmartfoxCallback = std::function<void(Params)>;
    using JoinRoomCallback = std::function<void(bool joined)>;
    using LeaveRoomCallback = std::function<void(boost::shared_ptr<Sfs2X::Entities::User> leaver)>;
    using GetRandomRoomCallback = std::function<void(bool success, int roomId)>;
    using CreateRoomCallback = std::function<void(bool success, int roomId)>;
    using ExtensionResponseCallback = std::function<void(Event)>;
    using LeaveRoomThenReplayCallback = std::function<void(int leaverId)>;
    using LoginZoneCallback = std::function<void(bool loggedIn)>;
    using UserIdleCallback = std::function<void(Event)>;
    using MapUpdateCallback = std::function<void(Params)>;
    using MatchingStateCallback = std::function<void(std::shared_ptr<UserInfo>, MatchingState)>;
    using UpdateMasterCallback = std::function<void(Params)>;
    using DailyGiftCallback = std::function<void(Params)>;
    using DailyGiftGetRewardCallback = std::function<void(bool success)>;
    // The answer to an invitation: accepted, the game, the sender and the receiver.
    using InviteResponseCallback = std::function<void(bool accepted, std::shared_ptr<GameInfo>,
                                                      std::shared_ptr<UserInfo>, std::shared_ptr<UserInfo>)>;

    // The zone every player logs in to, and the fixed user name the log-in carries.
    static constexpr const char* kZoneName = "Tank";
    static constexpr const char* kLoginUserName = "name";
    // A log-in the server has not answered after this long is given up, so the next
    // requestLoginZone sends a new one (the server answers within a round trip).
    static constexpr std::uint64_t kLoginAnswerTimeoutMs = 10000;
    // Engine node tags of the lobby's dialogs, which closeAllDialog hides.
    static constexpr int kPreMatchRoomTag = 123456;
    static constexpr int kInviteFriendTag = 123457;
    static constexpr int kWaitingTag = 123458;

    // The one lobby, made on first use and held for the life of the process; null when it
    // cannot be made.
    static SmartfoxLayer* getInstance();

    bool init() override;

    // the slots: each getter returns the stored function, each setter replaces it with a copy
    // (an empty function clears it) and does nothing else

    virtual const StartGameCallback& getStartGameCallback() const { return startGame_; }
    virtual void setStartGameCallback(const StartGameCallback& f) { startGame_ = f; }
    virtual const StartGameSmartfoxCallback& getStartGameSmartfoxCallback() const { return startGameSmartfox_; }
    virtual void setStartGameSmartfoxCallback(const StartGameSmartfoxCallback& f) { startGameSmartfox_ = f; }
    virtual const JoinRoomCallback& getJoinRoomCallback() const { return joinRoom_; }
    virtual void setJoinRoomCallback(const JoinRoomCallback& f) { joinRoom_ = f; }
    virtual const LeaveRoomCallback& getLeaveRoomCallback() const { return leaveRoom_; }
    virtual void setLeaveRoomCallback(const LeaveRoomCallback& f) { leaveRoom_ = f; }
    virtual const GetRandomRoomCallback& getGetRandomRoomCallback() const { return getRandomRoom_; }
    virtual void setGetRandomRoomCallback(const GetRandomRoomCallback& f) { getRandomRoom_ = f; }
    virtual const CreateRoomCallback& getCreateRoomCallback() const { return createRoom_; }
    virtual void setCreateRoomCallback(const CreateRoomCallback& f) { createRoom_ = f; }
    virtual const ExtensionResponseCallback& getExtensionResponseCallback() const { return extensionResponse_; }
    virtual void setExtensionResponseCallback(const ExtensionResponseCallback& f) { extensionResponse_ = f; }
    virtual const LeaveRoomThenReplayCallback& getLeaveRoomThenReplayCallback() const { return leaveRoomThenReplay_; }
    virtual void setLeaveRoomThenReplayCallback(const LeaveRoomThenReplayCallback& f) { leaveRoomThenReplay_ = f; }
    virtual const LoginZoneCallback& getLoginZoneCallback() const { return loginZone_; }
    virtual void setLoginZoneCallback(const LoginZoneCallback& f) { loginZone_ = f; }
    virtual const UserIdleCallback& getUserIdleCallback() const { return userIdle_; }
    virtual void setUserIdleCallback(const UserIdleCallback& f) { userIdle_ = f; }
    virtual const MapUpdateCallback& getMapUpdateCallback() const { return mapUpdate_; }
    virtual void setMapUpdateCallback(const MapUpdateCallback& f) { mapUpdate_ = f; }
    virtual const MatchingStateCallback& getMatchingStateCallback() const { return matchingState_; }
    virtual void setMatchingStateCallback(const MatchingStateCallback& f) { matchingState_ = f; }
    virtual const UpdateMasterCallback& getUpdateMasterCallback() const { return updateMaster_; }
    virtual void setUpdateMasterCallback(const UpdateMasterCallback& f) { updateMaster_ = f; }
    virtual const DailyGiftCallback& getDailyGiftCallback() const { return dailyGift_; }
    virtual void setDailyGiftCallback(const DailyGiftCallback& f) { dailyGift_ = f; }
    virtual const DailyGiftGetRewardCallback& getDailyGiftGetRewardCallback() const { return dailyGiftGetReward_; }
    virtual void setDailyGiftGetRewardCallback(const DailyGiftGetRewardCallback& f) { dailyGiftGetReward_ = f; }

    // listeners

    // Adds the six lobby handlers through the connector, once for the process (the connector
    // puts them back on every new client). With no connector nothing is added and a later
    // call tries again.
    void registerListener();
    // Removes the six handlers and lets a later registerListener add them again.
    void unregisterListener();
    bool areListenersRegistered() const { return listenersRegistered_; }

    // log-in

    // Stores the callback in the log-in slot. Not connected: the "server disconnected" toast
    // and a reconnection, no answer. Logged in: true at once. Otherwise sends the zone log-in
    // (type Facebook carries the social token, any other a guest's empty one) unless one is
    // in flight; LOGIN answers true, LOGIN_ERROR false.
    void requestLoginZone(LoginType type, const LoginZoneCallback& callback);
    // The social log-in, then the zone log-in; a failed social log-in shows a toast.
    void loginFacebook();
    // Whether a zone log-in is sent and not yet answered (nor given up).
    bool isLoginInFlight() const;

    // rooms

    // Leaves the first room of the local user that holds it; nothing outside a room.
    void requestLeaveRoom();
    // Stores the callback in the leave-room slot, then leaves.
    void requestLeaveRoom(const LeaveRoomCallback& callback);
    // Stores the callback in the leave-then-replay slot, then leaves.
    void requestLeaveRoomThenReplay(const LeaveRoomThenReplayCallback& callback);
    // Stores the callback in the random-room slot and asks for a random-play room.
    void requestRandomRoom(const GetRandomRoomCallback& callback);
    // Stores the callback in the create-room slot and asks for a room of the sender's own.
    void requestCreateRoom(const CreateRoomCallback& callback);
    // Stores the function in the join-room slot and joins the room.
    void requestJoinRoom(int roomId, const JoinRoomCallback& callback);

    // invitations and the lobby's requests (the keys are the server's; see the lobby's tests)

    // "cmd_ivt" from the local user to the invited player, recorded as the invitation in
    // flight: only an answer for its room and its receiver reaches the invitation's handler.
    void requestInviteFriend(const std::shared_ptr<GameInfo>& game, const std::shared_ptr<UserInfo>& invited);
    void requestRefuseInvite(const std::shared_ptr<GameInfo>& game, const std::shared_ptr<UserInfo>& sender,
                             const std::shared_ptr<UserInfo>& receiver);
    void requestAcceptInvite(const std::shared_ptr<GameInfo>& game, const std::shared_ptr<UserInfo>& sender,
                             const std::shared_ptr<UserInfo>& receiver);
    // Stores the function in the idle-users slot and asks for the idle players: those whose
    // name holds `name` when byName, else all ("key_user_name" Null).
    void requestGetUser(const UserIdleCallback& callback, bool byName, const std::string& name);
    void requestMatchingStateUpdate(const std::shared_ptr<UserInfo>& user, MatchingState state);
    // "cmd_game_start" with the online data store's game.
    void requestGameStart();
    // Sets the store's user state first, then tells the server.
    void requestUpdateUserState(UserState state);
    // An invitation was sent and its answer is awaited.
    bool hasInvitationInFlight() const { return invitation_.sent; }

    // the host's invitation flow

    // Opens the invite-friend dialog (tag 123457) with inviteFriend as its action; the answer
    // to the invitation goes to onInviteAnswered.
    void showInviteFriendDialog();
    // The invite action: the waiting dialog (tag 123458) on top, then a room of our own for
    // the picked player. Without the waiting dialog: one log line and nothing sent.
    void inviteFriend(const std::shared_ptr<UserInfo>& picked);
    // The waiting dialog's cancel: hides it, ends the invitation in flight, leaves the room.
    void cancelInviteWaiting(qv::stagekit::Dialog* waiting);
    // The create-room answer of the invitation `flow`: joins the room and invites the picked
    // player; an answer for a flow that was cancelled or replaced joins nothing.
    void onCreateRoomForInvite(unsigned flow, bool success, int roomId);
    // The invited player's answer, run through inviteResponseCallback.
    void onInviteAnswered(bool accepted, std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                          std::shared_ptr<UserInfo> receiver);
    // The random-room flow: the waiting dialog, then a random room joined.
    void playRandom();

    // the pre-match rooms

    // Sets the master flag and the partner, then opens the pre-match room of the store's mode
    // (none for another mode) with tag 123456 on top. The first flag is not used.
    void showStageStartDialog(bool first, const std::shared_ptr<UserInfo>& host, const std::shared_ptr<UserInfo>& guest,
                              const std::shared_ptr<GameInfo>& game, bool isHost);
    void showStageStartCompanionDialog(bool first, const std::shared_ptr<UserInfo>& host,
                                       const std::shared_ptr<UserInfo>& guest, const std::shared_ptr<GameInfo>& game);
    void showPvsPDialog(bool first, const std::shared_ptr<UserInfo>& host, const std::shared_ptr<UserInfo>& guest,
                        const std::shared_ptr<GameInfo>& game);
    // Stores the callback in the start-game slot, then reopens the store's room when the
    // connector is connected and logged in.
    void restartCompanion(const StartGameCallback& callback);

    // answer handlers (run by the extension handler)

    void handleInviteFromHost(const Params& params);
    void handleInviteGuestResponse(bool accepted, const Params& params);
    void handleMatchingStateGet(const Params& params);

    // daily gift

    // Stores the callback in the daily-gift slot and asks for the gift's state.
    void requestDailyGiftInfo(const DailyGiftCallback& callback);
    // Stores the callback in the claim slot and claims the gift.
    void requestDailyGiftGetReward(const DailyGiftGetRewardCallback& callback);
    // Applies one "c_dg" answer to the online data store (and the claim slot for a claim).
    void handleDailyGift(Params params);

    // in-match requests (each sent at once, nothing awaited; see InMatchRequests for the keys)

    // "cmd_u_apply_bonus": the local tank took a bonus, from the field (true) or from the
    // boosters bought before the match (false).
    void requestPlayerApplyBonus(BonusType type, bool pickedUp);
    // "cmd_not_revive": the local player gives up reviving.
    void requestNotRevive();
    // "c_p_u": the local player's point total.
    void requestPoinUpdate(int points);
    // The battlefield's hit reports, each read from its actors' getters; a missing actor sends
    // nothing (one warning line).
    // "cmd_bullet_tile": where the bullet stopped and the tile-change record; the tile and the
    // flag take no part in the request.
    void requestBulletHitWall(const Bullet* bullet, const ClassicGid* tile, bool flag, const nlohmann::json& changes);
    // "cmd_bullet_player": the shield as the tank has it now, before the hit is applied.
    void requestBulletHitPlayer(const Bullet* bullet, const Player* player);
    // "cmd_bullet_enemy": `dead` is the caller's verdict, passed through.
    void requestBulletHitEnemy(const Bullet* bullet, const Enemy* enemy, bool dead);
    // "cmd_bullet_bullet": the local user's bullet first.
    void requestBulletHitBullet(const Bullet* bullet, const Bullet* other);
    // "c_e_spawn_bonus": the pickup's kind and position.
    void requestEnemySpawnBonus(const Bonus* bonus);
    // Sends the command with the object unchanged (a null one as an empty object) to the zone's
    // extension. With no connector or no client: one warning line, nothing sent.
    void sendExntesionRequest(const std::string& command, Params params);

    // dialogs

    // Queues, for the engine thread, the hiding of the lobby's dialogs on the running scene
    // (top down; others stay), then runs the function.
    void closeAllDialog(const std::function<void()>& then);

    // Registered nowhere; does nothing.
    void handleStartGame(unsigned long long context, Event event);

    // for the free handlers

    void onLogin(const Event& event);
    void onLoginError(const Event& event);
    void onExtensionResponse(const Event& event);
    void onRoomJoin(bool joined);
    void onUserExitRoom(const Event& event);

    static SmartfoxLayer* sharedInstance_;

protected:
    // Made once, by getInstance; a test may put a subclass of its own in the shared slot.
    SmartfoxLayer() = default;

private:
    // Sends through the connector's current client; with no connector or no client, one
    // warning line naming the caller and nothing is sent.
    bool send(const char* caller, boost::shared_ptr<Sfs2X::Requests::IRequest> request) const;
    void sendDailyGift(const char* caller, const char* action) const;
    // Stores the answer's two times; a time that is not an Int stores nothing.
    void storeDailyGiftTimes(const Sfs2X::ISFSObject& params) const;

    // the lobby's own handling of the extension commands
    void onRoomAnswer(const GetRandomRoomCallback& slot, const Sfs2X::ISFSObject& params);
    void onStartGame(const Params& params);
    void onSetMaster(const Sfs2X::ISFSObject& params);
    // The toast of a failed invitation; the waiting dialog, when on top, is hidden and its
    // room left.
    void inviteError(std::int32_t code);
    // Hides the running scene's top dialog when it has the tag; true when it did.
    static bool hideTopDialogWithTag(int tag);
    void showIncomingInvite(const std::shared_ptr<GameInfo>& game, const std::shared_ptr<UserInfo>& sender,
                            const std::shared_ptr<UserInfo>& receiver);
    // Tags the room and shows it on top; a room that cannot be made writes one log line.
    void presentPreMatchRoom(GameMode mode, const std::shared_ptr<GameInfo>& game);

    StartGameCallback startGame_;
    StartGameSmartfoxCallback startGameSmartfox_;
    JoinRoomCallback joinRoom_;
    LeaveRoomCallback leaveRoom_;
    GetRandomRoomCallback getRandomRoom_;
    CreateRoomCallback createRoom_;
    ExtensionResponseCallback extensionResponse_;
    LeaveRoomThenReplayCallback leaveRoomThenReplay_;
    LoginZoneCallback loginZone_;
    UserIdleCallback userIdle_;
    MapUpdateCallback mapUpdate_;
    MatchingStateCallback matchingState_;
    UpdateMasterCallback updateMaster_;
    DailyGiftCallback dailyGift_;
    DailyGiftGetRewardCallback dailyGiftGetReward_;

    bool listenersRegistered_ = false;
    // Set by the invitation flow; run by the answer to an invitation.
    InviteResponseCallback inviteResponseCallback_;
    // The host's invitation: the flow's number (a new invite action or a cancel starts a new
    // one), the player picked, and what was sent once the room was made.
    struct Invitation {
        unsigned flow = 0;
        bool awaitingRoom = false;
        std::shared_ptr<UserInfo> picked;
        bool sent = false;
        std::int32_t roomId = 0;
        std::string receiverId;
    };
    Invitation invitation_;
    // The incoming-invitation dialog the lobby showed last, to know it when it is on top.
    engine::RefPtr<qv::stagekit::Dialog> incomingInvite_;

    // The log-in in flight: the client it went out on (a new client ends the flight) and when.
    bool loginInFlight_ = false;
    boost::weak_ptr<Sfs2X::SmartFox> loginClient_;
    std::uint64_t loginSentTick_ = 0;
};

// The lobby's listeners with the client's signature; the context is the lobby object.
void OnLogin(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnLoginError(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnExtensionResponse(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnRoomJoin(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnRoomJoinError(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnUserExitRoom(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);

}  // namespace fortara
