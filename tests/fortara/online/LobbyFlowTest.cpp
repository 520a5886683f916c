// The host's invitation flow with the build's invite-friend, waiting and information dialogs
// over a running scene, drawn headless, and the game's lobby against a client stand-in peer
// through the stand-in game server on loopback TCP. The incoming-invitation dialog and the
// pre-match rooms are not made by the factory yet; where the flow must show that it reaches the
// pre-match room, a plain in-house dialog stands in for it.
#include <boost/make_shared.hpp>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "fortara/dialogs/DialogFixture.h"
#include "fortara/online/LobbyServerFixture.h"
#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "online/DataManager.h"
#include "online/LobbyDialogs.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "qv/stagekit/DialogManager.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sfs2x/requests/LeaveRoomRequest.h"
#include "sfs2x/requests/LoginRequest.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sfs2x/util/DelegateOneArgument.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::DataManager;
using fortara::GameInfo;
using fortara::GameMode;
using fortara::LobbyDialogs;
using fortara::SmartfoxLayer;
using fortara::UserInfo;
using qv::stagekit::Dialog;
using Sfs2X::Core::BaseEvent;
using Sfs2X::Core::SFSEvent;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// Reduces a recording to one line per request, so a test can compare the whole sequence at once:
// joining room 9 gives "join 9", and an extension request gives its command. A join or leave that
// names no room shows as -1. Keep-alives are dropped because they don't belong to the flow and
// would upset the exact comparisons.
std::vector<std::string> summary(const std::vector<RecordedRequest>& sent) {
    std::vector<std::string> lines;
    for (const auto& request : sent) {
        if (request.type == RecordedRequest::Type::JoinRoom) {
            lines.push_back("join " + std::to_string(request.roomId.value_or(-1)));
        } else if (request.type == RecordedRequest::Type::LeaveRoom) {
            lines.push_back("leave " + std::to_string(request.roomId.value_or(-1)));
        } else if (request.command != "cmd_keep_alive") {
            lines.push_back(request.command);
        }
    }
    return lines;
}

// Replaces the maker of the pre-match room before each test and records what the lobby asks of it.
// roomModes_ tells how often and in which mode a room was opened, and room_ is the dialog the
// lobby was given, to compare with the one on top.
class LobbyFlowTest : public LobbyServerTest {
protected:
    void SetUp() override {
        LobbyServerTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so without this
        // check the set-up would go on with a server or lobby that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // The lobby gets a raw pointer, so room_ holds the reference that keeps the dialog alive
        // for the test's later checks. The lambda captures the fixture, which must therefore
        // outlive the override.
        maker_ = [this](GameMode mode, std::shared_ptr<GameInfo>, const LobbyDialogs::StartGameCallback&) {
            roomModes_.push_back(mode);
            room_ = Dialog::create();
            return room_.get();
        };
        LobbyDialogs::Makers makers;
        makers.preMatchRoom = maker_;
        LobbyDialogs::overrideForTesting(makers);
    }

    void TearDown() override {
        // The override goes first, because its maker points into this fixture. room_ is released
        // last, so the dialog still exists while the base takes the scene and director down.
        LobbyDialogs::resetForTesting();
        LobbyServerTest::TearDown();
        room_ = nullptr;
    }

