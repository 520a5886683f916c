// The lobby fixture: the lobby object against the stand-in game server in process, with its
// lobby extension, the connector and the director on the manual clock, and a seam Java side
// whose social session holds a token of the server's accounts.
#pragma once

#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "Utils.h"
#include "engine/scene/Scene.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "fortara/online/ConnectorFixture.h"
#include "gameserver/ManualClock.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "managers/CrashlyticsAgent.h"
#include "managers/FacebookManager.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogManager.h"
#include "sfs2x/requests/JoinRoomRequest.h"

namespace fortara::testing {

using Sfs2X::Core::EventParams;
using Sfs2X::Util::RecordedRequest;
using Journal = std::vector<std::string>;

constexpr const char* kGoodToken = "tok-ace";
constexpr const char* kAceUid = "4242";
constexpr const char* kAceName = "Tank Ace";
constexpr const char* kCrashLogTag = "FirebaseCrashlytics_log";
// The server's clock: a fixed second, so the stored server time can be compared exactly.
constexpr double kServerSeconds = 1'700'000'000.0;

inline std::string sessionAnswer(const std::string& token) {
    return R"({"applicationId":"777","token":")" + token + R"(","userId":")" + kAceUid + R"("})";
}

// One Java side for the whole process: the social and crash-log managers keep the bridge they
// were made over for as long as they live, which is the process.
inline qv_test::FakePlatformBridge& javaSide() {
    static qv_test::FakePlatformBridge* bridge = [] {
        auto* fake = new qv_test::FakePlatformBridge();
        fake->answer("Facebook_isLoggedIn", "true");
        fake->answer("Utils_isInstantApp", "false");
        FacebookManager::getInstance().initialize();
        CrashlyticsAgent::getInstance().initialize();
        return fake;
    }();
    return *bridge;
}

inline boost::shared_ptr<BaseEvent> makeEvent(const boost::shared_ptr<std::string>& type,
                                       const std::function<void(EventParams&)>& fill) {
    auto params = boost::make_shared<EventParams>();
    fill(*params);
    return boost::make_shared<SFSEvent>(type, params);
}

class SmartfoxLayerTest : public ConnectorTest {
public:
    void SetUp() override {
        engine::testing::EngineTest::SetUp();
        javaSide().answer("Facebook_getAccessToken", sessionAnswer(kGoodToken));
        javaSide().answer("Utils_isInstantApp", "false");
        serverClock_ = std::make_shared<gameserver::ManualClock>();
        serverClock_->setWallSeconds(kServerSeconds);
        gameserver::GameServerConfig config;
        config.port = 0;
        config.quiet = true;
        config.recordRequests = true;
        config.clock = serverClock_;
        config.verifier = [](const std::string& token) -> std::optional<gameserver::SocialAccount> {
            if (token == kGoodToken) {
                return gameserver::SocialAccount{kAceUid, kAceName};
            }
            return std::nullopt;
        };
        server_ = std::make_unique<gameserver::GameServer>(config);
        ASSERT_TRUE(gameserver::LobbyExtension::install(*server_));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        pointAtServer();

        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
        lobby_ = SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
        clearSlots();
        DataManager& store = DataManager::getInstance();
        store.master = false;
        store.hasDailyGiftInfo = false;
        store.lastGiftTime = 0;
        store.setShouldResume(false);
        store.getMyInfo()->name.clear();
        store.getMyInfo()->id.clear();
        ASSERT_NO_FATAL_FAILURE(freshConnector());
    }

    void TearDown() override {
        lobby_->unregisterListener();
        clearSlots();
        ConnectorTest::TearDown();
        scene_ = nullptr;
    }

    void clearSlots() {
        lobby_->setStartGameCallback({});
        lobby_->setStartGameSmartfoxCallback({});
        lobby_->setJoinRoomCallback({});
        lobby_->setLeaveRoomCallback({});
        lobby_->setGetRandomRoomCallback({});
        lobby_->setCreateRoomCallback({});
        lobby_->setExtensionResponseCallback({});
        lobby_->setLeaveRoomThenReplayCallback({});
        lobby_->setLoginZoneCallback({});
        lobby_->setUserIdleCallback({});
        lobby_->setMapUpdateCallback({});
        lobby_->setMatchingStateCallback({});
        lobby_->setUpdateMasterCallback({});
        lobby_->setDailyGiftCallback({});
        lobby_->setDailyGiftGetRewardCallback({});
    }

    // A new connector with the lobby's listeners on it, connected.
    void freshConnector() {
        lobby_->unregisterListener();
        ServerConnector::CreateInstance();
        lobby_->registerListener();
        ASSERT_TRUE(stepUntil([] { return connector()->connected; }));
    }

    // A new connector with the lobby's listeners on it, whose first attempt was refused.
    void freshConnectorRefused() {
        lobby_->unregisterListener();
        ServerConnector::CreateInstance();
        lobby_->registerListener();
        ASSERT_NO_FATAL_FAILURE(deliverOutcome());
        ASSERT_FALSE(connector()->connected);
    }

    // Logs in through the lobby; the answers slot 9 gave.
    std::vector<bool> logIn(LoginType type = LoginType::Facebook) {
        std::vector<bool> answers;
        lobby_->requestLoginZone(type, [&answers](bool ok) { answers.push_back(ok); });
        EXPECT_TRUE(stepUntil([&] { return !answers.empty(); }));
        frames(2);
        lobby_->setLoginZoneCallback({});
        return answers;
    }

    // What the lobby sends during the call, kept instead of sent.
    static std::vector<RecordedRequest> recordedDuring(const std::function<void()>& call) {
        ClientTestControl::StartRecording();
        call();
        auto recorded = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        return recorded;
    }

    // Sends the command to the local user, then a marker, and steps until slot 7 saw the
    // marker: everything the command caused has run by then.
    void serverSends(const std::string& command, boost::shared_ptr<Sfs2X::ISFSObject> params) {
        bool marked = false;
        const auto previous = lobby_->getExtensionResponseCallback();
        lobby_->setExtensionResponseCallback([&, previous](boost::shared_ptr<BaseEvent> event) {
            if (event->Params()->GetString("cmd") == "marker") {
                marked = true;
            } else if (previous) {
                previous(event);
            }
        });
        ASSERT_TRUE(server_->sendCommand(connector()->myUserId, command, params));
        ASSERT_TRUE(server_->sendCommand(connector()->myUserId, "marker"));
        ASSERT_TRUE(stepUntil([&] { return marked; }));
        lobby_->setExtensionResponseCallback(previous);
    }

    std::vector<std::string> crashLog() const { return javaSide().sent(kCrashLogTag); }

    std::shared_ptr<gameserver::ManualClock> serverClock_;
    engine::RefPtr<engine::Scene> scene_;
    SmartfoxLayer* lobby_ = nullptr;
};

}  // namespace fortara::testing
