// The online level over loopback TCP: the stand-in game server in process with its lobby
// extension, the game's lobby and connector logged in to it as a guest, and a level whose
// events come through the lobby's extension and leave-room slots, as the battle screen will
// hand them over. Frames run on the manual clock; the network answers in wall time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LevelCompanionFixture.h"
#include "fixtures/gameserver/RawPeer.h"
#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/requests/JoinRoomRequest.h"

namespace fortara::testing {

// The partner as a scripted peer: a guest speaking the wire form on a socket of its own, that
// keeps every extension response it receives.
class ScriptedPeer {
public:
    ScriptedPeer(std::uint16_t port, const std::string& guestId) : raw_(port) {
        if (const auto answer = raw_.loginGuest(guestId)) {
            id_ = answer->userId;
        }
    }
    std::int32_t serverId() const { return id_; }
    void send(const std::string& command, const Params& params) {
        raw_.send(Sfs2X::Protocol::ExtensionRequestMessage{command, params, std::nullopt});
    }
    void join(std::int32_t roomId) { raw_.send(Sfs2X::Protocol::JoinRoomMessage{roomId}); }
    void leave(std::int32_t roomId) { raw_.send(Sfs2X::Protocol::LeaveRoomMessage{roomId}); }
    // Takes the frames that have come.
    void pump() {
        while (const auto message = raw_.receive(std::chrono::milliseconds(1))) {
            if (const auto* response = std::get_if<Sfs2X::Protocol::ExtensionResponseMessage>(&*message)) {
                received_.push_back(*response);
            }
        }
    }
    std::vector<Params> received(const std::string& command) const {
        std::vector<Params> found;
        for (const auto& response : received_) {
            if (response.command == command) {
                found.push_back(response.params);
            }
        }
        return found;
    }

private:
    gameserver::testing::RawPeer raw_;
    std::int32_t id_ = 0;
    std::vector<Sfs2X::Protocol::ExtensionResponseMessage> received_;
};

class LevelCompanionServerTest : public LevelCompanionTest {
public:
    void SetUp() override {
        LevelSetupTest::SetUp();
        hud_ = HUDLayer::create();
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        server_ = std::make_unique<gameserver::GameServer>(config);
        ASSERT_TRUE(gameserver::LobbyExtension::install(*server_));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port());

        lobby_ = SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
        lobby_->unregisterListener();
        ServerConnector::CreateInstance();
        lobby_->registerListener();
        ASSERT_TRUE(stepUntil([] { return connector()->connected; }));
        bool loggedIn = false;
        lobby_->requestLoginZone(LoginType::Guest, [&](bool ok) { loggedIn = ok; });
        ASSERT_TRUE(stepUntil([&] { return loggedIn; }));
        lobby_->setLoginZoneCallback({});
        me_ = connector()->myUserId;
    }
    void TearDown() override {
        if (lobby_ != nullptr) {
            lobby_->unregisterListener();
            lobby_->setExtensionResponseCallback({});
            lobby_->setLeaveRoomCallback({});
            lobby_->setJoinRoomCallback({});
        }
        online_ = nullptr;
        LevelCompanionTest::TearDown();
        server_.reset();
    }

    // A room of two made by the server, the local user in it; the room held before is left.
    void joinNewRoom() {
        lobby_->setLeaveRoomCallback({});
        lobby_->setExtensionResponseCallback({});
        if (roomId_ != 0) {
            lobby_->requestLeaveRoom();
            ASSERT_TRUE(stepUntil([&] { return !connector()->getSmartFox()->RoomManager()->GetRoomById(roomId_); }));
        }
        roomId_ = server_->createRoom("match");
        bool joined = false;
        lobby_->requestJoinRoom(roomId_, [&](bool ok) { joined = ok; });
        ASSERT_TRUE(stepUntil([&] { return joined; }));
        lobby_->setJoinRoomCallback({});
    }
    std::size_t usersInRoom() const {
        const auto room = connector()->getSmartFox()->RoomManager()->GetRoomById(roomId_);
        return room ? room->UserCount() : 0;
    }