    // Returns void because ASSERT_NE needs it. A failure here ends just this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void startPeer() {
        peer_ = addPeer("peer");
        ASSERT_NE(peer_, nullptr);
    }

    // Joins a room of the server for real, so a leave has a room to name.
    std::int32_t joinARoom() {
        const std::int32_t room = server_->createRoom();
        bool joined = false;
        lobby_->requestJoinRoom(room, [&](bool ok) { joined = ok; });
        // EXPECT rather than ASSERT, since a function that returns a value can't use the latter.
        // The loop must end before the return, as the callback writes to a local.
        EXPECT_TRUE(stepUntil([&] { return joined; }));
        return room;
    }

    // Builds the server's answer to cmd_req_create_room. On failure the room id is left out
    // altogether, so the room argument counts only when success is true.
    static Params roomAnswer(bool success, std::int32_t room) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutBool("key_is_success", success);
        if (success) {
            params->PutInt("key_room_id", room);
        }
        return params;
    }

    // Builds the body used for both an acceptance and a refusal; the command it is sent under
    // decides which. The local user is the sender and "Pal" the receiver, as in inviteWithAnswer.
    // Passing another room or receiver id gives an answer that doesn't match the invitation.
    Params answerOf(std::int32_t room, const std::string& receiverId) const {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutBool("key_is_success", true);
        GameInfo game;
        game.update(room, GameMode::Companion, 1, fortara::Difficulty::Easy);
        params->PutSFSObject("k_g_info", game.toSFSObject());
        params->PutSFSObject("ivt_sender", DataManager::getInstance().getMyInfo()->toSFSObject());
        params->PutSFSObject("ivt_receipt", UserInfo("Pal", receiverId).toSFSObject());
        return params;
    }

    // The invite action for a picked player, its create-room answer injected: what it sent.
    std::vector<std::string> inviteWithAnswer(Params answer) {
        // While recording, requests are kept instead of sent, so the server never sees the
        // create-room request and the injected answer is the sole one. Recording is still on at
        // return, so a caller can go on reading the same list or must stop it before real traffic
        // is needed.
        ClientTestControl::StartRecording();
        lobby_->inviteFriend(std::make_shared<UserInfo>("Pal", "pal-1"));
        frames(30);
        // Returns after the marker has come back, so a join and an invitation caused by the answer
        // are already in the recording when it is summarised.
        serverSends("cmd_req_create_room", std::move(answer));
        return summary(ClientTestControl::Recorded());
    }

    // Null until startPeer; the tests that inject their answers run without a second client.
    ClientPeer* peer_ = nullptr;
    // Kept as a member so that a test installing its own set of makers can put this one in again.
    std::function<Dialog*(GameMode, std::shared_ptr<GameInfo>, const LobbyDialogs::StartGameCallback&)> maker_;
    std::vector<GameMode> roomModes_;
    engine::RefPtr<Dialog> room_;
};

// ---------------------------------------------------------------------------------------------
// the host's flow, its invite action called directly

TEST_F(LobbyFlowTest, ACreateRoomFailureSaysSoAndKeepsTheWaitingDialog) {
    const auto sent = inviteWithAnswer(roomAnswer(false, 0));
    // The create request stands alone: after a failed answer there is neither a join nor an
    // invitation.
    EXPECT_EQ(sent, std::vector<std::string>{"cmd_req_create_room"});
    frames(30);
    auto* info = dynamic_cast<fortara::InfoDialog*>(top());
    ASSERT_NE(info, nullptr) << "the information dialog on top";
    EXPECT_EQ(info->getContentText()->getString(), "Cannot create room");
    // One level below the information dialog is the dialog directly under it, which must still be
    // the waiting one.
    EXPECT_EQ(qv::stagekit::LegacyDialogManager::getInstance()->getDialog(info->getDialogLevel() - 1)->getTag(),
              SmartfoxLayer::kWaitingTag)
        << "the waiting dialog stays under it";
    // The invitation is over although the waiting dialog is still up, so the dialog's presence
    // doesn't tell whether one is in flight.
    EXPECT_FALSE(lobby_->hasInvitationInFlight());
}

TEST_F(LobbyFlowTest, ACreatedRoomIsJoinedAndThePickedPlayerInvitedToItsStage) {
    struct Row {
        GameMode mode;
        std::uint32_t seed;
    };
    // Companion has the fixed stage 1, while PvP draws one from 1001 to 1004; the several seeds
    // exercise that draw.
    for (const Row row : {Row{GameMode::Companion, 1u}, Row{GameMode::PvP, 1u}, Row{GameMode::PvP, 2u},
                          Row{GameMode::PvP, 99u}}) {
        // Stage 77 and Hard are planted in the stored game info to show that neither reaches the
        // invitation, which must carry the chosen stage and Easy. Only the mode is taken over.
        DataManager::getInstance().getGameInfo()->update(1, row.mode, 77, fortara::Difficulty::Hard);
        engine::seedRandom(row.seed);
        const int expectedStage = row.mode == GameMode::PvP ? engine::random_int(1001, 1004) : 1;
        // Seeding again with the same value makes the lobby repeat the draw that gave
        // expectedStage. This holds only while the lobby's stage is the first number drawn after
        // seeding; another draw in between would shift the result.
        engine::seedRandom(row.seed);
        ClientTestControl::StartRecording();
        const auto sent = inviteWithAnswer(roomAnswer(true, 9));
        // The raw recording is needed besides the summary, which keeps the command but drops the
        // parameters checked below.
        const auto recorded = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        EXPECT_EQ(sent, (std::vector<std::string>{"cmd_req_create_room", "join 9", "cmd_ivt"}));
        EXPECT_EQ(top()->getTag(), SmartfoxLayer::kWaitingTag);
        Params invitation;
        for (const auto& request : recorded) {
            if (request.command == "cmd_ivt") {
                invitation = request.params;
            }
        }
        ASSERT_TRUE(invitation);
        const auto game = GameInfo::newFromSFSObject(invitation->GetSFSObject("k_g_info"));
        ASSERT_TRUE(game);
        EXPECT_EQ(game->roomId, 9);
        EXPECT_EQ(game->mode, row.mode);
        EXPECT_EQ(game->level, expectedStage);
        EXPECT_GE(game->level, row.mode == GameMode::PvP ? 1001 : 1);
        EXPECT_LE(game->level, row.mode == GameMode::PvP ? 1004 : 1);
        EXPECT_EQ(game->difficulty, fortara::Difficulty::Easy);
        EXPECT_EQ(UserInfo::fromSFSObject(invitation->GetSFSObject("ivt_receipt"))->id, "pal-1");
        EXPECT_EQ(UserInfo::fromSFSObject(invitation->GetSFSObject("ivt_sender"))->id, myUid_);
        // Takes the waiting dialog down and lets its hiding finish before the next row invites
        // again.
        top()->hide();
        frames(30);
    }
}

