/*
 * Builds the stage map from its layout file, shows one page of thumbnails at a time and takes the
 * player from a tapped stage to a battle, or back to the previous scene. The loader creates the
 * layer with its focus stage, the binding fills in the node pointers, and onNodeLoaded then sizes
 * the sides, prepares the slide and draws the page. Page turns and departures first close the
 * gate, and the action run after it does the real work. focusLevel_ picks the page, selectedLevel_
 * is the stage the start dialog is made for, and openDialogs_ keeps further stage taps out while a
 * dialog is counted.
 */
#include "scenes/MapLayer.h"

#include <cstdint>
#include <new>
#include <utility>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/StageStartDialog.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/TryLevelDialog.h"
#include "dialogs/components/MapWidget.h"
#include "dialogs/shops/ShopDialog.h"
#include "constants/ModeCollection.h"
#include "constants/UserState.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "managers/PlatformAgent.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/Console.h"
#include "scenes/GameLayer.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/RewardedVideoAdComponent.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

// The strings are the handler names the layout file uses, so renaming a method must leave its
// string as the file has it.
constexpr LayoutSelector<MapLayer> kSelectors[] = {
    {"MapLayer::onBackwardClicked", &MapLayer::onBackwardClicked},
    {"MapLayer::onForwardClicked", &MapLayer::onForwardClicked},
    {"MapLayer::onHomeClicked", &MapLayer::onHomeClicked},
};

constexpr const char* kTryLevelKey = "dialog_try_level_content_key";

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// The focus rule of the page buttons: past the last stage is the first, before the first the last.
int fixedStage(std::int64_t stage) {
    // 251 becomes 1 and 0 becomes 250. The parameter is 64 bits wide so that a saved counter is
    // compared at full size before it is narrowed.
    if (stage > MapLayer::kLastStage) {
        return MapLayer::kFirstStage;
    }
    if (stage < MapLayer::kFirstStage) {
        return MapLayer::kLastStage;
    }
    // Only 1 to 250 gets here, so the narrowing loses nothing.
    return static_cast<int>(stage);
}

// The open flag is saved per stage number. The index is unsigned, so a negative stage would wrap
// to a huge one and must not be passed.
bool isStageOpen(int stage) { return qv::get<saved::StageOpen>(static_cast<std::uint64_t>(stage)); }

void reportIdle() {
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestUpdateUserState(UserState::Idle);
    }
}

// Wraps a function as an action so that it can follow a gate move or a slide. It runs later, so
// whatever it captures must still be alive then.
engine::FiniteTimeAction* call(std::function<void()> action) { return engine::CallFunc::create(std::move(action)); }

}  // namespace

// ---- building

engine::Scene* MapLayer::scene(int level) {
    return sceneHolding(openNode(level), kRootTag);
}

MapLayer* MapLayer::openNode(int level) { return readLayoutRoot<MapLayer>(createLoaderLibrary(level), kLayoutFile); }

// Each read gets its own library, because the map's loader captures the focus stage: two maps
// opened at different stages cannot share one.
engine::NodeLoaderLibrary* MapLayer::createLoaderLibrary(int level) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, Loader::create([level] { return MapLayer::create(level); }));
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    return library;
}