    // The match: the master the server names, its start, and a companion level in the scene
    // that the lobby's slots hand the match's events to.
    OpenCompanion* startMatch(std::int32_t masterId, const std::vector<std::int32_t>& queue) {
        auto master = Sfs2X::SFSObject::NewInstance();
        master->PutInt("key_user_id", masterId);
        serverSends("cmd_set_master", master);
        serverSends("cmd_start_game", Sfs2X::SFSObject::NewInstance());
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        online_ = OpenCompanion::make(1, GameMode::Companion, hud_.get());
        if (online_ == nullptr) {
            return nullptr;
        }
        online_->queue().assign(queue.begin(), queue.end());
        online_->putState(Level::Playing);
        scene_->addChild(online_);
        OpenCompanion* level = online_;
        lobby_->setExtensionResponseCallback([this, level](SmartfoxLayer::Event event) {
            level->handleExtensionResponse(event);
            ++handled_;
        });
        lobby_->setLeaveRoomCallback([this, level](boost::shared_ptr<Sfs2X::Entities::User> user) {
            level->handlePlayerLeaveRoom(user);
            ++leaves_;
        });
        return online_;
    }

    // Frames until the condition holds; false after that many seconds of wall time.
    bool stepUntil(const std::function<bool()>& condition, int seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // One frame: the level's step as the battle screen runs it, then the director's (which
    // pumps the connector), then whatever else the test pumps.
    virtual void frame() {
        advanceMs(16);
        if (online_ != nullptr) {
            online_->update(kStep);
        }
        director_->stepFrame(kStep);
    }
    // Game time in frames, the network's answers taken as they come.
    void play(float seconds) {
        const int count = static_cast<int>(seconds / kStep);
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // The server sends the command to the local user; frames until the lobby has had it.
    void serverSends(const std::string& command, Params params) {
        bool seen = false;
        lobby_->setExtensionResponseCallback([&](SmartfoxLayer::Event event) {
            seen = seen || event->Params()->GetString("cmd") == command;
        });
        ASSERT_TRUE(server_->sendCommand(me_, command, params));
        ASSERT_TRUE(stepUntil([&] { return seen; }));
        lobby_->setExtensionResponseCallback({});
    }

    std::unique_ptr<gameserver::GameServer> server_;
    SmartfoxLayer* lobby_ = nullptr;
    OpenCompanion* online_ = nullptr;
    std::int32_t me_ = 0;
    std::int32_t roomId_ = 0;
    // Events and departures the lobby has handed the level.
    std::size_t handled_ = 0;
    std::size_t leaves_ = 0;
};

// The match with a scripted peer as the partner.
class LevelCompanionPeerTest : public LevelCompanionServerTest {
public:
    void SetUp() override {
        LevelCompanionServerTest::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_NO_FATAL_FAILURE(joinNewMatch());
        }
    }
    void TearDown() override {
        peer_.reset();
        LevelCompanionServerTest::TearDown();
    }

    // A new peer and a new room with the local user and the peer in it.
    void joinNewMatch() {
        ASSERT_NO_FATAL_FAILURE(joinNewRoom());
        peer_ = std::make_unique<ScriptedPeer>(server_->port(), std::to_string(4711 + ++peers_));
        ASSERT_NE(peer_->serverId(), 0);
        peer_->join(roomId_);
        ASSERT_TRUE(stepUntil([&] { return usersInRoom() == 2; }));
    }
    OpenCompanion* startMatch(bool peerIsMaster, const std::vector<std::int32_t>& queue) {
        OpenCompanion* level = LevelCompanionServerTest::startMatch(peerIsMaster ? peer_->serverId() : me_, queue);
        EXPECT_EQ(DataManager::getInstance().master, !peerIsMaster);
        return level;
    }
    void frame() override {
        LevelCompanionServerTest::frame();
        if (peer_) {
            peer_->pump();
        }
    }
    // The peer sends; the frames run until the level shows the effect.
    void peerSends(const std::string& command, Params params, const std::function<bool()>& arrived) {
        peer_->send(command, params);
        ASSERT_TRUE(stepUntil(arrived)) << command;
    }
    // The level record without the local tank's, whose shield and steps run on by themselves.
    static nlohmann::json partnerRecord(nlohmann::json record) {
        nlohmann::json& players = record["b1"];
        for (std::size_t i = 0; i < players.size(); ++i) {
            if (players[i]["e4"] == (DataManager::getInstance().master ? 0 : 1)) {
                players.erase(i);
                break;
            }
        }
        return record;
    }
    static std::set<int> ids(Level* level) {
        std::set<int> found;
        for (Enemy* enemy : level->getEnemies()) {
            found.insert(enemy->getId());
        }
        return found;
    }

    std::unique_ptr<ScriptedPeer> peer_;
    int peers_ = 0;
};

}  // namespace fortara::testing