TEST_F(LobbyFlowTest, ARefusalClosesTheWaitingDialogAndLeavesOnlyWhenItIsOnTop) {
    const std::int32_t room = joinARoom();
    lobby_->showInviteFriendDialog();
    frames(30);  // its show ends before the waiting dialog comes over it
    // The injected answer names the room already joined. The new join is merely recorded, so the
    // client stays in that room and has something to leave later.
    ASSERT_EQ(inviteWithAnswer(roomAnswer(true, room)),
              (std::vector<std::string>{"cmd_req_create_room", "join " + std::to_string(room), "cmd_ivt"}));
    // The reference keeps the dialog alive after it closes, so isActive can still be asked.
    engine::RefPtr<Dialog> waiting(top());

    // Another dialog over the waiting one: the refusal changes nothing.
    auto* other = fortara::DialogFactory::createInfoDialog("over it");
    other->show(Dialog::TopLevel);
    frames(30);
    // Begins a new list, so the earlier create, join and invitation don't count and an empty
    // summary means the refusal sent nothing.
    ClientTestControl::StartRecording();
    serverSends("cmd_refuse_ivt", answerOf(room, "pal-1"));
    EXPECT_TRUE(summary(ClientTestControl::Recorded()).empty());
    EXPECT_TRUE(waiting->isActive());
    EXPECT_EQ(top(), other);
    other->hide();
    frames(30);

    // The next invitation's refusal, with the waiting dialog on top.
    ASSERT_EQ(inviteWithAnswer(roomAnswer(true, room)).back(), "cmd_ivt");
    // Takes the dialog now on top, since the second invitation need not reuse the first one's
    // dialog.
    waiting = top();
    serverSends("cmd_refuse_ivt", answerOf(room, "pal-1"));
    frames(30);
    // The recording has run on since the invitation, so the list also holds the create, join and
    // invitation; the leave must be its last line.
    EXPECT_EQ(summary(ClientTestControl::Recorded()).back(), "leave " + std::to_string(room));
    EXPECT_FALSE(waiting->isActive());
    EXPECT_FALSE(lobby_->hasInvitationInFlight());
}

TEST_F(LobbyFlowTest, AnAcceptanceClosesTheLobbyDialogsThenOpensTheRoomAsMaster) {
    lobby_->showInviteFriendDialog();
    frames(30);  // its show ends before the waiting dialog comes over it
    ASSERT_EQ(inviteWithAnswer(roomAnswer(true, 9)).back(), "cmd_ivt");
    // Ends the recording that inviteWithAnswer left on, so requests reach the server again.
    ClientTestControl::StopRecording();
    engine::RefPtr<Dialog> waiting(top());
    serverSends("cmd_accept_ivt", answerOf(9, "pal-1"));
    frames(40);
    EXPECT_FALSE(waiting->isActive());
    EXPECT_TRUE(DataManager::getInstance().master);
    // answerOf puts the local user in ivt_sender and "pal-1" in ivt_receipt, so a lobby that took
    // the sender as partner would fail here.
    EXPECT_EQ(DataManager::getInstance().getFriendInfo()->id, "pal-1") << "the receiver is the partner";
    // Comparing the whole list also proves that the room was opened once, not just that its mode
    // is right.
    ASSERT_EQ(roomModes_, std::vector<GameMode>{GameMode::Companion});
    EXPECT_EQ(top(), room_.get());
    EXPECT_EQ(room_->getTag(), SmartfoxLayer::kPreMatchRoomTag);
}

