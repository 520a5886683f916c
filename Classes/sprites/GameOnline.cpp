// The battle screen's hooks of a running online match: every extension response passes the
// online level first, then the whole-battle state exchange; the partner's leave, a change of
// master and a lost connection; the restart of the match from the online result screens.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/LobbySupport.h"
#include "online/ParameterFields.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/core/EventParams.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/entities/User.h"
#include "sprites/Game.h"
#include "sprites/online/BoundedJson.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

using lobby_support::guarded;
using lobby_support::logger;
using lobby_support::windowCentre;

}  // namespace

// ---- registration

void Game::onEnter() {
    engine::ui::Widget::onEnter();
    registerListener();
}

// The hooks capture a bare this and check nothing before using it, so they must be emptied
// whenever the screen leaves the running scene; a hook left set could call a destroyed screen.
void Game::onExit() {
    engine::ui::Widget::onExit();
    unregisterListener();
}

void Game::registerListener() {
    if (!smartfox_) {
        return;
    }
    smartfox_->setExtensionResponseCallback([this](SmartfoxLayer::Event event) { onExtensionResponse(event); });
    smartfox_->setLeaveRoomCallback(
        [this](boost::shared_ptr<Sfs2X::Entities::User> user) { onPlayerLeaveRoom(user); });
    smartfox_->setUpdateMasterCallback([this](SmartfoxLayer::Params params) { onMasterUpdate(params); });
    if (ServerConnector* connector = ServerConnector::GetInstance()) {
        // Despite the name of the call, this fills the connector's one slot; unregisterListener
        // clears it by passing an empty function through the same call.
        connector->addConnectionLostCallback([this] { onConnectionLost(); });
    }
}

void Game::unregisterListener() {
    if (!smartfox_) {
        return;
    }
    smartfox_->setExtensionResponseCallback({});
    smartfox_->setLeaveRoomCallback({});
    smartfox_->setUpdateMasterCallback({});
    if (ServerConnector* connector = ServerConnector::GetInstance()) {
        connector->addConnectionLostCallback({});
    }
}

LevelCompanion* Game::onlineLevel() const {
    // The cast gives null both when there is no level and when the running level is not an online
    // one, so callers need only one test.
    return dynamic_cast<LevelCompanion*>(level_);
}

// ---- server events

void Game::onExtensionResponse(const boost::shared_ptr<Sfs2X::Core::BaseEvent>& event) {
    // A handler may pop the scene that holds this screen.
    engine::RefPtr<Game> keep(this);
    // A return inside the function passed to guarded leaves only that function. The reference
    // above is taken outside it, so the screen outlives the whole guarded call.
    guarded(__PRETTY_FUNCTION__, [&] {
        if (!event) {
            return;
        }
        // The online level sees every event, state exchange included, before the filter below. Its
        // handler may change the running level, so applyGameState looks the level up again instead
        // of reusing this pointer.
        if (LevelCompanion* level = onlineLevel()) {
            level->handleExtensionResponse(event);
        }
        const Sfs2X::Core::EventParams& values = *event->Params();
        using Kind = Sfs2X::Core::EventParams::Kind;
        if (!values.Holds("cmd", Kind::Text) || values.GetString("cmd") != kGameStateCommand) {
            return;
        }
        // Params that are missing or not an object become a null pointer, which the next test
        // catches before anything is read from it.
        const SmartfoxLayer::Params params = values.Holds("params", Kind::Object) ? values.GetSFSObject("params")
                                                                                   : SmartfoxLayer::Params();
        std::string action;
        if (!params || !online_fields::readUtfString(*params, "k_a", action, __PRETTY_FUNCTION__)) {
            return;
        }
        if (action == kAskGameState) {
            // Answered whoever asked: the server decides who hears the answer.
            answerGameState();
        } else if (action == kAnswerGameState) {
            applyGameState(*params);
        }
    });
}

void Game::answerGameState() {
    if (!smartfox_) {
        return;
    }
    auto answer = Sfs2X::SFSObject::NewInstance();
    answer->PutUtfString("k_a", kAnswerGameState);
    // dump without arguments writes compact text on one line; with no level the partner is sent
    // "{}". It throws on text that is not valid UTF-8, so this method relies on the guard in
    // onExtensionResponse.
    answer->PutUtfString("k_g_state", save().dump());
    smartfox_->sendExntesionRequest(kGameStateCommand, answer);
}

void Game::applyGameState(const Sfs2X::ISFSObject& params) {
    // Held: a load replaces it, and a refusal may still be told to it afterwards.
    engine::RefPtr<LevelCompanion> level(onlineLevel());
    // Without this test an unrequested answer could replace a battle in progress.
    if (!level || !level->isAwaitingState()) {
        logger().info("%s: a state answer this client did not wait for is dropped", __PRETTY_FUNCTION__);
        return;
    }
    // The type is tested before the value, so a missing flag or one of another type counts as no
    // success. Unlike the failures further down, this one is not reported to the level through
    // refuseStateAnswer.
    if (params.GetType("key_is_success") != Sfs2X::SFSDataType::Bool || !params.GetBool("key_is_success")) {
        logger().info("%s: a state answer not flagged a success is ignored", __PRETTY_FUNCTION__);
        return;
    }
    std::string text;
    if (!online_fields::readUtfString(params, "k_g_state", text, __PRETTY_FUNCTION__)) {
        level->refuseStateAnswer();
        return;
    }
    BoundedJson::Fault fault = BoundedJson::Fault::None;
    // The text comes from the network, so its size and nesting depth are bounded while parsing. A
    // failure does not throw: it yields a discarded value, with the cause left in fault for the
    // log.
    const nlohmann::json record =
        BoundedJson::parse(text, LevelCompanion::kMaxStateBytes, LevelCompanion::kMaxStateDepth, fault);
    if (record.is_discarded()) {
        logger().warn("%s: the received state %s; the level waits on",
                      __PRETTY_FUNCTION__, BoundedJson::describe(fault, LevelCompanion::kMaxStateBytes).c_str());
        level->refuseStateAnswer();
        return;
    }
    // load checks the whole record against the running level before it replaces it.
    if (!load(record)) {
        level->refuseStateAnswer();
    }
}