MapLayer* MapLayer::create(int level) {
    auto* layer = new (std::nothrow) MapLayer();
    if (!layer) {
        return nullptr;
    }
    // Nothing else holds the layer yet, so a failed one is deleted directly instead of being left
    // to the release pool.
    if (!layer->initWithParams(level)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MapLayer::initWithParams(int level) {
    // The screen base's result is not what decides: the map works without its console too.
    SceneBase::init();
    // A saved stage past the last one (251 once stage 250 is won) has no map: the first page.
    focusLevel_ = fixedStage(level);
    // The companion room has to set its own mode and callback after creation, since every new map
    // starts as a campaign map.
    gameMode_ = GameMode::Campaign;
    // The back key uses the home button's handler, so whatever blocks home blocks the key as well.
    if (auto* back = qv::BackButtonComponent::create([this] { onHomeClicked(); })) {
        addComponent(back);
    }
    rewardedAdComponent_ = RewardedVideoAdComponent::create(AdsInterface::AdSpaceId::FreeRewardVideo,
                                                             RewardedVideoAdComponent::AdMode::Anytime);
    if (rewardedAdComponent_) {
        rewardedAdComponent_->setScreenName(kTrackScreen);
        addComponent(rewardedAdComponent_);
    }
    return true;
}

// ---- layout binding

bool MapLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// The field's own spelling is the name looked up in the layout file: renaming a field here breaks
// its binding unless the file changes too. The chain stops at the first field that takes the node.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(layerGate_) || FORTARA_BIND(widgetLeft_) || FORTARA_BIND(widgetRight_) ||
           FORTARA_BIND(widgetMaps_) || FORTARA_BIND(buttonHome_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler MapLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler MapLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void MapLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Must come first: it sets sideWidth_, which the slide set-up below uses as its distance.
    layOutSides();
    // Hiding the button also switches off the back key, because onHomeClicked reads this
    // visibility.
    if (buttonHome_ && PlatformAgent::isInstantApp()) {
        buttonHome_->setVisible(false);
    }
    // The moves registered here are the ones buildEnter and buildExit play later, so both
    // directions share the same distances and duration.
    getTransitionBuilder()
        .addLeft(widgetLeft_, sideWidth_)
        .addRight(widgetRight_, sideWidth_)
        .setDuration(kSlideSeconds)
        .prepare();
    renderBackground(this);
    drawMaps();
}

void MapLayer::layOutSides() {
    const engine::Size gate = spanWindow(layerGate_);
    // The gate sits in the middle and the sides share what is left. In a window 1000 wide with a
    // gate of 700, each side is 150 wide and the right one starts at 850.
    sideWidth_ = (getContentSize().width - gate.width) * 0.5f;
    placeSidePanel(widgetLeft_, 0.f, sideWidth_, gate);
    placeSidePanel(widgetRight_, getContentSize().width - sideWidth_, sideWidth_, gate);
}

// ---- pages

int MapLayer::pageStart(int focus) {
    // Stages count from 1, so the last stage of a page divides evenly and has to step back one
    // page: 12 gives 12 and then 0, while 13 gives 12 and stays. Stage 250 gives 240.
    int start = kStagesPerPage * (focus / kStagesPerPage);
    if (focus % kStagesPerPage == 0) {
        start -= kStagesPerPage;
    }
    return start;
}

void MapLayer::fixFocusLevel() { focusLevel_ = fixedStage(focusLevel_); }

void MapLayer::drawMaps() {
    FORTARA_BREADCRUMB();
    if (!widgetMaps_) {
        return;
    }
    // The old page goes before anything is measured, so a failed measurement leaves an empty page
    // and not thumbnails of the wrong stages.
    widgetMaps_->removeAllChildren();
    // Only stages with a map are measured or built.
    fixFocusLevel();
    const engine::Size container = widgetMaps_->getContentSize();
    // The rows share the height left after the margins and the two gaps between them. A container
    // 380 high leaves 380 - 50 - 10 - 20 = 300, so each row is 100 high.
    const float height = (container.height - kTopMargin - kBottomMargin - kRowGap * (kRows - 1)) / kRows;
    // The reference keeps this thumbnail alive until the loop adds it as the focus stage's own,
    // which saves building it twice.
    engine::RefPtr<MapWidget> measured(MapWidget::openNode(focusLevel_));
    // A natural height of zero would be divided by below, and a container too low for its margins
    // would give a negative scale.
    if (!measured || measured->getContentSize().height <= 0.f || height <= 0.f) {
        logger().error("%s: no thumbnail to measure for stage %d; the page stays empty", __PRETTY_FUNCTION__,
                       focusLevel_);
        return;
    }
    const engine::Size natural = measured->getContentSize();
    // The focus stage's proportions set the column width for the whole page. A thumbnail 300 by
    // 200 in a row 100 high becomes 150 wide.
    const float width = height / natural.height * natural.width;
    // The spare width is split into equal gaps, the two outer edges included, hence one more gap
    // than columns. With a container 700 wide and columns of 150, (700 - 600) / 5 gives 20.
    const float gap = (container.width - kColumns * width) / (kColumns + 1);
    const int start = pageStart(focusLevel_);
    for (int i = 0; i < kStagesPerPage; ++i) {
        const int stage = start + i + 1;
        // The last page is short: it starts at 240, shows 241 to 250 and stops at the eleventh
        // place.
        if (stage > kLastStage) {
            break;
        }
        MapWidget* thumbnail = stage == focusLevel_ ? measured.get() : MapWidget::openNode(stage);
        if (!thumbnail) {
            // Positions come from the index, so a stage without a thumbnail leaves its place empty
            // and the others do not move up.
            continue;
        }
        const int column = i % kColumns;
        // Rows count from the bottom because y grows upwards: the first four stages get row 2, the
        // last four row 0.
        const int row = kRows - 1 - i / kColumns;
        const float ownHeight = thumbnail->getContentSize().height;
        // Each thumbnail is scaled by its own height, so all rows match even if the files differ
        // in size. One without a height keeps its natural scale.
        thumbnail->setScale(ownHeight > 0.f ? height / ownHeight : 1.f);
        thumbnail->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // With the anchor in the middle this is the cell's centre. Using the numbers above, the
        // first thumbnail sits at x = 20 + 75 = 95 and y = 10 + 110 * 2 + 50 = 280, so its top
        // edge is at 330, right under the 50-point margin.
        thumbnail->setPosition(engine::Vec2(gap + (width + gap) * column + width * 0.5f,
                                            kBottomMargin + (height + kRowGap) * row + height * 0.5f));
        widgetMaps_->addChild(thumbnail);
        // The container holds its thumbnails and the map holds the container.
        thumbnail->setOnClickCallback([this](int tapped) { onMapClicked(tapped); });
    }
}

// Searches only the page now drawn, so a stage from another page gives null. Children of other
// kinds are passed over.
MapWidget* MapLayer::getThumbnail(int stage) const {
    if (!widgetMaps_) {
        return nullptr;
    }
    for (engine::Node* child : widgetMaps_->getChildren()) {
        auto* thumbnail = dynamic_cast<MapWidget*>(child);
        if (thumbnail && thumbnail->getLevelNo() == stage) {
            return thumbnail;
        }
    }
    return nullptr;
}

// ---- the gate

bool MapLayer::isGateOpen() const { return !layerGate_ || layerGate_->getGateState() == GateLayer::Open; }

// Without a gate the map runs `then` itself, so page turns and departures still go through. A null
// `then` is allowed here and in openGateThen.
void MapLayer::closeGateThen(engine::FiniteTimeAction* then) {
    if (layerGate_) {
        layerGate_->closeGate(kGateSeconds, then);
    } else if (then) {
        runAction(then);
    }
}

void MapLayer::openGateThen(engine::FiniteTimeAction* then) {
    if (layerGate_) {
        layerGate_->openGate(kGateSeconds, then);
    } else if (then) {
        runAction(then);
    }
}

void MapLayer::leaveThen(std::function<void()> leave) {
    // The two steps are nested so that the slide-out is built and started only once the gate has
    // closed, and `leave` runs after the slide.
    closeGateThen(call([this, leave = std::move(leave)] {
        runAction(getTransitionBuilder().buildExit(call(leave)));
    }));
}

// ---- buttons

void MapLayer::turnPage(int delta) {
    closeGateThen(engine::Sequence::create({engine::DelayTime::create(kPageTurnPauseSeconds), call([this, delta] {
                                                // The focus changes only behind the closed doors, so
                                                // the page on view and focusLevel_ agree until then.
                                                // Forward from 245 gives 257, which wraps to stage
                                                // 1; back from 5 gives -7, which wraps to 250.
                                                focusLevel_ += delta;
                                                fixFocusLevel();
                                                drawMaps();
                                                openGateThen(nullptr);
                                            })}));
}

void MapLayer::onBackwardClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    turnPage(-kStagesPerPage);
}

void MapLayer::onForwardClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    turnPage(kStagesPerPage);
}

