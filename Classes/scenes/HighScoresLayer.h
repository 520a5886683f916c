// The developer screen that lists the five best campaign scores with the date of each, best
// first. The rows are written by the campaign when a run is lost; this screen only reads them.
// Opened from the developer test list.
//
// Read from "interfaces/HighScoresLayer.ccbi" (root class "HighScoresLayer"). A member the file
// lacks or gives with another node kind stays null (one assertion line) and each use of it is
// skipped. Engine thread only.
//
// Lifecycle: the rows are drawn once, when the layout file has been read; the gate, closed at
// creation, opens after the side panel has slid in. Home or the back key closes the gate (only
// while it is open), slides the panel out and pops the scene.
#pragma once

#include <array>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "managers/Preferences.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/SceneBase.h"

namespace engine {
class NodeLoaderLibrary;
namespace ui {
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class GateLayer;

class HighScoresLayer : public SceneBase,
                        public engine::MemberVariableAssigner,
                        public engine::SelectorResolver,
                        public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<HighScoresLayer, engine::LayerLoader>;
    using Rows = std::array<HiscoreRow, 5>;

    static constexpr const char* kClassName = "HighScoresLayer";
    static constexpr const char* kLayoutFile = "interfaces/HighScoresLayer.ccbi";
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    static constexpr float kGateSeconds = 0.5f;
    static constexpr float kSlideSeconds = 0.3f;
    // The rows from the centre: the best 52.5 points above it, each next one 35 points lower.
    static constexpr float kFirstRowOffset = 52.5f;
    static constexpr float kRowStep = 35.f;
    // The date's centre left of the row's point, the score's left edge right of it.
    static constexpr float kDateOffset = -40.f;
    static constexpr float kScoreOffset = 60.f;
    static constexpr const char* kFont = "Press Start.ttf";
    static constexpr float kFontSize = 14.f;
    // Shown for a row whose date was never written.
    static constexpr const char* kNoDate = "----------";

    static engine::Scene* scene();
    static HighScoresLayer* openNode();
    static HighScoresLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // The screen base's set-up and the back key (home).
    bool init() override;

    // The five saved rows, best first.
    static Rows sortedRows();

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    // The side panel sized and moved out of view, the background, the rows.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // Reads, sorts and draws the rows into the content widget.
    void setupScreen();
    // One row's date and score labels at `position`.
    void drawRecord(const engine::Vec2& position, const HiscoreRow& row);

    virtual void onHomeClicked();

    void onEnterTransitionDidFinish() override;
    void resume() override;

    // for tests; the nodes may be null
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::ui::Widget* getContentWidget() const { return widgetContent_; }

protected:
    HighScoresLayer() = default;

private:
    void layOutSides();

    // bound from the layout file; owned through the node tree
    GateLayer* layerGate_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;

    float sideWidth_ = 0.f;
    // Set by the leave of a screen whose layout gave no gate.
    bool leaving_ = false;
};

}  // namespace fortara
