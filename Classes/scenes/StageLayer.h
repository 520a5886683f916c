// The developer stage picker: one campaign stage at a time as a live preview with its title,
// paged one or ten stages at a time (ten only in developer builds) or by a horizontal swipe; a
// tap in the touch area starts an open stage, a rewarded video a closed one; back replaces the
// scene with the main menu. A page view of thumbnails for stages 1 to 150 lies on top.
//
// A plain layer (no gate, no side widgets, no back key), read from "interfaces/StageLayer.ccbi"
// (root class "StageLayer"). A member the file lacks or gives with another node kind stays null
// (one assertion line) and each use of it is skipped. Reads saved items 9 and 23, writes none.
// Engine thread only.
//
// Touch states: idle -> pressed (a touch began) -> swiped (moved more than 5% of the visible
// width; a horizontal swipe turned one page) -> idle at the touch end. A touch that ends while
// pressed, inside the touch area, on an open stage, starts it.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "engine/scene/Scene.h"
#include "qv/stagekit/GenericLoader.h"

namespace engine {
class EventListenerTouchOneByOne;
class LayerColor;
class Menu;
class MenuItem;
class MenuItemSprite;
class NodeLoaderLibrary;
class Touch;
class Event;
namespace ui {
class PageView;
}
}  // namespace engine

namespace fortara {

class MultilingualButton;
class RewardedVideoAdComponent;

// The node's bounding box (in its parent's space) through the parent's node-to-world transform.
engine::Rect worldBoundingBox(engine::Node* node);

class StageLayer : public engine::Layer,
                   public engine::NodeLoaderListener,
                   public engine::MemberVariableAssigner,
                   public engine::SelectorResolver {
public:
    using Loader = qv::GenericLoader<StageLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "StageLayer";
    static constexpr const char* kLayoutFile = "interfaces/StageLayer.ccbi";
    static constexpr int kRootTag = 255;
    static constexpr const char* kTitleKey = "result_scene_stage_complete_key";
    static constexpr const char* kTrackScreen = "scene_stage";
    static constexpr int kFirstStage = 1;
    static constexpr int kLastStage = 250;
    // Ten-step paging wraps by this much (the stage count less one page of ten).
    static constexpr int kTenStepWrap = 240;
    static constexpr int kPreviewTag = 111;
    static constexpr int kPreviewZOrder = 10;
    static constexpr int kLockZOrder = 112;
    // The preview is this many points wide.
    static constexpr float kPreviewWidth = 150.f;
    // The preview grows by this much while a finger is on the touch area.
    static constexpr float kPressScale = 1.05f;
    static constexpr float kPressSeconds = 0.05f;
    // A swipe is a move of strictly more than this share of the visible width.
    static constexpr double kSwipeShare = 0.05;
    static constexpr float kTransitionSeconds = 0.5f;
    static constexpr float kTitleFontSize = 16.f;
    // The thumbnail pages: the view leaves this much of the layer free, holds this many pages of
    // rows of thumbnails for the stages 1 to 150, spaced by this many points.
    static constexpr float kPagesMarginWidth = 120.f;
    static constexpr float kPagesMarginHeight = 60.f;
    static constexpr int kThumbnailPages = 10;
    static constexpr int kThumbnailRows = 3;
    static constexpr int kThumbnailColumns = 5;
    static constexpr float kThumbnailGap = 10.f;

    static engine::Scene* scene();
    static StageLayer* create();
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    bool init() override;
    void update(float dt) override;

    // The preview of the stage under the preview node, the lock cover and the try button.
    void drawLevel(int stage);
    // The tiled background over the window, under everything.
    void renderBackground();
    // Pushes the battle of the shown stage.
    void startGame();
    void setMenuStageTitle(const std::string& text);

    // handlers; the sender is not read
    void onBackClicked();
    void onTryClicked();
    void onBackStageClicked(engine::Ref* sender);
    void onNextStageClicked(engine::Ref* sender);
    void onBackStage10Clicked(engine::Ref* sender);
    void onNextStage10Clicked(engine::Ref* sender);
    void onStageClicked(engine::Ref* sender);

    // touches (the listener's handlers)
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // The stage each paging handler turns to from `stage`.
    static int stageBefore(int stage);
    static int stageAfter(int stage);
    static int stageTenBefore(int stage);
    static int stageTenAfter(int stage);

    // for tests; the nodes may be null
    int getStage() const { return stage_; }
    engine::Node* getLevelNode() const { return _nodeLevel; }
    engine::Menu* getMenuStage() const { return _menuStage; }
    engine::MenuItemSprite* getTitleItem() const { return titleItem_.get(); }
    MultilingualButton* getTryButton() const { return _buttonTry; }
    engine::LayerColor* getLockLayer() const { return lockLayer_; }
    engine::LayerColor* getTouchLayer() const { return touchLayer_; }
    engine::MenuItem* getBack10Item() const { return _buttonBack10; }
    engine::MenuItem* getNext10Item() const { return _buttonNext10; }
    engine::ui::PageView* getPageView() const { return pageView_; }
    RewardedVideoAdComponent* getRewardedVideo() const { return rewardedVideo_; }

protected:
    StageLayer() = default;

private:
    void turnTo(int stage);
    void addThumbnailPages();
    // The design-size layout centred in a window of another width.
    void centreInWindow();
    bool isStageOpen() const;

    // bound from the layout file; owned through the node tree
    engine::Menu* _menuStage = nullptr;
    engine::Node* _nodeLevel = nullptr;
    MultilingualButton* _buttonTry = nullptr;
    engine::LayerColor* lockLayer_ = nullptr;
    engine::LayerColor* touchLayer_ = nullptr;
    engine::MenuItem* _buttonBack10 = nullptr;
    engine::MenuItem* _buttonNext10 = nullptr;

    // Held: without the title menu nothing else keeps it.
    engine::RefPtr<engine::MenuItemSprite> titleItem_;
    engine::ui::PageView* pageView_ = nullptr;
    RewardedVideoAdComponent* rewardedVideo_ = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;

    bool touching_ = false;
    bool swiped_ = false;
    engine::Vec2 touchStart_;
    engine::Vec2 touchNow_;
    int stage_ = kFirstStage;
    engine::Size visibleSize_;
};

}  // namespace fortara