TEST_F(LobbyFlowTest, CancelledBeforeTheRoomAnswerJoinsNothingAndInvitesNobody) {
    ClientTestControl::StartRecording();
    lobby_->inviteFriend(std::make_shared<UserInfo>("Pal", "pal-1"));
    frames(30);
    engine::RefPtr<Dialog> waiting(top());
    ASSERT_EQ(waiting->getTag(), SmartfoxLayer::kWaitingTag);
    lobby_->cancelInviteWaiting(waiting.get());
    frames(30);
    EXPECT_FALSE(waiting->isActive());
    // A successful answer arriving after the cancel: room 9 must not be joined, so the summary
    // still has its single line.
    serverSends("cmd_req_create_room", roomAnswer(true, 9));
    EXPECT_EQ(summary(ClientTestControl::Recorded()), std::vector<std::string>{"cmd_req_create_room"});
    EXPECT_FALSE(lobby_->hasInvitationInFlight());
}

TEST_F(LobbyFlowTest, AnAnswerForAnotherRoomOrReceiverOrNoInvitationIsIgnored) {
    lobby_->showInviteFriendDialog();
    frames(30);  // its show ends before the waiting dialog comes over it
    // Well formed, but nothing has been invited yet, so there is no room or receiver for it to
    // match.
    serverSends("cmd_accept_ivt", answerOf(9, "pal-1"));
    frames(40);
    EXPECT_TRUE(roomModes_.empty()) << "no invitation in flight";

    ASSERT_EQ(inviteWithAnswer(roomAnswer(true, 9)).back(), "cmd_ivt");
    ClientTestControl::StopRecording();
    engine::RefPtr<Dialog> waiting(top());
    // Each answer is wrong in one field: room 10 with the right receiver, then room 9 with the
    // wrong one. A lobby that checked just one of the two would let one of them through.
    serverSends("cmd_accept_ivt", answerOf(10, "pal-1"));
    serverSends("cmd_refuse_ivt", answerOf(9, "someone-else"));
    frames(40);
    EXPECT_TRUE(roomModes_.empty());
    EXPECT_TRUE(waiting->isActive());
    EXPECT_FALSE(DataManager::getInstance().master);
    EXPECT_TRUE(lobby_->hasInvitationInFlight());

    // The matching answer still opens the room, which shows that the ignored ones did not use up
    // the invitation.
    serverSends("cmd_accept_ivt", answerOf(9, "pal-1"));
    frames(40);
    EXPECT_EQ(roomModes_.size(), 1u) << "the answer that matches";
}

TEST_F(LobbyFlowTest, WithoutTheWaitingDialogTheInviteActionSendsNothing) {
    // The layout files not found: the factory makes no waiting dialog.
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time from sharing, and removing, one
    // directory.
    const fs::path empty = fs::temp_directory_path() / ("fortara-lobby-no-layouts-" + std::to_string(::getpid()));
    fs::create_directories(empty / "interfaces");
    auto* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(empty.string() + "/");
    // Without this, lookups made before the root path changed could still be answered from the
    // cache and the layouts found after all.
    files->purgeCachedEntries();
    ClientTestControl::StartRecording();
    android::ScopedLogCapture log(false);
    const auto warnings = [&] {
        lobby_->inviteFriend(std::make_shared<UserInfo>("Pal", "pal-1"));
        return log.entries(ANDROID_LOG_WARN);
    }();
    // Not even the create-room request goes out: the waiting dialog has to exist before the lobby
    // asks for a room.
    EXPECT_TRUE(summary(ClientTestControl::Recorded()).empty());
    EXPECT_EQ(linesWith(warnings, "no waiting dialog"), 1u);
    EXPECT_EQ(top(), nullptr);
    fs::remove_all(empty);
}

// ---------------------------------------------------------------------------------------------
// two clients through the server

