// The battle scene in an online match on the manual clock: a connector whose client records
// what it would send (nothing leaves), the lobby object in the battle screen, the local user's
// id on the first player's tank.
#pragma once

#include <string>
#include <vector>

#include "fortara/scenes/BattleSceneFixture.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/ServerConnector.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/tanks/Player.h"

namespace fortara_test {

class OnlineBattleTest : public BattleSceneTest {
protected:
    static constexpr int kMe = 7;

    void SetUp() override {
        BattleSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Sfs2X::Util::ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ::ServerConnector::CreateInstance();
        ::ServerConnector::GetInstance()->myUserId = kMe;
        Sfs2X::Util::ClientTestControl::StartRecording();
    }
    void TearDown() override {
        Sfs2X::Util::ClientTestControl::StopRecording();
        ::ServerConnector::DestroyInstance();
        Sfs2X::Util::ClientTestControl::ClearEndpointOverride();
        BattleSceneTest::TearDown();
    }

    // The first node of that kind in the running scene, depth first.
    template <class T>
    T* findShown() const {
        return findUnder<T>(director_->getRunningScene());
    }
    template <class T>
    static T* findUnder(engine::Node* root) {
        for (engine::Node* child : root->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
            if (T* found = findUnder<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    static fortara::Player* player(fortara::GameLayer* layer) {
        return layer->getGameWidget()->getLevel()->getPlayers().front();
    }
    // A match of the mode through its spawn shield, its first player the local user's tank.
    fortara::GameLayer* runningOnline(fortara::GameMode mode = fortara::GameMode::Companion) {
        // As the pre-match room leaves it: the battle screen then takes the lobby object in.
        fortara::DataManager::getInstance().getGameInfo()->mode = mode;
        fortara::GameLayer* layer = pushRunning(mode, 1);
        if (layer) {
            player(layer)->setId(kMe);
            run(fortara::Player::kSpawnShieldSeconds + 0.5f);
        }
        return layer;
    }
    // The extension requests of one command recorded since the last `forgetSent`.
    static std::vector<Sfs2X::Util::RecordedRequest> sent(const std::string& command) {
        std::vector<Sfs2X::Util::RecordedRequest> out;
        for (const Sfs2X::Util::RecordedRequest& request : Sfs2X::Util::ClientTestControl::Recorded()) {
            if (request.type == Sfs2X::Util::RecordedRequest::Type::Extension && request.command == command) {
                out.push_back(request);
            }
        }
        return out;
    }
    static void forgetSent() {
        Sfs2X::Util::ClientTestControl::StopRecording();
        Sfs2X::Util::ClientTestControl::StartRecording();
    }
};

}  // namespace fortara_test
