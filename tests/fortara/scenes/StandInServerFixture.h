// A scene fixture against the stand-in game server on loopback TCP: the base's own connector
// (if any) replaced by one to the server, the lobby logged in as a guest. Frames run on the
// manual clock; stepUntil also pumps the client stand-in peers the test registers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fortara/online/ClientPeer.h"
#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "online/LoginType.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/util/ClientTestControl.h"

namespace fortara_test {

template <class Base>
class WithStandInServer : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        Sfs2X::Util::ClientTestControl::StopRecording();
        ::ServerConnector::DestroyInstance();
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        server_ = std::make_unique<gameserver::GameServer>(config);
        ASSERT_TRUE(gameserver::LobbyExtension::install(*server_));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        Sfs2X::Util::ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port());
        lobby_ = fortara::SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
        lobby_->unregisterListener();
        ::ServerConnector::CreateInstance();
        lobby_->registerListener();
        ASSERT_TRUE(stepUntil([] { return ::ServerConnector::GetInstance()->connected; }));
        bool loggedIn = false;
        lobby_->requestLoginZone(fortara::LoginType::Guest, [&](bool ok) { loggedIn = ok; });
        ASSERT_TRUE(stepUntil([&] { return loggedIn; }));
        lobby_->setLoginZoneCallback({});
    }

    void TearDown() override {
        Sfs2X::Util::ClientTestControl::StopRecording();
        if (lobby_) {
            lobby_->unregisterListener();
            lobby_->setJoinRoomCallback({});
            lobby_->setLeaveRoomCallback({});
        }
        peers_.clear();
        ::ServerConnector::DestroyInstance();
        Sfs2X::Util::ClientTestControl::ClearEndpointOverride();
        server_.reset();
        Base::TearDown();
    }

    // Frames (and the peers' events) until the condition holds; false after 5 s of wall time
    // (the sockets run in real time).
    bool stepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            this->frames(1);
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

    // The local user in a new room of the server; its id, 0 after a failed assertion.
    std::int32_t joinNewRoom() {
        const std::int32_t room = server_->createRoom();
        bool joined = false;
        lobby_->requestJoinRoom(room, [&](bool ok) { joined = ok; });
        EXPECT_TRUE(stepUntil([&] { return joined; }));
        lobby_->setJoinRoomCallback({});
        return joined ? room : 0;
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

    std::unique_ptr<gameserver::GameServer> server_;
    std::vector<std::unique_ptr<ClientPeer>> peers_;
    fortara::SmartfoxLayer* lobby_ = nullptr;
};

}  // namespace fortara_test
