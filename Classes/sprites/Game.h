// The battle screen: frames one play-field between two side panels under the two-door gate,
// shows the stage, lives, enemies left, time and dollars, and advances the level in a fixed
// step of 1/60 s. The level decides that a stage has ended; the screen then saves the campaign
// progress and calls back the battle scene that hosts it. In the two online modes it also
// carries the match's server hooks (GameOnline.cpp).
//
// Read from "interfaces/Game" through a "Game" loader; a member the file lacks or gives with
// another node type stays null and every use of it is skipped. Engine thread only.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "constants/GameMode.h"
#include "engine/base/Geometry.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/ui/Widget.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "sprites/PanelFitter.h"
#include "sprites/Persistable.h"

namespace engine {
class ClippingRectangleNode;
class FiniteTimeAction;
class Menu;
class NodeLoaderLibrary;
class Scale9Sprite;
class Sprite;
namespace ui {
class Text;
}
}  // namespace engine

namespace store {
class StoreEventListener;
}

namespace Sfs2X {
class ISFSObject;
namespace Core {
class BaseEvent;
}
namespace Entities {
class User;
}
}  // namespace Sfs2X

namespace fortara {

class GateLayer;
class HUDLayer;
class Level;
class LevelCompanion;
class Player;
class SmartfoxLayer;

class Game : public engine::ui::Widget,
             public engine::MemberVariableAssigner,
             public engine::NodeLoaderListener,
             public Persistable {
public:
    using Callback = std::function<void()>;
    using PlayerCallback = std::function<void(Player*)>;
    using Loader = qv::GenericLoader<Game, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "Game";
    static constexpr const char* kLayoutFile = "interfaces/Game";
    // The level advances only in whole steps of this many seconds (1/60 as a 32-bit float).
    static constexpr float kStepSeconds = 0.016666668f;
    // The gate opens over this long before the level starts.
    static constexpr float kGateSeconds = 0.5f;
    // Stage ranges: the duel plays the four duel maps, every other mode the campaign's.
    static constexpr std::int32_t kFirstDuelStage = 1001;
    static constexpr std::int32_t kLastDuelStage = 1004;
    static constexpr std::int32_t kFirstStage = 1;
    static constexpr std::int32_t kLastStage = 250;
    // Boss stages: every fifth up to this one.
    static constexpr std::int32_t kLastBossStage = 150;
    static constexpr std::int32_t kBossStageEvery = 5;
    // The field clip is this much smaller than the battlefield area, for the border.
    static constexpr float kBorderInset = 8.f;
    // The game-over picture: rise, hold, fade.
    static constexpr const char* kGameOverFrame = "game-over.png";
    static constexpr float kGameOverRiseSeconds = 1.0f;
    static constexpr float kGameOverHoldSeconds = 1.0f;
    static constexpr float kGameOverFadeSeconds = 0.8f;
    static constexpr const char* kCheckFrame = "check.png";
    static constexpr const char* kUncheckFrame = "uncheck.png";
    static constexpr const char* kTrackScreen = "scene_game";
    static constexpr const char* kSourceFile = "Classes/sprites/Game";
    // The whole-battle state exchange between the two clients of a match.
    static constexpr const char* kGameStateCommand = "cmd_game_state";
    static constexpr const char* kAskGameState = "ask_game_state";
    static constexpr const char* kAnswerGameState = "answer_game_state";
    // The duel's ticket, bought again for every restart of a duel.
    static constexpr const char* kDuelTicket = "play_pvp_id_key";
    static constexpr const char* kDisconnectedToastTag = "_server_disconnected_";
    static constexpr const char* kDisconnectedToastKey = "server_disconnected_key";

    // creation

    // The screen after initWithParams; none when that fails.
    static Game* create(HUDLayer* hud, GameMode mode, std::int32_t stage);
    // Developer screens: "interfaces/Game" read with its own loaders (mode 0, stage 1), sized.
    static Game* create(HUDLayer* hud, const engine::Size& size);
    // A "Game" loader whose nodes are create(hud, mode, stage).
    static Loader* createLoader(HUDLayer* hud, GameMode mode, std::int32_t stage);
    // The loaders "interfaces/Game" needs besides "Game" itself (the gate, the clip, the widgets).
    static void registerLayoutLoaders(engine::NodeLoaderLibrary* library);
    ~Game() override;

    virtual bool initWithParams(HUDLayer* hud, GameMode mode, std::int32_t stage);
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    // Checks the whole record first (a refused one leaves the running level playing), then a
    // fresh level of the stage reads its "level"; answers the level's answer.
    bool load(const nlohmann::json& record) override;
    // {"level": the level's record} ({} without a level); its compact text becomes the online
    // data store's state text.
    nlohmann::json save() const override;

    // callbacks (each kept by copy; an empty one is skipped)

    void setEndGameCallback(Callback callback) { endGameCallback_ = std::move(callback); }
    void setPassGameCallback(Callback callback) { passGameCallback_ = std::move(callback); }
    void setFailGameCallback(Callback callback) { failGameCallback_ = std::move(callback); }
    void setPlayerNoLiveCallback(PlayerCallback callback) { playerNoLiveCallback_ = std::move(callback); }

    // running the battle

    void startGame();
    void pauseGame();
    void resumeGame();
    void closeGate(float duration, engine::FiniteTimeAction* action);
    void openGate(float duration, engine::FiniteTimeAction* action);
    bool isGamePaused() const { return paused_; }
    void passLevel();
    void failLevel();
    void endGame();
    void openLevel(std::int32_t stage);
    void playLevel(std::int32_t stage);
    void changeLevelNext();
    void savePlayerData();
    void execute(float dt);
    void updateAutoPlay();
    static bool isCampaignOver();
    static void setCampaignOver(bool over);
    // The fixed step: the frame's time in whole steps, then the end-of-level checks.
    void update(float dt) override;

    // online hooks (modes 3 and 4; without the lobby object each does nothing)

    // Entering the running scene registers the hooks, leaving it unregisters them.
    void onEnter() override;
    void onExit() override;
    // The lobby's extension-response, leave-room and master-update slots, then the connector's
    // connection-lost slot, set to this screen's handlers in that order.
    void registerListener();
    // The same four slots emptied in the same order.
    void unregisterListener();
    // Every extension response: the online level's first, then the state exchange. Never throws.
    void onExtensionResponse(const boost::shared_ptr<Sfs2X::Core::BaseEvent>& event);
    void onPlayerLeaveRoom(const boost::shared_ptr<Sfs2X::Entities::User>& user);
    // The master flag: whether the object's "key_user_id" is the local user's id.
    void onMasterUpdate(const boost::shared_ptr<Sfs2X::ISFSObject>& params);
    // The disconnected toast, then back to the menu; nothing is saved.
    void onConnectionLost();
    // The partner's tanks leave the player list and the lobby is asked to restart the match on
    // the same stage (replay) or the next one; the restart plays it in this screen, or does
    // nothing once the screen is gone.
    void replayOnlineMode();
    void playNextOnlineMode();
    // Tells the server the local player declines to revive.
    void playerNotRevive();
    void onShouldResumeGame();
    // The lobby object in the online modes, else null.
    SmartfoxLayer* getLobby() const { return smartfox_; }

    // The player's auto-play switch, as the check box flips it.
    bool isAutoPlay() const { return autoPlay_; }
    void toggleAutoPlay();

    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Widget* getLeftPanelWidget() const { return widgetLeft_; }
    engine::ui::Widget* getRightPanelWidget() const { return widgetRight_; }
    engine::ui::Widget* getWidgetBattleField() const { return widgetBattlefield_; }
    Level* getLevel() const { return level_; }
    GameMode getGameMode() const { return mode_; }
    std::int32_t getLevelNo() const { return levelNo_; }
    std::int32_t getLastScore() const { return lastScore_; }
    float getAccumulator() const { return accumulator_; }

    // the bound texts and flags, for tests; each may be null
    engine::ui::Text* getTimeText() const { return textTime_; }
    engine::ui::Text* getDollarText() const { return textScore_; }
    engine::ui::Text* getLivesText() const { return textPlayerLive_; }
    engine::ui::Text* getStageText() const { return textLevel_; }
    engine::ui::Text* getEnemiesText() const { return textEnemyLeft_; }
    engine::Sprite* getBossFlag() const { return flagBoss_; }
    engine::Sprite* getNormalFlag() const { return flagNormal_; }
    engine::Menu* getAutoMenu() const { return menuAuto_; }
    engine::ui::Widget* getContentWidget() const { return widgetContent_; }

    // The texts from the level (nothing without one).
    void updateGameInfo(Level* level);
    void updateTextDollar();
    // Every text, flag and menu of the two side panels inside its panel's width (PanelFitter);
    // the battle scene calls it once it has sized the panels, and a changed text calls it again.
    void fitPanels();
    // The points at the top of both side panels that the scene covers (the instant-app banner).
    void setPanelTopInset(float points);

protected:
    Game();
    // The level of a stage for this mode; none when the stage cannot be opened. The one place
    // levels are made, so a test can hand in its own.
    virtual Level* createLevel(std::int32_t stage);

private:
    void setupLevel(Level* level);
    // The online level of the running stage, or null.
    LevelCompanion* onlineLevel() const;
    // The answer to a state request: the compact text of save().
    void answerGameState();
    // A received answer: applied only when flagged a success and its record checks out.
    void applyGameState(const Sfs2X::ISFSObject& params);
    // The partner's tanks out of the player list (their nodes stay on the field).
    void dropPartnerPlayers();
    // The lobby's restart with the start function of a replay (`nextStage` false) or of the
    // next stage; the function holds the liveness token and does nothing once it is cleared.
    void restartMatch(bool nextStage);
    void createMenuAuto();
    void releaseControls();
    void setControlsVisible(bool visible);
    static void runCallback(const Callback& callback);
    Player* firstPlayer() const;

    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetRight_ = nullptr;
    engine::Scale9Sprite* spriteBorder_ = nullptr;
    engine::ClippingRectangleNode* clipperBattlefield_ = nullptr;
    engine::ui::Widget* widgetBattlefield_ = nullptr;
    GateLayer* layerGate_ = nullptr;
    Level* level_ = nullptr;
    HUDLayer* hud_ = nullptr;
    engine::ui::Text* textTime_ = nullptr;
    engine::ui::Text* textScore_ = nullptr;
    engine::ui::Text* textPlayerLive_ = nullptr;
    engine::ui::Text* textLevel_ = nullptr;
    engine::ui::Text* textEnemyLeft_ = nullptr;
    engine::Sprite* flagBoss_ = nullptr;
    engine::Sprite* flagNormal_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::ui::Text* textMyPoint_ = nullptr;
    engine::ui::Text* textEnemyPoint_ = nullptr;
    engine::Node* nodeLevel_ = nullptr;
    engine::Node* nodeScore_ = nullptr;
    engine::Node* nodePlayerLive_ = nullptr;
    engine::Node* nodeEnemyLeft_ = nullptr;
    engine::Node* nodeMyPoint_ = nullptr;
    engine::Node* nodeEnemyPoint_ = nullptr;
    engine::Menu* menuAuto_ = nullptr;
    PanelFitter leftFitter_;
    PanelFitter rightFitter_;
    bool autoPlay_ = false;
    GameMode mode_ = GameMode::None;
    std::int32_t levelNo_ = 0;
    std::unique_ptr<store::StoreEventListener> walletListener_;
    bool paused_ = true;
    std::int32_t lastScore_ = 0;
    Callback endGameCallback_;
    Callback passGameCallback_;
    Callback failGameCallback_;
    PlayerCallback playerNoLiveCallback_;
    float accumulator_ = 0.f;
    SmartfoxLayer* smartfox_ = nullptr;
    // Set by the first onNodeLoaded.
    bool layoutLoaded_ = false;
    // Held by the start functions this screen hands the process-wide lobby; cleared when the
    // screen is destroyed, so a start that comes later finds no screen to act on.
    std::shared_ptr<bool> liveness_ = std::make_shared<bool>(true);
};

}  // namespace fortara
