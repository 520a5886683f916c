// A developer layer around a battle screen with reset and game-over buttons bound from a layout
// file. No screen of the game builds one: the test list's "TestLayer" entry opens the empty
// scene scene() returns. It holds its on-screen controls layer for its whole life. Engine thread
// only.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/scene/Scene.h"
#include "scenes/BaseLayer.h"

namespace fortara {

class Game;
class HUDLayer;

class TestLayer : public BaseLayer,
                  public engine::NodeLoaderListener,
                  public engine::SelectorResolver,
                  public engine::MemberVariableAssigner {
public:
    // The battle screen's tag under the layer.
    static constexpr int kGameTag = 1;
    static constexpr float kTransitionSeconds = 0.5f;
    // showGameItems: the eight bonus kinds in two columns of four, this far apart.
    static constexpr int kShownBonusKinds = 8;
    static constexpr float kItemsLeft = 180.f;
    static constexpr float kItemsBottom = 60.f;
    static constexpr float kItemsSpacing = 40.f;

    // A new, empty scene.
    static engine::Scene* scene();
    static TestLayer* create();

    bool init() override;

    // Replaces the battle screen (tag 1) with a new one at half the layer's size.
    void onResetClicked(engine::Ref* sender, int event);
    // Replaces the running scene with the campaign result scene given no battle screen.
    void onOverClicked(engine::Ref* sender, int event);
    // The base and one bonus of each of the first eight kinds.
    void showGameItems();
    // Adds a new battle screen as a reset does, removing nothing; the stage is not read.
    void showGameLevel(int stage);
    virtual HUDLayer* getHUDLayer() const;

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // for tests; may be null
    Game* getGame() const { return game_; }

protected:
    TestLayer() = default;

private:
    void addGame();

    engine::RefPtr<HUDLayer> hud_;
    // bound from the layout member "game"; owned through the node tree
    Game* game_ = nullptr;
};

}  // namespace fortara
