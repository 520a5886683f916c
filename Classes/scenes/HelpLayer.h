// The help screen, pushed over the main menu and popped back to it: four tabs (enemies, bosses,
// bonuses, environment), each a layout file of its own read afresh into a vertical scroll view
// inside the preview area. Only the enemy tab is filled from code, one row per catalogue tank
// with its greyed icon and four stat bars. It keeps no state and writes no saved data.
//
// Read from "interfaces/HelpLayer.ccbi" (root class "HelpLayer"). A member the file lacks or gives
// with another node kind stays null (one assertion line) and each use of it is skipped. A tab file
// that lacks a tagged node the fill needs gets one error line per read; the rest is filled.
// Engine thread only.
//
// Lifecycle: the gate is closed when the scene shows; after the enter transition it opens
// (0.5 s), then its side panels and doors slide outward (0.3 s). Back or the back key slides them
// in, then closes the gate (only while it is open) and pops the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class NodeLoaderLibrary;
class Scale9Sprite;
}  // namespace engine

namespace fortara {

class GateLayer;
class MultilingualButton;

class HelpLayer : public SceneBase,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver,
                  public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<HelpLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "HelpLayer";
    static constexpr const char* kLayoutFile = "interfaces/HelpLayer.ccbi";
    static constexpr int kRootTag = 255;
    static constexpr float kGateSeconds = 0.5f;
    static constexpr float kSlideSeconds = 0.3f;

    enum class Tab { Enemy, Boss, Bonus, Environment };

    // The tab files and the frames of the tab buttons.
    static constexpr const char* kEnemyFile = "EnemyLayer.ccbi";
    static constexpr const char* kBossFile = "BossLayer.ccbi";
    static constexpr const char* kBonusFile = "BonusLayer.ccbi";
    static constexpr const char* kEnvironmentFile = "EnvironmentLayer.ccbi";
    static constexpr const char* kPickedTabFrame = "button-blank-2.png";
    static constexpr const char* kOtherTabFrame = "button-blank-1.png";
    static constexpr const char* kBarPieceFrame = "upgrade-process-children.png";

    // Tags the tab files carry.
    static constexpr int kEnemyListTag = 100;
    static constexpr int kFirstRowTag = 70;
    static constexpr int kHitPointTag = 30;
    static constexpr int kPowerTag = 31;
    static constexpr int kShootRateTag = 32;
    static constexpr int kSpeedTag = 33;
    static constexpr int kBarGroupTag = 40;
    static constexpr int kBarTextTag = 50;
    static constexpr int kFullBarTag = 51;
    static constexpr int kFilledBarTag = 52;
    static constexpr int kPictureNodeTag = 110;
    static constexpr int kFirstPictureTag = 120;
    static constexpr int kKeepProportionTag = 111;
    // One enemy row per tank of the catalogue, players' and enemy kinds alike.
    static constexpr int kEnemyRows = 25;

    // Bar geometry: one level is this many points long; the bars are this many points high.
    static constexpr float kLevelWidth = 2.5f;
    static constexpr float kBarEnd = 0.5f;
    static constexpr float kBarHeight = 6.f;
    // The content leaves this much of the panel's width as margin, and the scroll view leaves
    // this much of its height to the tab buttons above.
    static constexpr float kContentMargin = 30.f;
    static constexpr float kTabRowHeight = 55.f;
    static constexpr float kScrollViewY = -8.f;
    static constexpr float kScrollBarInset = 5.f;
    // The picture column of the other tabs sits this far right of where the file put it.
    static constexpr float kKeptNodeShift = 5.f;

    static engine::Scene* scene();
    // The screen read from its layout file; none when the file's root is not one.
    static HelpLayer* openNode();
    static HelpLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // The screen base's set-up and the back key.
    bool init() override;

    // Reads a tab file with its own fresh loaders; none when it cannot be read.
    engine::Node* openCCB(const std::string& name);
    // Fills the enemy tab from the tank catalogue.
    void setupInfoEnemys(engine::Node* node);
    // Fills one stat node from a start and a maximum level; `n` is not read.
    void loadDetailTank(engine::Node* node, int start, int max, int n);

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    // The gate's panels and doors registered for the slide, then the background.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    virtual void onBackClicked();
    virtual void onEnemyClicked();
    virtual void onBossClicked();
    virtual void onBonusClicked();
    virtual void onEnvironmentClicked();

    void onEnterTransitionDidFinish() override;
    void resume() override;

    // for tests; the nodes may be null
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::Node* getPreviewNode() const { return _previewNode; }
    engine::Scale9Sprite* getBackground() const { return _bgSpr; }
    MultilingualButton* getTabButton(Tab tab) const;
    float getSlideDistance() const { return slideDistance_; }

protected:
    HelpLayer() = default;

private:
    void pickTab(Tab tab);
    void showTabButtons(Tab picked);
    // The tab's content in its scroll view under the preview node.
    void showContent(engine::Node* content, bool keepsProportion);

    // bound from the layout file; owned through the node tree
    engine::Node* _previewNode = nullptr;
    MultilingualButton* _enemyBtn = nullptr;
    MultilingualButton* _bossBtn = nullptr;
    MultilingualButton* _bonusBtn = nullptr;
    MultilingualButton* _envBtn = nullptr;
    engine::Scale9Sprite* _bgSpr = nullptr;
    GateLayer* layerGate_ = nullptr;

    float slideDistance_ = 0.f;
    // Set by the leave of a screen whose layout gave no gate.
    bool leaving_ = false;
    // The tagged nodes one fill of the enemy tab did not find, reported in one line.
    std::vector<std::string> missing_;
};

}  // namespace fortara
