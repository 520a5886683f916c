/*
 * Runs the stage picker: it shows one stage at a time with a title, a preview and a lock, adds
 * pages of small maps, and starts the battle. stage_ is the state everything shares; buttons and
 * swipes change it through turnTo, which renews the title and the preview. The touch handlers only
 * record positions and flags, while update, called each frame, decides whether the finger has made
 * a swipe. A release inside the touch area starts an open stage unless that touch was a swipe, and
 * a locked stage can be played through a rewarded video.
 */
#include "scenes/StageLayer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "StagekitUtils.h"
#include "constants/GameMode.h"
#include "dialogs/components/MapWidget.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/director/Transition.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "managers/LanguageSwitcher.h"
#include "managers/PlatformAgent.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/core/Logger.h"
#include "scenes/GameLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/MenuLayer.h"
#include "scenes/SceneBase.h"
#include "services/ClickSound.h"
#include "services/RewardedVideoAdComponent.h"
#include "sprites/MultilingualButton.h"
#include "sprites/level/Level.h"

namespace fortara {

namespace {

// Full names with the class prefix, for handlers without a sender. onResolveCCBCCMenuItemSelector
// consults this table last, after the menu-item names.
constexpr LayoutSelector<StageLayer> kButtonSelectors[] = {
    {"StageLayer::onBackClicked", &StageLayer::onBackClicked},
    {"StageLayer::onTryClicked", &StageLayer::onTryClicked},
};

struct MenuSelector {
    const char* name;
    void (StageLayer::*handler)(engine::Ref*);
};
constexpr MenuSelector kMenuSelectors[] = {
    {"onBackStageClicked", &StageLayer::onBackStageClicked},
    {"onNextStageClicked", &StageLayer::onNextStageClicked},
    {"onBackStage10Clicked", &StageLayer::onBackStage10Clicked},
    {"onNextStage10Clicked", &StageLayer::onNextStage10Clicked},
};

// The layout is authored at this width; other windows get it centred.
constexpr float kDesignWidth = 480.f;

// Swaps the running scene for the next one. With no next scene it logs and leaves the picker on
// screen; with no transition it switches directly, so leaving never depends on the effect.
void replaceWith(engine::Scene* next) {
    if (!next) {
        qv::core::Logger::getSystemLogger().error("stage picker: no scene to open");
        return;
    }
    engine::Scene* transition = engine::TransitionProgressOutIn::create(StageLayer::kTransitionSeconds, next);
    engine::Director::getInstance()->replaceScene(transition ? transition : next);
}

}  // namespace

engine::Rect worldBoundingBox(engine::Node* node) {
    if (!node) {
        return engine::Rect::ZERO;
    }
    // A bounding box is given in the parent's coordinates, so the parent's transform takes it to
    // the world. Using the node's own transform would count its position and scale twice. Without
    // a parent the box is returned as it is.
    const engine::Rect box = node->getBoundingBox();
    engine::Node* parent = node->getParent();
    return parent ? parent->getNodeToWorldTransform().applyToRect(box) : box;
}

// ---- building

engine::Scene* StageLayer::scene() {
    StageLayer* layer = readLayoutRoot<StageLayer>(createLoaderLibrary(), kLayoutFile);
    if (!layer) {
        return nullptr;
    }
    // The tag marks the root layer, so other code can find it inside the scene it is added to.
    layer->setTag(kRootTag);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::NodeLoaderLibrary* StageLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    library->registerNodeLoader(kClassName, Loader::create([] { return StageLayer::create(); }));
    return library;
}

StageLayer* StageLayer::create() {
    auto* layer = new (std::nothrow) StageLayer();
    if (!layer) {
        return nullptr;
    }
    // A failed init leaves an object nobody else holds yet, so it is deleted here and the loader
    // gets null.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool StageLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // The range is tested in unsigned 64 bits before the value is narrowed to int, so a huge
    // stored number falls back to the first stage and cannot wrap into a valid one.
    const auto saved = qv::get<saved::Stage>();
    // A saved stage past the last (251 once stage 250 is won) has no map: start at the first.
    stage_ = saved >= static_cast<std::uint64_t>(kFirstStage) && saved <= static_cast<std::uint64_t>(kLastStage)
                 ? static_cast<int>(saved)
                 : kFirstStage;
    touchListener_ = engine::EventListenerTouchOneByOne::create();
    // onTouchBegan accepts every real touch wherever it lands, and with swallowing on an accepted
    // touch is not offered to the listeners behind this one.
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    touchListener_->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    touchListener_->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(),
                                                                                                this);
    // Kept for update, which measures a swipe as a share of this width.
    visibleSize_ = engine::Director::getInstance()->getVisibleSize();
    touching_ = false;
    swiped_ = false;
    touchStart_ = engine::Vec2(0.f, 0.f);
    // Without the per-frame call swipes would never be noticed, because the touch handlers do not
    // compare positions themselves.
    scheduleUpdate();
    return true;
}