void Game::onPlayerLeaveRoom(const boost::shared_ptr<Sfs2X::Entities::User>& user) {
    FORTARA_BREADCRUMB();
    engine::RefPtr<Game> keep(this);
    guarded(__PRETTY_FUNCTION__, [&] {
        if (LevelCompanion* level = onlineLevel()) {
            level->handlePlayerLeaveRoom(user);
        }
    });
}

void Game::onMasterUpdate(const boost::shared_ptr<Sfs2X::ISFSObject>& params) {
    FORTARA_BREADCRUMB();
    guarded(__PRETTY_FUNCTION__, [&] {
        std::int32_t userId = 0;
        // The tests run left to right, so params is checked before it is dereferenced. If one
        // fails, the master flag keeps its earlier value.
        if (!onlineLevel() || !params || !online_fields::readInt(*params, "key_user_id", userId, __PRETTY_FUNCTION__)) {
            return;
        }
        const ServerConnector* connector = ServerConnector::GetInstance();
        // The flag is cleared as well as set: with a local id of 7, an update naming 7 gives true
        // and one naming 8 gives false. Without a connector it becomes false.
        DataManager::getInstance().master = connector != nullptr && userId == connector->myUserId;
    });
}

void Game::onConnectionLost() {
    guarded(__PRETTY_FUNCTION__, [&] {
        // The toast goes up before the scenes are popped. Popping may release this screen, so
        // nothing after it may touch a member.
        PopupManager::getInstance().addPopupText(kDisconnectedToastTag, kDisconnectedToastKey,
                                                 windowCentre());
        engine::Director::getInstance()->popToRootScene();
    });
}

// ---- restarts from the result screens

void Game::dropPartnerPlayers() {
    if (!level_) {
        return;
    }
    const DataManager& data = DataManager::getInstance();
    // Taken by reference, so the erase edits the level's own list.
    std::vector<Player*>& players = level_->getPlayers();
    // Null entries go too, and the order of the rest is kept: a list of partner, null, local
    // player ends as just the local player.
    players.erase(std::remove_if(players.begin(), players.end(),
                                 [&data](const Player* player) { return player == nullptr || !data.isMe(player); }),
                  players.end());
}

void Game::replayOnlineMode() {
    FORTARA_BREADCRUMB();
    if (!smartfox_) {
        return;
    }
    dropPartnerPlayers();
    restartMatch(false);
}

void Game::playNextOnlineMode() {
    FORTARA_BREADCRUMB();
    if (!smartfox_) {
        return;
    }
    dropPartnerPlayers();
    // This must come first: it moves levelNo_ to the next stage, which is then copied into the
    // shared game info before the lobby is asked to restart.
    changeLevelNext();
    if (const auto info = DataManager::getInstance().getGameInfo()) {
        info->level = levelNo_;
    }
    restartMatch(true);
}

void Game::restartMatch(bool nextStage) {
    // A weak pointer, so the waiting start function does not keep the token alive itself. Callers
    // have already checked smartfox_, which is used here without a test.
    const std::weak_ptr<bool> alive = liveness_;
    smartfox_->restartCompanion([this, alive, nextStage] {
        // The captured this may dangle by now, so this test has to come before any use of a
        // member.
        if (alive.expired()) {
            logger().info("%s: the match restarted after its battle screen was gone", __PRETTY_FUNCTION__);
            return;
        }
        guarded(__PRETTY_FUNCTION__, [&] {
            engine::RefPtr<Game> keep(this);
            if (mode_ == GameMode::PvP) {
                // A wallet that cannot pay fails without a message; the duel goes on.
                std::string refused;
                IAPManager::getInstance().buyItem(kDuelTicket, &refused);
                if (!refused.empty()) {
                    logger().info("%s: the duel ticket was not bought: %s", __PRETTY_FUNCTION__, refused.c_str());
                }
            }
            const auto info = DataManager::getInstance().getGameInfo();
            // The condition groups as (nextStage || !info). With levelNo_ at 1002 and the game
            // info at 1003, a replay plays 1003, while a next stage, or a replay without game
            // info, plays 1002.
            playLevel(nextStage || !info ? levelNo_ : info->level);
            // Popped last, so the new level is in place before the result screen above this one
            // goes away.
            engine::Director::getInstance()->popScene();
        });
    });
}

void Game::playerNotRevive() {
    if (smartfox_) {
        smartfox_->requestNotRevive();
    }
}

void Game::onShouldResumeGame() {
    if (LevelCompanion* level = onlineLevel()) {
        // This is the online level's own resumeGame, not the method of the same name in this
        // class.
        level->resumeGame();
    }
}

}  // namespace fortara