TEST_F(LobbyFlowTest, TheGamesLobbyHostsAPeerFromInvitationToLeaving) {
    // Nothing is recorded in this test, so requests really pass through the server. The stages
    // below build on one another and share the callbacks' lists, so their order matters.
    ASSERT_NO_FATAL_FAILURE(startPeer());
    DataManager& store = DataManager::getInstance();
    std::vector<std::pair<std::string, fortara::MatchingState>> states;
    lobby_->setMatchingStateCallback([&](std::shared_ptr<UserInfo> who, fortara::MatchingState state) {
        // A missing user is stored as an empty id, so it shows up as a mismatch instead of a
        // crash.
        states.emplace_back(who ? who->id : "", state);
    });
    std::vector<Params> starts;
    lobby_->setStartGameSmartfoxCallback([&](Params params) { starts.push_back(params); });
    std::vector<std::string> relayed;
    lobby_->setExtensionResponseCallback([&](boost::shared_ptr<BaseEvent> event) {
        relayed.push_back(event->Params()->GetString("cmd"));
    });

    // The host invites; the peer gets the invitation into the host's room.
    lobby_->showInviteFriendDialog();
    frames(30);  // its show ends before the waiting dialog comes over it
    lobby_->inviteFriend(std::make_shared<UserInfo>(peer_->record()));
    ASSERT_TRUE(stepUntil([&] { return !peer_->received("cmd_ivt").empty(); }));
    const Params invitation = peer_->received("cmd_ivt")[0];
    ASSERT_TRUE(invitation->GetBool("key_is_success"));
    const auto game = GameInfo::newFromSFSObject(invitation->GetSFSObject("k_g_info"));
    ASSERT_TRUE(game);
    // Stage 1 is the Companion stage; a PvP invitation would carry 1001 to 1004.
    EXPECT_EQ(game->level, 1);
    EXPECT_EQ(UserInfo::fromSFSObject(invitation->GetSFSObject("ivt_sender"))->id, myUid_);
    // Asks the server's own record, because the client's view alone would not prove that the join
    // arrived.
    const auto me = server_->user(connector()->myUserId);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->roomId, game->roomId) << "the host sits in the room it invites to";

    // The peer joins and accepts; the host opens its room as master.
    peer_->accept(invitation);
    ASSERT_TRUE(stepUntil([&] { return !roomModes_.empty(); }));
    frames(40);
    EXPECT_TRUE(store.master);
    EXPECT_EQ(store.getFriendInfo()->id, peer_->record().id);
    EXPECT_EQ(top(), room_.get());

    // Ready states both ways.
    auto ready = Sfs2X::SFSObject::NewInstance();
    ready->PutSFSObject("k_u_i", peer_->record().toSFSObject());
    ready->PutInt("k_m_s", 1);
    peer_->send("cmd_matching_update", ready);
    ASSERT_TRUE(stepUntil([&] { return !states.empty(); }));
    // The state sent as 1 in k_m_s comes out as Ready.
    EXPECT_EQ(states[0], std::make_pair(peer_->record().id, fortara::MatchingState::Ready));
    lobby_->requestMatchingStateUpdate(store.getMyInfo(), fortara::MatchingState::Ready);
    ASSERT_TRUE(stepUntil([&] { return !peer_->received("cmd_matching_get").empty(); }));
    const Params toPeer = peer_->received("cmd_matching_get")[0];
    EXPECT_EQ(UserInfo::fromSFSObject(toPeer->GetSFSObject("k_u_i"))->id, myUid_);
    EXPECT_EQ(toPeer->GetInt("k_m_s"), 1);
    lobby_->sendExntesionRequest("cmd_matching_get", nullptr);
    ASSERT_TRUE(stepUntil([&] { return states.size() == 2; }));
    // Asking for the state brings the peer's entry, not the host's own, although the host reported
    // Ready last.
    EXPECT_EQ(states[1], std::make_pair(peer_->record().id, fortara::MatchingState::Ready));

    // The start: one answer each, the master flag as the server sets it.
    store.master = false;
    lobby_->requestGameStart();
    ASSERT_TRUE(stepUntil([&] { return !starts.empty() && !peer_->received("cmd_start_game").empty(); }));
    // Extra frames give a second start answer time to arrive, so the counts of one below mean
    // something.
    frames(10);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0]->GetBool("key_is_success"));
    EXPECT_EQ(peer_->received("cmd_start_game").size(), 1u);
    EXPECT_TRUE(store.master) << "the room's owner is the master";
    EXPECT_NE(connector()->matchStartTick, 0);

    // An in-match command reaches both.
    lobby_->requestPoinUpdate(7);
    ASSERT_TRUE(stepUntil([&] {
        // Slot 7 also hears other commands, so the test counts this one instead of the list's
        // length.
        return std::count(relayed.begin(), relayed.end(), "c_p_u") == 1 && !peer_->received("c_p_u").empty();
    }));
    EXPECT_EQ(peer_->received("c_p_u")[0]->GetInt("k_v"), 7);

    // The peer leaves: slots 4 and 8 hear of it.
    std::vector<std::int32_t> leavers;
    std::vector<int> replayLeavers;
    lobby_->setLeaveRoomCallback([&](boost::shared_ptr<Sfs2X::Entities::User> who) { leavers.push_back(who->Id()); });
    lobby_->setLeaveRoomThenReplayCallback([&](int id) { replayLeavers.push_back(id); });
    // The leave request needs the room object held by the peer's own client, not just the id.
    const auto peerRoom = peer_->room(game->roomId);
    ASSERT_TRUE(peerRoom);
    peer_->client()->Send(boost::make_shared<Sfs2X::Requests::LeaveRoomRequest>(peerRoom));
    ASSERT_TRUE(stepUntil([&] { return !leavers.empty(); }));
    EXPECT_EQ(leavers, std::vector<std::int32_t>{peer_->serverId()});
    EXPECT_EQ(replayLeavers, std::vector<int>{peer_->serverId()});

    // The peer goes; the host leaves its room last and hears of itself.
    const std::int32_t peerId = peer_->serverId();
    peer_->drop();
    ASSERT_TRUE(stepUntil([&] { return !server_->user(peerId); }));
    leavers.clear();
    // Hands back the callback already installed, so the host's own leaving lands in the list just
    // cleared.
    lobby_->requestLeaveRoom(lobby_->getLeaveRoomCallback());
    ASSERT_TRUE(stepUntil([&] { return !leavers.empty(); }));
    EXPECT_EQ(leavers, std::vector<std::int32_t>{connector()->myUserId});
    // A roomId of 0 means the user is in no room.
    EXPECT_EQ(server_->user(connector()->myUserId)->roomId, 0);
}