void MapLayer::onHomeClicked() {
    FORTARA_BREADCRUMB();
    // The button's visibility decides; the edition is asked only when the layout gave no home
    // button.
    playClick();
    // The instant-app edition hides home: the map is its way back to the battle.
    const bool hidden = buttonHome_ ? !buttonHome_->isVisible() : PlatformAgent::isInstantApp();
    if (hidden) {
        return;
    }
    leaveThen([] { engine::Director::getInstance()->popScene(); });
}

void MapLayer::onMapClicked(int stage) {
    FORTARA_BREADCRUMB();
    playClick();
    // Taps count only while the gate is open and still, and one dialog at a time: a second tap
    // before the first dialog is up would open a second one.
    if (!isGateOpen() || openDialogs_ > 0) {
        return;
    }
    DataManager::getInstance().clearData();
    // Checked before the mode, so a closed stage is refused to the companion room as well.
    if (!isStageOpen(stage)) {
        showMapDialog(DialogFactory::createWarningMapLockedDialog());
        return;
    }
    if (gameMode_ != GameMode::Companion) {
        selectedLevel_ = stage;
        showStageStartDialog();
        return;
    }
    if (selectMapCallback_) {
        // Called through a copy, because the callback may replace selectMapCallback_ and would
        // otherwise destroy the function while it is running.
        const SelectMapCallback callback = selectMapCallback_;
        callback(stage);
    }
    leaveThen([] { engine::Director::getInstance()->popScene(); });
}