// ---- layout binding

bool StageLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// The layout's member name must equal the field's name letter for letter, since the macro builds
// the lookup string from the field.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(_menuStage) || FORTARA_BIND(_nodeLevel) || FORTARA_BIND(_buttonTry) ||
           FORTARA_BIND(lockLayer_) || FORTARA_BIND(touchLayer_) || FORTARA_BIND(_buttonBack10) ||
           FORTARA_BIND(_buttonNext10);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler StageLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    if (target != this || !selectorName) {
        return nullptr;
    }
    for (const MenuSelector& entry : kMenuSelectors) {
        if (std::string_view(entry.name) == selectorName) {
            // The engine will call this pointer on the target, and the check above has made sure
            // that the target is this StageLayer.
            return static_cast<engine::SEL_MenuHandler>(entry.handler);
        }
    }
    return resolveLayoutSelector(this, target, selectorName, kButtonSelectors);
}

engine::SEL_CCControlHandler StageLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void StageLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Runs before the background and the thumbnail pages are added. They are laid out for the full
    // window already, and centring them afterwards would shift them a second time.
    centreInWindow();
    LanguageSwitcher& languages = LanguageSwitcher::getInstance();
    const bool russian = languages.getCurrentLanguage() == LanguageSwitcher::Russian;
    const std::string font = russian ? "Arial Bold.ttf" : "Press Start.ttf";
    // The number fills the placeholder of the translated title. turnTo builds its text in the same
    // way, so both must pass the same arguments.
    const std::string title = languages.getText(kTitleKey, {std::to_string(stage_)});
    titleItem_ = StagekitUtils::createTextMenuItem(title, engine::Color3B::WHITE, engine::Color3B::RED, font,
                                                   kTitleFontSize,
                                                   [this](engine::Ref* sender) { onStageClicked(sender); });
    if (titleItem_) {
        titleItem_->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
        // The title only shows the stage; it never starts it.
        titleItem_->setEnabled(false);
        if (_menuStage) {
            _menuStage->addChild(titleItem_.get());
        }
    }
    drawLevel(stage_);
    renderBackground();

    rewardedVideo_ = RewardedVideoAdComponent::create(AdsInterface::AdSpaceId::FreeRewardVideo,
                                                      RewardedVideoAdComponent::AdMode::Anytime);
    // The picker works without the component: the pointer stays null and onTryClicked then does
    // nothing.
    if (rewardedVideo_) {
        rewardedVideo_->setScreenName(kTrackScreen);
        addComponent(rewardedVideo_);
    }
    // The ten-step buttons are switched on outside release builds only. This code never hides
    // them, so in a release they keep the visibility the layout gives them.
    if (!PlatformAgent::isRelease()) {
        if (_buttonNext10) {
            _buttonNext10->setVisible(true);
        }
        if (_buttonBack10) {
            _buttonBack10->setVisible(true);
        }
    }
    addThumbnailPages();
}

void StageLayer::centreInWindow() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // Negative in a window narrower than the design width; the children then move left by the same
    // rules.
    const float extra = window.width - kDesignWidth;
    setContentSize(window);
    if (extra == 0.f) {
        return;
    }
    // The side bands beside the page view keep their width at every window width: what the file
    // puts in a band stays at its edge, the rest is centred.
    const float band = kPagesMarginWidth * 0.5f;
    for (engine::Node* child : getChildren()) {
        // For a window 600 wide extra is 120: a child wholly inside the left band stays, one
        // wholly inside the right band moves 120, and the rest move 60. A child that reaches out
        // of its band counts as part of the centre.
        const engine::Rect box = child->getBoundingBox();
        float shift = extra * 0.5f;
        if (box.getMaxX() <= band) {
            shift = 0.f;
        } else if (box.getMinX() >= kDesignWidth - band) {
            shift = extra;
        }
        child->setPositionX(child->getPositionX() + shift);
    }
}

