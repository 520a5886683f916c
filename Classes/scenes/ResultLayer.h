// The campaign result scene: pushed over the battle scene when an offline stage has ended, it
// stores what the stage's end means for the saved campaign, reports the player idle, then counts
// up the kills of each enemy slot with their dollar rewards, the boss reward, the total and the
// crate row, offers a rewarded video that pays the dollar total once more, checks for a rank
// promotion and shows the end buttons.
//
// Read from "ResultLayer.ccbi". A member the file lacks or gives with another node kind stays
// null (one assertion line) and every use of it is skipped. Engine thread only.
//
// Lifecycle: loading stores the stage's outcome (won campaign stage: the next stage current and
// open, 250 going on to 1 as the battle screen's next stage does; lost: a high-score row, then
// the run reset). Entering slides the side panel in, then opens the gate; the tally starts at the
// moment of entering and ends with the end-of-tally step, or at once through skip. The tally and
// its bookkeeping run once per scene: a later entry only slides the panel back and opens the
// gate. Without a battle screen (the developer list) only the panel, the gate and back show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "constants/GameMode.h"
#include "scenes/SceneBase.h"

namespace engine {
namespace ui {
class Button;
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class Game;
class GateLayer;
class Level;
class MultilingualButton;
class RewardedVideoAdComponent;

class ResultLayer : public SceneBase,
                    public engine::MemberVariableAssigner,
                    public engine::SelectorResolver,
                    public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ResultLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "ResultLayer";
    static constexpr const char* kLayoutFile = "ResultLayer.ccbi";
    static constexpr const char* kSourceFile = "Classes/scenes/ResultLayer";
    static constexpr const char* kTrackScreen = "scene_result";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    // Marks the amount labels among the tally's nodes; skip gives them their final amounts.
    static constexpr int kAmountTag = 100;
    // The side panel's slide and the gate's opening.
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kGateSeconds = 0.5f;
    // The first row shows this long after entering; each element waits this much after the last.
    static constexpr float kFirstRowSeconds = 0.5f;
    static constexpr float kRowGapSeconds = 0.5f;
    // One kill counted (and one score sound) per this many seconds.
    static constexpr double kSecondsPerKill = 0.15;
    // The end step waits this long after the last element showed.
    static constexpr float kEndDelaySeconds = 0.5f;
    // Campaign stages up to this one earn a crate when won; the crate row adds this height.
    static constexpr std::int32_t kLastCrateStage = 100;
    static constexpr float kCrateRowHeight = 23.4f;
    // The last rank; it has no promotion.
    static constexpr std::int64_t kTopRank = 15;
    static constexpr const char* kEndStepKey = "result_end_step";
    // After the gate has closed, the stage-start dialog waits this long.
    static constexpr float kDialogDelaySeconds = 0.1f;
    // The instant-app edition's continue and replay lead to the stage map, focused here.
    static constexpr int kInstantMapStage = 1;
    static constexpr const char* kMapScreen = "scene_map";

    // building

    // A new scene holding the result layer read for the battle screen (may be null), the layer
    // tagged 255; none when the layout file gives no result layer.
    static engine::Scene* scene(Game* game);
    // The result layer read from its layout file; none when the file's root is not one.
    static ResultLayer* openNode(Game* game);
    // A new result layer after initWithParams; none when that fails. Used by the layout loader.
    static ResultLayer* create(Game* game);
    // Keeps the battle screen (not owned), adds the try-level video (place 5) and the back key.
    virtual bool initWithParams(Game* game);

    // layout binding (only when the file addresses this layer)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // the tally

    // Builds every row with its timing and schedules the end step; once per scene.
    void setupScreen();
    // One row: the kind's kills and their amount at a point of the layer.
    void drawScoreForEnemyType(int kind, const engine::Vec2& position);
    // The end of the tally: the promotion check and the end buttons; once per scene.
    void showButtonsEnd(float elapsedSeconds);
    // Whether a rank promotion is due for the saved rank and star count. A rank below 0 counts as
    // 0 and one above 15 as 15: the number comes from a file a person can edit.
    static bool isPromotionDue(std::int64_t rank, std::int64_t stars);

    // button handlers

    void onSkipClicked();
    void onDoubleRewardClicked();
    // The end buttons. Each acts only while the gate is open: an early skip can show them while
    // the gate still opens, and the gate would then refuse to close, leaving nothing to follow.
    void onContinueClicked();
    void onReplayClicked();
    void onBackClicked();

    // the way on (needs the battle screen)