// ---- dialogs over the map

bool MapLayer::showMapDialog(qv::stagekit::Dialog* dialog) {
    if (!dialog) {
        return false;
    }
    // Counted before show, so a dialog still waiting its turn already blocks taps. A null dialog
    // never reaches this, since nothing would count it down again.
    ++openDialogs_;
    // The dialog's callback holds a reference to the map, so the map is still there when the
    // dialog hides.
    const engine::RefPtr<MapLayer> self(this);
    dialog->addDialogDidHideCallback(
        [self](qv::stagekit::Dialog*) {
            // The count is unsigned: going below zero would wrap to a huge number and block every
            // later tap.
            if (self->openDialogs_ > 0) {
                --self->openDialogs_;
            }
        },
        0);
    dialog->show(qv::stagekit::Dialog::TopLevel);
    return true;
}

void MapLayer::showStageStartDialog() {
    FORTARA_BREADCRUMB();
    StageStartDialog* dialog = DialogFactory::createStageStartDialog(GameMode::Campaign, selectedLevel_);
    if (!dialog) {
        logger().error("%s: no stage-start dialog for stage %d", __PRETTY_FUNCTION__, selectedLevel_);
        return;
    }
    dialog->setMapLayer(this);
    const engine::RefPtr<MapLayer> self(this);
    // The dialog is captured as a plain pointer because it keeps this callback itself; a counted
    // reference would make it hold itself alive. Fight only adds a hide callback and hides, so the
    // stage starts after the dialog has gone, and closing it another way starts nothing.
    dialog->setButtonFightCallback([self, dialog] {
        dialog->addDialogDidHideCallback(
            [self](qv::stagekit::Dialog* hidden) {
                // The stage shown, which the dialog's arrows may have changed since the tap.
                self->startStage(static_cast<StageStartDialog*>(hidden)->getLevel());
            },
            0);
        dialog->hide();
    });
    showMapDialog(dialog);
}

