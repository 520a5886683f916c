// The stage map: the 250 campaign stages in pages of twelve thumbnails (three rows of four),
// with a backward and a forward button that turn the page behind the closed gate, and a home
// button that leaves. A tap on an open stage opens the stage-start dialog in campaign mode,
// whose fight starts the battle scene; a closed stage shows the stage-locked warning. The
// dialog's buy and collection buttons detour through the tank shop or the tank picker and come
// back to a fresh stage-start dialog. In game mode 3 the co-op pre-match room uses the map as
// its stage picker: an open stage goes to the select-map callback and the map closes.
//
// Read from "interfaces/MapLayer.ccbi" (root class "MapLayer"). A member the file lacks or gives
// with another node kind stays null (one assertion line) and each use of it is skipped.
// Engine thread only.
//
// Lifecycle: built with the gate closed and the side widgets out of view, the page of the focus
// drawn; each time the layer enters the running scene it refocuses on the saved current stage
// when that is ahead; when the enter transition has finished the side widgets slide in (0.3 s)
// and the gate opens (0.5 s). From then on it is idle, and only then do stage taps count; it
// leaves with the gate closed and the side widgets slid out.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "constants/GameMode.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class FiniteTimeAction;
class NodeLoaderLibrary;
namespace ui {
class Button;
class Widget;
}  // namespace ui
}  // namespace engine

namespace qv::stagekit {
class Dialog;
}