    // Both end buttons off, the battle screen on to the next stage, the gate closed, then the
    // stage-start dialog.
    void goNext();
    // As goNext, on the same stage.
    void replay();
    // The instant-app edition's continue and replay: the gate closed, 0.1 s, then the stage map
    // pushed over this scene, which stays under it; once.
    void openStageMap();
    // The stage-start dialog for the battle screen's mode and stage; its fight opens that stage
    // (as it was now) and pops this scene, a tap outside it pops to the root.
    void showStageStartDialog();
    // The shop at its tank tab; without a shop, the stage-start dialog again.
    void showShopTankDialog();
    // The tank collection picking the tank to play; once it has hidden, the stage-start dialog.
    void showCollectionTankDialog();
    // Opens the stage in the battle screen and pops this scene; once per scene.
    void callBackClicked(GameMode mode, int stage);
    // The try-a-locked-stage offer: coins or an earned try-level video run `onPlay`.
    void showTryLevelDialog(const std::string& textKey, const std::function<void()>& onPlay);

    // engine hooks

    void onEnterTransitionDidFinish() override;
    void resume() override;

    // for tests; each may be null

    Game* getGame() const { return game_; }
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::ui::Widget* getContentWidget() const { return widgetContent_; }
    engine::ui::Button* getBackButton() const { return buttonBack_; }
    engine::ui::Button* getSkipButton() const { return buttonSkip_; }
    MultilingualButton* getContinueButton() const { return buttonContinue_; }
    MultilingualButton* getReplayButton() const { return buttonReplay_; }
    engine::ui::Button* getDoubleRewardButton() const { return buttonDoubleReward_; }
    engine::ui::Text* getTotalText() const { return textTotal_; }
    RewardedVideoAdComponent* getTryLevelVideo() const { return tryLevelVideo_; }
    RewardedVideoAdComponent* getDoubleRewardVideo() const { return doubleRewardVideo_; }
    const std::vector<std::int32_t>& getEnemyRewards() const { return enemyRewards_; }
    std::int32_t getTotalDollars() const { return totalDollars_; }
    float getTallyDelay() const { return tallyDelay_; }
    const std::vector<engine::Node*>& getTallyNodes() const { return tallyNodes_; }
    bool hasTally() const { return tallied_; }
    bool hasEnded() const { return ended_; }

protected:
    ResultLayer() = default;

private:
    // The played level when there is a battle screen with one; null otherwise.
    Level* level() const;
    // What the stage's end stores: the next stage, or the high score and the run reset.
    void storeOutcome(Level* level);
    void layOutPanel();
    void onBackKey();
    // Whether the end buttons may act: the gate is open (or the layout gave none).
    bool isGateOpen() const;
    // Closes the gate, then runs `then`; at once without a gate.
    void closeGateThen(engine::FiniteTimeAction* then);
    // Gate closed, then 0.1 s, then the stage-start dialog.
    void closeGateToStageStart();
    void onDoubleRewardResult(bool earned);
    // Adds a tally node to the content panel at a point of the layer's space.
    void place(engine::Node* node, const engine::Vec2& layerPoint, const engine::Vec2& anchor);
    // The top of the content's panel picture in the layer's space; the layer's top without one.
    float panelTop() const;

    // bound from the layout file; owned through the node tree
    GateLayer* layerGate_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    float tallyDelay_ = kFirstRowSeconds;
    Game* game_ = nullptr;
    engine::ui::Button* buttonBack_ = nullptr;
    engine::ui::Button* buttonSkip_ = nullptr;
    MultilingualButton* buttonContinue_ = nullptr;
    MultilingualButton* buttonReplay_ = nullptr;
    engine::ui::Button* buttonDoubleReward_ = nullptr;
    engine::ui::Text* textTotal_ = nullptr;
    // components of the layer
    RewardedVideoAdComponent* tryLevelVideo_ = nullptr;
    std::vector<std::string> bossImages_;
    std::vector<std::int32_t> enemyRewards_;
    nlohmann::json dataBots_;
    std::int32_t totalDollars_ = 0;
    // not owned: children of the content panel
    std::vector<engine::Node*> tallyNodes_;
    RewardedVideoAdComponent* doubleRewardVideo_ = nullptr;

    // Each count label with its final count, so skip shows every row whole.
    std::vector<std::pair<engine::ui::Text*, std::int32_t>> countLabels_;
    bool won_ = false;
    bool panelIn_ = false;
    bool tallied_ = false;
    bool ended_ = false;
    bool doubleRewardPaid_ = false;
    // Set once this scene pops itself (a second pop would take the battle scene under it too)
    // or starts its way to the stage map (a second map would be pushed over the first).
    bool leaving_ = false;
};

}  // namespace fortara