void StageLayer::addThumbnailPages() {
    const engine::Size layer = getContentSize();
    engine::ui::PageView* pages = engine::ui::PageView::create();
    if (!pages) {
        return;
    }
    const engine::Size size(layer.width - kPagesMarginWidth, layer.height - kPagesMarginHeight);
    pages->setContentSize(size);
    pages->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pages->setPosition(engine::Vec2(layer.width * 0.5f, layer.height * 0.5f));
    pages->setIndicatorEnabled(true);
    // Three rows have two gaps between them, and what remains of the page height is shared out
    // evenly. This is the tallest a thumbnail may get.
    const float h = (size.height - 2.f * kThumbnailGap) / static_cast<float>(kThumbnailRows);
    for (int p = 0; p < kThumbnailPages; ++p) {
        engine::ui::Widget* page = engine::ui::Widget::create();
        page->setContentSize(size);
        for (int r = 0; r < kThumbnailRows; ++r) {
            for (int c = 0; c < kThumbnailColumns; ++c) {
                // Stages run left to right, then down, then to the next page. Page 1, row 2,
                // column 3 gives 15 + 10 + 3 + 1 = 29. The written-out 15 and 5 assume three rows
                // of five, so they must change together with the row and column constants.
                const int stage = 15 * p + 5 * r + c + 1;
                MapWidget* thumbnail = MapWidget::openNode(stage);
                // A stage without a map leaves its cell empty. The others keep their places,
                // because positions come from the row and column and not from a running count.
                if (!thumbnail) {
                    continue;
                }
                const engine::Size own = thumbnail->getContentSize();
                // The height is a divisor in the scale below, so a map with no height is left out.
                if (own.height <= 0.f) {
                    continue;
                }
                // The row's height decides, unless five thumbnails of that height would be wider
                // than the page (a 3:2 frame): then the page's width does, and each keeps its cell's middle.
                const float byWidth = (size.width - static_cast<float>(kThumbnailColumns - 1) * kThumbnailGap) /
                                      (static_cast<float>(kThumbnailColumns) * own.width);
                // Taking the smaller factor fits the map into both limits and keeps its
                // proportions. w is the width after scaling, which the column spacing then uses.
                const float scale = std::min(h / own.height, byWidth);
                const float w = scale * own.width;
                thumbnail->setScale(scale);
                thumbnail->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                // The five columns are centred as a block: the width left over is halved on each
                // side, and w / 2 is added because the anchor is the middle. The y axis points up,
                // so row 0 gets the factor 2 and lands on top, while row 2 sits at h / 2.
                thumbnail->setPosition(engine::Vec2(
                    (w + kThumbnailGap) * static_cast<float>(c) + (size.width - 5.f * w - 40.f) / 2.f + w / 2.f,
                    (h + kThumbnailGap) * static_cast<float>(2 - r) + h / 2.f));
                page->addChild(thumbnail);
            }
        }
        pages->addPage(page);
    }
    addChild(pages);
    pageView_ = pages;
}

// ---- the shown stage

bool StageLayer::isStageOpen() const { return qv::get<saved::StageOpen>(static_cast<std::uint64_t>(stage_)); }