void MapLayer::startStage(int stage) {
    FORTARA_BREADCRUMB();
    // The dialog's arrows reach closed stages too: a fight for one starts nothing, the boosters
    // taken for it go back to the wallet, and the player the dialog reported in a match is idle again.
    if (!isStageOpen(stage)) {
        Preferences::getInstance().resumeBoughtBonuses();
        reportIdle();
        showMapDialog(PlatformAgent::isInstantApp() ? DialogFactory::createInstantAsking4DownloadDialog()
                                                    : DialogFactory::createWarningMapLockedDialog());
        return;
    }
    Preferences::getInstance().resetData();
    if (!isGateOpen()) {
        // The fight is dropped here too, so the boosters go back just as they do for a closed
        // stage.
        Preferences::getInstance().resumeBoughtBonuses();
        return;  // the map is already on its way somewhere
    }
    leaveThen([this, stage] {
        // The battle is built only after the gate and sides have closed. If that fails, the steps
        // of leaveThen are undone in reverse: sides in, then gate open.
        engine::Scene* battle = GameLayer::scene(GameMode::Campaign, stage);
        if (!battle) {
            logger().error("%s: no battle scene for stage %d; the map opens again", __PRETTY_FUNCTION__, stage);
            Preferences::getInstance().resumeBoughtBonuses();
            runAction(getTransitionBuilder().buildEnter(call([this] { openGateThen(nullptr); })));
            return;
        }
        if (PlatformAgent::isInstantApp()) {
            // Replaces the map where the other branch pushes over it. A pushed battle leaves the
            // map underneath, and the map's resume then picks up a newly reached stage.
            engine::Director::getInstance()->replaceScene(battle);
            return;
        }
        TrackHelper::getInstance().trackEventOpen(kTrackScreen, "scene_game");
        engine::Director::getInstance()->pushScene(battle);
    });
}

void MapLayer::showShopTankDialog() {
    FORTARA_BREADCRUMB();
    ShopDialog* shop = DialogFactory::createShopDialog();
    if (!shop) {
        logger().error("%s: no shop", __PRETTY_FUNCTION__);
        return;
    }
    // The shop's back button brings a fresh stage-start dialog for the selected stage.
    shop->setMapLayer(this);
    shop->showTabTank();
    showMapDialog(shop);
    TrackHelper::getInstance().trackEventOpen(kTrackScreen, "dialog_shop_tank");
}

void MapLayer::showCollectionTankDialog() {
    FORTARA_BREADCRUMB();
    TankCollectionDialog* dialog = DialogFactory::createTankCollectionDialog(ModeCollection::PickToPlay);
    if (!dialog) {
        logger().error("%s: no tank collection", __PRETTY_FUNCTION__);
        return;
    }
    dialog->addTankSelectCallback([](int tank) { qv::set<saved::SelectedTank>(tank); });
    const engine::RefPtr<MapLayer> self(this);
    // Runs however the picker closes, with or without a pick. selectedLevel_ is unchanged, so the
    // new dialog is for the same stage.
    dialog->addDialogDidHideCallback([self](qv::stagekit::Dialog*) { self->showStageStartDialog(); }, 0);
    showMapDialog(dialog);
}

void MapLayer::showTryLevelDialog(const std::function<void()>& action) {
    FORTARA_BREADCRUMB();
    TryLevelDialog* dialog = DialogFactory::createTryLevelDialog(kTryLevelKey);
    if (!dialog) {
        return;
    }
    dialog->setCoinButtonCallback(action);
    const engine::RefPtr<MapLayer> self(this);
    dialog->setFreeButtonCallback([self, action] {
        RewardedVideoAdComponent* video = self->rewardedAdComponent_;
        if (!video) {
            return;
        }
        // Set before the video starts, so its result has a receiver. The action runs only when the
        // video reports the reward as earned; a video broken off gives nothing.
        video->setCallback([action](bool earned) {
            if (earned && action) {
                action();
            }
        });
        video->showAd();
    });
    showMapDialog(dialog);
}

// ---- engine hooks

void MapLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    // Also runs on the return from a pushed battle, where it undoes leaveThen, which left the gate
    // closed and the sides out.
    runAction(getTransitionBuilder().buildEnter(call([this] { openGateThen(nullptr); })));
}

void MapLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
    // Signed: a stored value too large for the sign bit is no stage ahead.
    const auto current = static_cast<std::int64_t>(qv::get<saved::Stage>());
    // Past the last stage is the first page; a focus already there needs no rebuild.
    if (current > focusLevel_ && fixedStage(current) != focusLevel_) {
        focusLevel_ = fixedStage(current);
        drawMaps();
    }
}

}  // namespace fortara
