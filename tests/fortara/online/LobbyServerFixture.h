// The game's lobby logged in as a guest to the stand-in game server on loopback TCP, with the
// lobby extension, over a running scene drawn headless (the dialog fixture), and client
// stand-in peers beside it. Frames run on the manual clock; stepUntil also pumps the peers.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fortara/dialogs/DialogFixture.h"
#include "fortara/online/ClientPeer.h"
#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "qv/stagekit/DialogManager.h"
#include "sfs2x/util/ClientTestControl.h"

namespace fortara_test {

class LobbyServerTest : public DialogTest {
protected:
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;

    void SetUp() override {
        DialogTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        server_ = std::make_unique<gameserver::GameServer>(config);
        ASSERT_TRUE(gameserver::LobbyExtension::install(*server_));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        Sfs2X::Util::ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port());

        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.master = false;
        store.setUserState(fortara::UserState::Idle);
        store.getGameInfo()->update(1, fortara::GameMode::Companion, 1, fortara::Difficulty::Easy);
        store.getFriendInfo()->name.clear();
        store.getFriendInfo()->id.clear();

        lobby_ = fortara::SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
        lobby_->unregisterListener();
        ::ServerConnector::CreateInstance();
        lobby_->registerListener();
        ASSERT_TRUE(stepUntil([] { return connector()->connected; }));
        bool loggedIn = false;
        lobby_->requestLoginZone(fortara::LoginType::Guest, [&](bool ok) { loggedIn = ok; });
        ASSERT_TRUE(stepUntil([&] { return loggedIn; }));
        lobby_->setLoginZoneCallback({});
        myUid_ = store.getMyInfo()->id;
        ASSERT_FALSE(myUid_.empty());
    }

    void TearDown() override {
        Sfs2X::Util::ClientTestControl::StopRecording();
        if (lobby_ != nullptr) {
            lobby_->unregisterListener();
            lobby_->setStartGameSmartfoxCallback({});
            lobby_->setJoinRoomCallback({});
            lobby_->setLeaveRoomCallback({});
            lobby_->setCreateRoomCallback({});
            lobby_->setExtensionResponseCallback({});
            lobby_->setLeaveRoomThenReplayCallback({});
            lobby_->setMatchingStateCallback({});
            lobby_->setDailyGiftCallback({});
            lobby_->setUserIdleCallback({});
        }
        ::ServerConnector::DestroyInstance();
        peers_.clear();
        Sfs2X::Util::ClientTestControl::ClearEndpointOverride();
        server_.reset();
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Campaign;
        DialogTest::TearDown();
    }

    static ::ServerConnector* connector() { return ::ServerConnector::GetInstance(); }
    static qv::stagekit::Dialog* top() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }

    // Frames (and the peers' events) until the condition holds; false after 5 s of wall time.
    bool stepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            for (const auto& peer : peers_) {
                peer->pump();
            }
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // A peer connected and logged in as the guest of that id (null after a failed assertion).
    ClientPeer* addPeer(const std::string& guestId) {
        peers_.push_back(std::make_unique<ClientPeer>(guestId, server_->port()));
        ClientPeer* peer = peers_.back().get();
        EXPECT_TRUE(stepUntil([&] { return peer->connected(); })) << guestId;
        peer->logIn();
        EXPECT_TRUE(stepUntil([&] { return peer->loggedIn(); })) << guestId;
        return peer->loggedIn() ? peer : nullptr;
    }

    // The server sends the command to the local user; steps until the lobby has handled it.
    void serverSends(const std::string& command, Params params) {
        bool seen = false;
        lobby_->setExtensionResponseCallback([&](boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
            seen = seen || event->Params()->GetString("cmd") == command;
        });
        ASSERT_TRUE(server_->sendCommand(connector()->myUserId, command, params));
        ASSERT_TRUE(stepUntil([&] { return seen; }));
        lobby_->setExtensionResponseCallback({});
        frames(2);
    }

    std::unique_ptr<gameserver::GameServer> server_;
    std::vector<std::unique_ptr<ClientPeer>> peers_;
    fortara::SmartfoxLayer* lobby_ = nullptr;
    std::string myUid_;
};

}  // namespace fortara_test
