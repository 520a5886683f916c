// The battle scene's way back to the menu against the stand-in game server on loopback TCP: the
// lobby logged in as a guest and in a room of the server, so the leave has a room to name.
#include <gtest/gtest.h>

#include <vector>

#include "fortara/scenes/BattleSceneFixture.h"
#include "fortara/scenes/StandInServerFixture.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/util/ClientTestControl.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::SmartfoxLayer;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

using BattleSceneServerTest = WithStandInServer<BattleSceneTest>;

TEST_F(BattleSceneServerTest, BackToTheMenuInCampaignLeavesTheRoomThenReportsTheUserIdle) {
    const std::int32_t room = joinNewRoom();
    ASSERT_NE(room, 0);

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