TEST_F(LobbyFlowTest, APeersInvitationIsRefusedWhileTheGameCannotShowIt) {
    // The invitation's layout gives no dialog: the lobby refuses for the player.
    LobbyDialogs::Makers makers;
    // The room maker goes into this set too, so it differs from the one in SetUp by the invitation
    // maker alone.
    makers.preMatchRoom = maker_;
    makers.incomingInvite = [](auto, auto, auto) -> Dialog* { return nullptr; };
    LobbyDialogs::overrideForTesting(makers);
    ASSERT_NO_FATAL_FAILURE(startPeer());
    peer_->send("cmd_req_create_room");
    ASSERT_TRUE(stepUntil([&] { return !peer_->received("cmd_req_create_room").empty(); }));
    // The server picks the room id, so it is read from its answer and used for both the join and
    // the invitation.
    const std::int32_t room = peer_->received("cmd_req_create_room")[0]->GetInt("key_room_id");
    peer_->client()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room));
    // The invitation waits until the peer is in the room, the same order the host's own flow
    // keeps.
    ASSERT_TRUE(stepUntil([&] { return peer_->count(SFSEvent::ROOM_JOIN) > 0; }));

    GameInfo game;
    game.update(room, GameMode::Companion, 1, fortara::Difficulty::Easy);
    auto invite = Sfs2X::SFSObject::NewInstance();
    invite->PutSFSObject("k_g_info", game.toSFSObject());
    invite->PutSFSObject("ivt_sender", peer_->record().toSFSObject());
    // The roles are turned round from answerOf: the peer is the sender and the local user the
    // receiver.
    invite->PutSFSObject("ivt_receipt", DataManager::getInstance().getMyInfo()->toSFSObject());
    peer_->send("cmd_ivt", invite);
    ASSERT_TRUE(stepUntil([&] { return !peer_->received("cmd_refuse_ivt").empty(); }));
    const Params refusal = peer_->received("cmd_refuse_ivt")[0];
    EXPECT_TRUE(refusal->GetBool("key_is_success"));
    // The refusal keeps the invitation's roles, so the receiver is still the game's user although
    // the answer travels the other way.
    EXPECT_EQ(UserInfo::fromSFSObject(refusal->GetSFSObject("ivt_receipt"))->id, myUid_);
    EXPECT_EQ(top(), nullptr) << "nothing shown";
    EXPECT_EQ(server_->user(connector()->myUserId)->roomId, 0) << "the game joined nothing";
}

}  // namespace
}  // namespace fortara_test
