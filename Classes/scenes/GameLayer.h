// The scene every battle runs in: a thin shell around the battle screen (fortara::Game) with the
// on-screen controls on top, the embedded pause panel, the side panels that slide in before the
// gate opens, the pause, back, booster and download buttons, the developer buttons, and the
// end-of-stage ad components hung on itself.
//
// Read from "interfaces/GameLayer.ccbi", which embeds the battle screen's own file and the pause
// panel's the way the battle screen embeds its gate: their loaders read those files. A member the
// file lacks or gives with another node kind stays null (one assertion line) and every use of it
// is skipped. Engine thread only.
//
// Lifecycle: built with the level opened and the gate closed, the side panels out of sight; when
// its entry transition has finished the panels slide in (0.3 s), then the battle screen starts
// (the gate opens over 0.5 s, then the level runs). Pause and resume are refused while the gate
// moves, before that first start, and once the way back to the menu has begun.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "constants/BonusType.h"
#include "constants/GameMode.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class Scale9Sprite;
namespace ui {
class Button;
class ControlButton;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class Bonus;
class Game;
class HUDLayer;
class InterstitialAdComponent;
class PauseLayer;
class RewardedVideoAdComponent;

// One row of the developer bonus list: the pickup it spawns and its label.
struct BonusDebugEntry {
    BonusType type;
    const char* label;
};

// The developer bonus list, in the order it shows.
inline constexpr BonusDebugEntry BonusDebugEntries[] = {
    {BonusType::Grenade,   "Create Grenade"},
    {BonusType::Helmet,    "Create Helmet"},
    {BonusType::Ship,      "Create Ship"},
    {BonusType::Shovel,    "Create Shovel"},
    {BonusType::Tank,      "Create Tank"},
    {BonusType::Timer,     "Create Timer"},
    {BonusType::Money500,  "Create 500"},
    {BonusType::Money1000, "Create 1000"},
    {BonusType::Money2000, "Create 2000"},
    {BonusType::Money3000, "Create 3000"},
    {BonusType::Small,     "Create Small"},
};

class GameLayer : public SceneBase,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver,
                  public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<GameLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "GameLayer";
    static constexpr const char* kLayoutFile = "interfaces/GameLayer.ccbi";
    static constexpr const char* kSourceFile = "Classes/scenes/GameLayer";
    static constexpr const char* kTrackScreen = "scene_game";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    // The controls sit above the battle screen and the side panels.
    static constexpr int kHudZOrder = 10;
    // The developer bonus list covers everything of the battle.
    static constexpr int kBonusListZOrder = 100;
    static constexpr int kBonusListTag = 187;
    // The side panels' and the pause panel's slides.
    static constexpr float kSlideSeconds = 0.3f;
    // The gate's doors when pausing and resuming.
    static constexpr float kGateSeconds = 0.5f;
    // The list goes this long after a choice, so the tap's highlight is seen.
    static constexpr float kBonusListRemoveSeconds = 0.3f;
    // Marks the waiting install request: a second tap before it runs finds it and does nothing.
    static constexpr int kInstallRequestTag = 1;
    // Developer pickups land on the 8-point grid of the 416-point map, 8 to 408 on both axes.
    static constexpr int kBonusGridStep = 8;
    static constexpr int kBonusGridCells = 51;
    static constexpr const char* kBonusToastTag = "bonus_toast";
    static constexpr const char* kNoBonusLeftKey = "no_bonus_left_key";

    // building

    // A new scene holding the battle scene read for the mode and stage, the layer tagged 255;
    // none when the layout file gives no battle scene.
    static engine::Scene* scene(GameMode mode, int stage);
    // The battle scene read from its layout file; none when the file's root is not one.
    static GameLayer* openNode(GameMode mode, int stage);
    // A new battle scene after initWithParams; none when that fails. Used by the layout loader.
    static GameLayer* create(HUDLayer* hud, GameMode mode);
    // Keeps the controls (a child at z-order 10 when there are any), the back key, and the two
    // end-of-stage ad components unless the mode is 0. True.
    virtual bool initWithParams(HUDLayer* hud, GameMode mode);

    // layout binding (only when the file addresses this scene)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // the battle

    Game* getGameWidget() const { return widgetGame_; }
    // Stops the battle, closes the gate and slides the pause panel in.
    void pauseGame();
    // Opens the gate, resumes the battle once it is open and slides the pause panel out.
    void resumeGame();
    // A new pickup of the kind at a random grid point, active and hidden; the caller adds it
    // to the level.
    Bonus* spawnBonus(BonusType type);

    // button handlers

    void onPauseClicked();
    void onItemClicked();
    void onDownloadClicked();
    // developer control buttons (shown in developer mode only)
    void onPassClicked(engine::Ref* sender, int controlEvent);
    void onBonusClicked(engine::Ref* sender, int controlEvent);
    void onAdToggleClicked(engine::Ref* sender, int controlEvent);
    void onFailClicked(engine::Ref* sender, int controlEvent);

    // engine hooks

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void resume() override;

    // for the end of a stage and for tests; each may be null