void StageLayer::drawLevel(int stage) {
    FORTARA_BREADCRUMB();
    // Without the holder node nothing below runs, so the lock and the try button also keep their
    // state.
    if (!_nodeLevel) {
        return;
    }
    // The previous preview is found by its tag and removed first; otherwise the previews would
    // pile up with every page turn.
    _nodeLevel->removeChildByTag(kPreviewTag, true);
    // Made without a game mode, for show only. If no level can be built the holder stays empty,
    // but the lock and the button below are still updated.
    if (Level* preview = Level::create(stage, GameMode::None, nullptr)) {
        const float width = preview->getContentSize().width;
        if (width > 0.f) {
            // Brings a level of any width to kPreviewWidth. The test above avoids a division by
            // zero.
            preview->setScale(kPreviewWidth / width);
        }
        const engine::Size area = _nodeLevel->getContentSize();
        preview->setPosition(engine::Vec2(area.width * 0.5f, area.height * 0.5f));
        _nodeLevel->addChild(preview, kPreviewZOrder, kPreviewTag);
    }
    // The stage passed in is asked about, not stage_. turnTo sets stage_ before it calls, so the
    // lock shown and the check made at release agree.
    const bool open = qv::get<saved::StageOpen>(static_cast<std::uint64_t>(stage));
    if (lockLayer_) {
        lockLayer_->setVisible(!open);
        if (!open) {
            lockLayer_->setLocalZOrder(kLockZOrder);
        }
    }
    // Shown exactly when the stage is locked, opposite to the rule for a tap on the preview.
    if (_buttonTry) {
        _buttonTry->setVisible(!open);
    }
}

void StageLayer::setMenuStageTitle(const std::string& text) {
    if (!titleItem_) {
        return;
    }
    // The item shows one image per state, so both need the new text or the old title would return
    // when the state changes. An image that is missing or not a label is skipped.
    for (engine::Node* image : {titleItem_->getNormalImage(), titleItem_->getSelectedImage()}) {
        if (auto* label = dynamic_cast<engine::Label*>(image)) {
            label->setString(text);
            // The new text may have another width; anchoring the label by its middle keeps it
            // centred in the item.
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            label->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
        }
    }
}

void StageLayer::renderBackground() {
    FORTARA_BREADCRUMB();
    SceneBase::renderTiledBackground(this);
}

// ---- paging

int StageLayer::stageBefore(int stage) {
    // Going back from the first stage leads to the last. A number below the first stage is
    // returned unchanged, so stepping back cannot move further out of range.
    if (stage == kFirstStage) {
        return kLastStage;
    }
    return stage >= kFirstStage + 1 ? stage - 1 : stage;
}

// With 250 as the last stage, 249 leads to 250, and 250 wraps to the first stage.
int StageLayer::stageAfter(int stage) { return stage >= kLastStage ? kFirstStage : stage + 1; }

// The first ten stages wrap to the end: stage 3 becomes 3 + kTenStepWrap, and stageTenAfter turns
// that back into 3. Other stages just lose ten, so 25 gives 15.
int StageLayer::stageTenBefore(int stage) { return stage < 11 ? stage + kTenStepWrap : stage - 10; }

// Mirrors stageTenBefore: a stage above kTenStepWrap returns to the first ten, and kTenStepWrap
// itself still moves on by ten.
int StageLayer::stageTenAfter(int stage) { return stage > kTenStepWrap ? stage - kTenStepWrap : stage + 10; }

// The one way to change the shown stage after init. stage_ is set first, because the title is
// built from it and a later tap plays it.
void StageLayer::turnTo(int stage) {
    playClick();
    stage_ = stage;
    setMenuStageTitle(LanguageSwitcher::getInstance().getText(kTitleKey, {std::to_string(stage_)}));
    drawLevel(stage_);
}

// The sender is not used by the paging handlers, which lets update call them for a swipe just as a
// button does.
void StageLayer::onBackStageClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    turnTo(stageBefore(stage_));
}

void StageLayer::onNextStageClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    turnTo(stageAfter(stage_));
}

void StageLayer::onBackStage10Clicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    turnTo(stageTenBefore(stage_));
}

void StageLayer::onNextStage10Clicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    turnTo(stageTenAfter(stage_));
}

// ---- touches

bool StageLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!touch) {
        return false;
    }
    const engine::Vec2 at = touch->getLocation();
    // Only the press effect depends on the touch area. The touch is followed from anywhere, so a
    // swipe may also begin outside the preview.
    if (_nodeLevel && touchLayer_ && worldBoundingBox(touchLayer_).containsPoint(at)) {
        _nodeLevel->runAction(engine::ScaleTo::create(kPressSeconds, kPressScale));
    }
    touchStart_ = at;
    // Both points start equal. If touchNow_ kept the end of the last touch, the next frame could
    // take the difference for a swipe.
    touchNow_ = at;
    touching_ = true;
    return true;
}

void StageLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!touch) {
        return;
    }
    const engine::Vec2 at = touch->getLocation();
    if (_nodeLevel) {
        // The preview grows back when the finger slides off the area, showing that a release there
        // will not start the stage.
        const bool inside = touchLayer_ && worldBoundingBox(touchLayer_).containsPoint(at);
        _nodeLevel->runAction(engine::ScaleTo::create(kPressSeconds, inside ? kPressScale : 1.f));
    }
    touchNow_ = at;
}

void StageLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (_nodeLevel) {
        _nodeLevel->runAction(engine::ScaleTo::create(kPressSeconds, 1.f));
    }
    // A release without a touch counts as outside: the preview returns to full size and the flags
    // are cleared, but no game starts.
    const bool inside = touch && touchLayer_ && worldBoundingBox(touchLayer_).containsPoint(touch->getLocation());
    if (isStageOpen() && inside && !swiped_) {
        // Started from an action: the listener's pass ends before the scene changes hands.
        runAction(engine::CallFunc::create([this] { startGame(); }));
    }
    touching_ = false;
    // Cleared only after the test above has used it. onTouchBegan does not reset the flag, so
    // leaving it set would block the next tap.
    swiped_ = false;
}

void StageLayer::update(float) {
    if (!touching_) {
        return;
    }
    const double threshold = kSwipeShare * static_cast<double>(visibleSize_.width);
    // Measured from start to now, so it is positive when the finger went left: from 300 to 100
    // gives 200, which, if above the threshold, turns to the next stage as a page would.
    const float dx = touchStart_.x - touchNow_.x;
    if (static_cast<double>(dx) > threshold) {
        onNextStageClicked(this);
    } else if (static_cast<double>(dx) < -threshold) {
        onBackStageClicked(this);
    } else {
        // A long vertical move turns no page, yet it passes on to the lines below and marks the
        // touch as a swipe, so its release does not start a battle. A shorter move returns here
        // and is judged again next frame.
        const float dy = touchStart_.y - touchNow_.y;
        if (!(static_cast<double>(dy) > threshold) && !(static_cast<double>(dy) < -threshold)) {
            return;
        }
    }
    // Ends the judging for this touch, so one swipe turns one page however far the finger goes on.
    // The second flag tells onTouchEnded what happened.
    touching_ = false;
    swiped_ = true;
}

// ---- starting and leaving

void StageLayer::onStageClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    startGame();
}

// Does not ask whether the stage is open; that is up to the callers. The touch path checks
// isStageOpen first, and the video path comes here only with an earned reward.
void StageLayer::startGame() {
    FORTARA_BREADCRUMB();
    playClick();
    // The previews left their composition in the store; the battle draws its own stage's.
    DataManager::getInstance().clearData();
    // If no battle can be built, the picker stays on screen and the failure is logged with the
    // stage number.
    engine::Scene* battle = GameLayer::scene(GameMode::Campaign, stage_);
    if (!battle) {
        qv::core::Logger::getSystemLogger().error("%s: no battle scene for stage %d", __PRETTY_FUNCTION__, stage_);
        return;
    }
    engine::Scene* transition = engine::TransitionProgressOutIn::create(kTransitionSeconds, battle);
    // Pushed, not replaced, so the picker remains below the battle and is there again when the
    // battle is popped.
    engine::Director::getInstance()->pushScene(transition ? transition : battle);
}

void StageLayer::onTryClicked() {
    FORTARA_BREADCRUMB();
    if (!rewardedVideo_) {
        return;
    }
    // The component is the layer's own, so its result never outlives the layer.
    rewardedVideo_->setCallback([this](bool earned) {
        // An unearned answer changes nothing. An earned one starts the stage shown at that moment,
        // without writing the open flag here, so the stage remains locked as far as this code
        // goes.
        if (earned) {
            runAction(engine::CallFunc::create([this] { startGame(); }));
        }
    });
    // Called after the callback is in place, so a result reported at once is not lost.
    rewardedVideo_->showAd();
}

void StageLayer::onBackClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The menu is built anew and takes the picker's place, rather than being uncovered by a pop.
    replaceWith(MenuLayer::scene());
}

}  // namespace fortara