namespace fortara {

class GateLayer;
class MapWidget;
class RewardedVideoAdComponent;

class MapLayer : public SceneBase,
                 public engine::MemberVariableAssigner,
                 public engine::SelectorResolver,
                 public engine::NodeLoaderListener {
public:
    using SelectMapCallback = std::function<void(int stage)>;
    using Loader = qv::GenericLoader<MapLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "MapLayer";
    static constexpr const char* kLayoutFile = "interfaces/MapLayer.ccbi";
    static constexpr const char* kTrackScreen = "scene_map";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;

    // The campaign's stages; the page buttons wrap at both ends.
    static constexpr int kFirstStage = 1;
    static constexpr int kLastStage = 250;
    // A page: three rows of four thumbnails; a page turn moves the focus by a whole page.
    static constexpr int kColumns = 4;
    static constexpr int kRows = 3;
    static constexpr int kStagesPerPage = kColumns * kRows;
    // The page container's margins in points: room for the title above, a strip below, and a
    // gap between rows.
    static constexpr float kTopMargin = 50.f;
    static constexpr float kBottomMargin = 10.f;
    static constexpr float kRowGap = 10.f;
    // The gate's doors, the side widgets' slide, and the pause between a page turn's close and
    // reopen.
    static constexpr float kGateSeconds = 0.5f;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kPageTurnPauseSeconds = 0.1f;

    // building

    // A new scene holding the map read for the focus stage, the layer tagged 255; none when the
    // layout file gives no map.
    static engine::Scene* scene(int level);
    // The map read from its layout file for the focus stage; none when the file's root is not one.
    static MapLayer* openNode(int level);
    // A new map after initWithParams; none when that fails. Used by the layout loader.
    static MapLayer* create(int level);
    // A new library with the map's loader (for the focus stage), the gate's, the translated
    // text's and button's and the toolkit's button, text and widget loaders.
    static engine::NodeLoaderLibrary* createLoaderLibrary(int level);

    // the companion room's interface

    virtual GameMode getGameMode() const { return gameMode_; }
    virtual void setGameMode(GameMode mode) { gameMode_ = mode; }
    virtual SelectMapCallback getSelectMapCallback() const { return selectMapCallback_; }
    virtual void setSelectMapCallback(SelectMapCallback callback) { selectMapCallback_ = std::move(callback); }

    // The screen base's set-up, the focus brought into 1..250, campaign mode, the back key
    // (home) and the free-reward video component. True.
    virtual bool initWithParams(int level);

    // layout binding (only when the file addresses this map)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    // Side widgets sized and moved out of view, the home button hidden in the instant-app
    // edition, the background, the first page.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // buttons (the back key is home too)

    virtual void onBackwardClicked();
    virtual void onForwardClicked();
    virtual void onHomeClicked();
    // A thumbnail's tap: counts only while the gate is open and still and no dialog the map
    // opened is up or waiting to show.
    virtual void onMapClicked(int stage);

    // pages

    // Rebuilds the page that holds the focus stage.
    void drawMaps();
    // Above 250 becomes 1, 0 or less becomes 250.
    void fixFocusLevel();
    // The first stage of the page that holds `focus`, less one (0, 12, ..., 240).
    static int pageStart(int focus);

    // dialogs over the map

    // The campaign stage-start dialog for the selected stage, its fight starting the stage.
    void showStageStartDialog();
    // The stage-start dialog's buy button: the shop at its tank tab, whose back button brings a
    // fresh stage-start dialog.
    void showShopTankDialog();
    // The stage-start dialog's collection button: the tank picker, its pick saved, and a fresh
    // stage-start dialog when it closes.
    void showCollectionTankDialog();
    // The try-a-locked-stage offer; `action` runs once the try is earned (coins or a video).
    void showTryLevelDialog(const std::function<void()>& action);

    // engine hooks

    void onEnterTransitionDidFinish() override;
    // Resumes, then refocuses on the saved current stage when it is ahead of the focus.
    void resume() override;

    // for tests; the nodes may be null

    int getFocusLevel() const { return focusLevel_; }
    int getSelectedLevel() const { return selectedLevel_; }
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::ui::Widget* getRightWidget() const { return widgetRight_; }
    engine::ui::Widget* getMapsWidget() const { return widgetMaps_; }
    engine::ui::Button* getHomeButton() const { return buttonHome_; }
    RewardedVideoAdComponent* getRewardedAdComponent() const { return rewardedAdComponent_; }
    // The thumbnail of the stage on the current page, or none.
    MapWidget* getThumbnail(int stage) const;
    // The side widgets' slide distance the layout gave them.
    float getSideWidth() const { return sideWidth_; }
    std::size_t getOpenDialogCount() const { return openDialogs_; }

protected:
    MapLayer() = default;

private:
    // Whether the gate is open and still (a map without a gate counts as open).
    bool isGateOpen() const;
    // The gate's close or open over 0.5 s, then `then` (may be null); without a gate `then`
    // runs at once.
    void closeGateThen(engine::FiniteTimeAction* then);
    void openGateThen(engine::FiniteTimeAction* then);
    // Gate closed, side widgets out, then `leave` (the pop or the scene change).
    void leaveThen(std::function<void()> leave);
    // Page turn by `delta` stages behind the closed gate.
    void turnPage(int delta);
    // Shows a dialog the map opened at the top level and counts it until it has been hidden.
    bool showMapDialog(qv::stagekit::Dialog* dialog);
    // The stage-start dialog's fight, once the dialog has hidden: the stage it shows starts
    // when it is open.
    void startStage(int stage);
    void layOutSides();

    // bound from the layout file; owned through the node tree
    GateLayer* layerGate_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetRight_ = nullptr;
    engine::ui::Widget* widgetMaps_ = nullptr;
    engine::ui::Button* buttonHome_ = nullptr;

    int focusLevel_ = kFirstStage;
    int selectedLevel_ = 0;
    GameMode gameMode_ = GameMode::Campaign;
    SelectMapCallback selectMapCallback_;
    // A component of this layer; the layer owns it.
    RewardedVideoAdComponent* rewardedAdComponent_ = nullptr;
    float sideWidth_ = 0.f;
    // Dialogs the map opened that are shown or waiting to show.
    std::size_t openDialogs_ = 0;
};

}  // namespace fortara