    GameMode getGameMode() const { return mode_; }
    HUDLayer* getHud() const { return hud_; }
    PauseLayer* getPauseLayer() const { return layerPause_; }
    engine::Scale9Sprite* getTopBanner() const { return spriteTop_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::ui::Widget* getRightWidget() const { return widgetRight_; }
    engine::ui::Button* getPauseButton() const { return buttonPause_; }
    engine::ui::Button* getBackButton() const { return buttonBack_; }
    engine::ui::Button* getDownloadButton() const { return buttonDownload_; }
    engine::ui::Button* getItemButton() const { return _buttonItem; }
    engine::ui::ControlButton* getBonusButton() const { return buttonBonus_; }
    engine::ui::ControlButton* getPassButton() const { return buttonPass_; }
    engine::ui::ControlButton* getFailButton() const { return buttonFail_; }
    engine::ui::ControlButton* getAdButton() const { return buttonAd_; }
    RewardedVideoAdComponent* getRewardedAdComponent() const { return rewardedAdComponent_; }
    InterstitialAdComponent* getInterstitialAdComponent() const { return interstitialAdComponent_; }
    std::int32_t getAdCounter() const { return adCounter_; }
    // The side panels' width the layout gave them: half of what the gate leaves of the scene.
    float getSideWidth() const { return sideWidth_; }
    // Whether the way back to the menu has begun (the scene is on its way out).
    bool isLeaving() const { return leaving_; }

    // ---- the end of a stage

    // An outcome waits this long before the gate closes, so the last explosion is seen; a
    // boss stage longer, for the boss's own.
    static constexpr float kResultWaitSeconds = 1.0f;
    static constexpr float kBossResultWaitSeconds = 1.5f;
    // The wait and the ad's follow-ups carry this tag, so a new stage drops a stale one.
    static constexpr int kEndOfStageTag = 2;
    // The ad cycle: every k-th end-of-stage ad is the rewarded video, at this remainder.
    static constexpr std::int64_t kDefaultAdCycle = 4;
    static constexpr std::int64_t kVideoTurn = 3;
    // The rate prompt's chance: a draw of 0 to 100 below this.
    static constexpr int kRateDrawMax = 100;
    static constexpr int kRateDrawBelow = 31;
    static constexpr const char* kReviveScreen = "dialog_asking_revive";
    static constexpr const char* kResultScreen = "scene_result";

    // Leaves the battle for the result scene: online battles at once behind the closed gate,
    // offline ones after the wait and the end-of-stage ad.
    void showResult(Game* game);
    // Opens the revive offer that fits the edition and the battle's mode.
    void showRevive(Game* game);
    // Shows the end-of-stage ad, if any, then runs `done` once.
    void showAdEndGame(std::function<void()> done);
    // The online mode's result scene pushed over the battle scene, without a transition.
    void pushOnlineResult(Game* game);
    // The end-of-stage analytics: the play event by outcome, then the open event to the result.
    void trackEndGame();
    // The battle screen's outcome reports. Only a stage's first one acts; a revive or the
    // next stage's start lets the next one act.
    void passGame();
    void failGame();
    void endGame();
    // Not asked by the end of a stage itself.
    bool shouldShowRateDialog();
    // From a stage's outcome until a revive or the next stage starts.
    bool isStageEnding() const { return outcome_ != Outcome::None; }

protected:
    GameLayer() = default;

    // The scene's layout file read with `makeScene` building its root and the battle screen in
    // `mode` for the stage; none when the file's root is not a battle scene.
    using SceneMaker = std::function<GameLayer*(HUDLayer*)>;
    static GameLayer* readScene(GameMode mode, int stage, const SceneMaker& makeScene);

private:
    // The back key: resume when the battle screen reports itself paused, pause otherwise.
    void onBackKey();
    // Puts the panel's left edge at that x of this scene (its parent keeps its own place).
    void placeAtSceneX(engine::Node* panel, float sceneX) const;
    // Whether a pause or resume may act now: the battle has started, the scene is not leaving
    // and the gate is not moving.
    bool canTogglePause() const;
    // The pause panel's back-to-menu action: leave the room, report idle, campaign mode, save
    // the player, slide out and pop the scene, once.
    void backToMenu();
    void layOutPanels();
    void showBonusList();

    // bound from the layout file; owned through the node tree
    engine::Scale9Sprite* spriteTop_ = nullptr;
    PauseLayer* layerPause_ = nullptr;
    Game* widgetGame_ = nullptr;
    // a child of the scene at z-order 10; may be null
    HUDLayer* hud_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetRight_ = nullptr;
    engine::ui::Button* buttonDownload_ = nullptr;
    engine::ui::Button* buttonPause_ = nullptr;
    engine::ui::Button* buttonBack_ = nullptr;
    engine::ui::Button* _buttonItem = nullptr;
    engine::ui::ControlButton* buttonBonus_ = nullptr;
    engine::ui::ControlButton* buttonPass_ = nullptr;
    engine::ui::ControlButton* buttonFail_ = nullptr;
    engine::ui::ControlButton* buttonAd_ = nullptr;
    TransitionActionBuilder pauseTransition_;
    // components of the scene; null in GameMode 0
    RewardedVideoAdComponent* rewardedAdComponent_ = nullptr;
    InterstitialAdComponent* interstitialAdComponent_ = nullptr;
    std::int32_t adCounter_ = 0;

    GameMode mode_ = GameMode::None;
    float sideWidth_ = 0.f;
    bool started_ = false;
    bool leaving_ = false;

    // the end of a stage
    enum class Outcome {
        None,      // the stage runs
        Reviving,  // lost, the revive offer stands
        Ending,    // on the way to a result scene
    };
    // Whether the battle's own mode is an online one: the shared settings may still say
    // online after an earlier online attempt.
    bool isOnlineBattle(const Game* game) const;
    // The instant-app edition's offer; without one the stage ends as game over.
    void showInstantRevive(Game* game);
    void setOutcomeCallbacks();
    // A new stage starts here: outcomes act again, a stale wait goes.
    void resetOutcome();
    Outcome outcome_ = Outcome::None;
};

}  // namespace fortara
