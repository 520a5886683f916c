// The battle scene's way back to the menu against the stand-in game server on loopback TCP: the
// lobby logged in as a guest and in a room of the server, so the leave has a room to name.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fortara/scenes/BattleSceneFixture.h"
#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "online/LoginType.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/util/ClientTestControl.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::SmartfoxLayer;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

class BattleSceneServerTest : public BattleSceneTest {
protected:
    void SetUp() override {
        BattleSceneTest::SetUp();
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
        ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port());
        lobby_ = SmartfoxLayer::getInstance();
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
        ClientTestControl::StopRecording();
        if (lobby_) {
            lobby_->unregisterListener();
            lobby_->setJoinRoomCallback({});
            lobby_->setLeaveRoomCallback({});
        }
        ::ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        server_.reset();
        BattleSceneTest::TearDown();
    }

    // Frames until the condition holds; false after 5 s of wall time (the sockets run in real time).
    bool stepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            frames(1);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::unique_ptr<gameserver::GameServer> server_;
    SmartfoxLayer* lobby_ = nullptr;
};

TEST_F(BattleSceneServerTest, BackToTheMenuInCampaignLeavesTheRoomThenReportsTheUserIdle) {
    const std::int32_t room = server_->createRoom();
    bool joined = false;
    lobby_->requestJoinRoom(room, [&](bool ok) { joined = ok; });
    ASSERT_TRUE(stepUntil([&] { return joined; }));

    GameLayer* layer = pushRunning(fortara::GameMode::Campaign, 2);
    ASSERT_NE(layer, nullptr);
    layer->pauseGame();
    run(1.f);

    ClientTestControl::StartRecording();
    layer->getPauseLayer()->onBackMenuClicked();
    std::vector<RecordedRequest> sent;
    for (const RecordedRequest& request : ClientTestControl::Recorded()) {
        if (request.command != "cmd_keep_alive") {
            sent.push_back(request);
        }
    }
    ClientTestControl::StopRecording();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, RecordedRequest::Type::LeaveRoom);
    EXPECT_EQ(sent[0].roomId.value_or(-1), room);
    EXPECT_EQ(sent[1].type, RecordedRequest::Type::Extension);
    EXPECT_EQ(sent[1].command, "cmd_u_s");
    EXPECT_EQ(sent[1].params->GetInt("k_v"), 1);
    EXPECT_EQ(fortara::DataManager::getInstance().getUserState(), fortara::UserState::Idle);
}

}  // namespace
}  // namespace fortara_test
