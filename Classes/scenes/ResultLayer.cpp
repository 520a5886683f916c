/*
 * Runs the screen that follows a battle stage: it records the outcome, counts the kills up into a
 * dollar total and then offers the ways on. The layout is read first, and its loaded hook stores
 * the outcome and sizes the panels. The finished enter transition then opens the gate and starts
 * the tally. The tally is laid out in one go as delayed actions on a shared clock, tallyDelay_,
 * while totalDollars_ grows row by row, so the order of the rows matters. A timer or the skip
 * button ends it and brings up the end buttons. The ways on close the gate first, and leaving_
 * keeps the scene from being left twice.
 */
#include "scenes/ResultLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Utils.h"
#include "constants/BossTables.h"
#include "constants/Crates.h"
#include "constants/MilitaryRanks.h"
#include "constants/ShopPacks.h"
#include "constants/StageCrateRewards.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/RankUpDialog.h"
#include "dialogs/StageStartDialog.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/TryLevelDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/PlatformAgent.h"
#include "managers/Preferences.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/BackButtonComponent.h"
// The screen base holds its console by reference count: the screens' destructors need it whole.
#include "qv/stagekit/Console.h"
#include "qv/stagekit/QVButton.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/MapLayer.h"
#include "scenes/result/TallyText.h"
#include "services/AudioInterface.h"
#include "services/ClickSound.h"
#include "services/RewardedVideoAdComponent.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"
#include "sprites/CrateItem.h"
#include "sprites/Game.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/level/Level.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// Pairs the selector names that a layout file asks for with the handlers. The strings have to stay
// equal to the names in the layout, while the methods behind them can be renamed freely.
constexpr LayoutSelector<ResultLayer> kSelectors[] = {
    {"ResultLayer::onContinueClicked", &ResultLayer::onContinueClicked},
    {"ResultLayer::onBackClicked", &ResultLayer::onBackClicked},
    {"ResultLayer::onSkipClicked", &ResultLayer::onSkipClicked},
    {"ResultLayer::onReplayClicked", &ResultLayer::onReplayClicked},
    {"ResultLayer::onDoubleRewardClicked", &ResultLayer::onDoubleRewardClicked},
};

// Binds `field` under its own name, through the screens' member rule.
#define FORTARA_RESULT_LAYER_BIND(field)                                                                            \
    if (bindLayoutMember(memberVariableName, #field, node, field, ResultLayer::kSourceFile, __func__, __LINE__)) { \
        return true;                                                                                                \
    }

// text styles of the tally
constexpr float kTextSize = 14.f;
constexpr float kTitleSize = 18.f;
const engine::Color4B kTitleColour(127, 63, 63, 255);
// A crate that found no free slot.
const engine::Color3B kNoSlotGrey(100, 100, 100);

// The anchor decides which edge stays put when a text changes: with x = 1 a counting number keeps
// its right edge and grows to the left as it gains digits.
const engine::Vec2 kMiddleLeft(0.f, 0.5f);
const engine::Vec2 kMiddleRight(1.f, 0.5f);
const engine::Vec2 kCentre(0.5f, 0.5f);
// The end buttons of a won stage stand either side of their common layout place.
const engine::Vec2 kReplayWonAnchor(1.2f, 0.5f);
// Anchors beyond 0..1 push a node off its point: with x = 1.2 the replay button ends 0.2 of its
// width left of the shared place, and with x = -0.2 the continue button starts 0.2 of its width
// right of it.
const engine::Vec2 kContinueWonAnchor(-0.2f, 0.5f);

// The tally's rows, in points from the base line (26 points a row).
constexpr float kRowStep = 26.f;
// Measured down from the top of the layer, unlike the row values below, which are offsets from the
// base line.
constexpr float kTitleFromTop = 26.f;
constexpr float kBaseAboveMiddle = 13.f;
constexpr float kTimeRowY = 91.f;
constexpr float kEnemyRowY = 65.f;
// One height for each enemy slot, read by slot number in setupScreen: the loop there runs to 4, so
// the two have to change together.
constexpr float kKindRowsY[] = {39.f, 13.f, -13.f, -39.f};
constexpr float kBossCaptionY = -65.f;
constexpr float kBossRowY = -91.f;
constexpr float kCaptionX = -100.f;
constexpr float kValueX = 100.f;
constexpr float kKindRowX = -25.f;
constexpr float kBossPictureX = -68.f;
constexpr float kTotalX = 75.f;
// Rows under the boss row move down by 1.25 rows on a boss stage.
constexpr float kScoreRowSteps = 3.5f;
constexpr float kCrateRowSteps = 4.5f;
constexpr float kBossRowSteps = 1.25f;
constexpr float kIconGap = 8.f;
constexpr float kDoubleRewardGap = 21.f;
constexpr float kCratePictureScale = 0.8f;
// The panel's frame draws its border in the outer 8 points of its top ("dialog-panel.png"):
// the title, lifted by a crate row, stays below it.
constexpr float kPanelBorder = 8.f;
// Within a kind row: the amount, the sign, the icon and the tank picture from the row's point.
constexpr float kAmountX = 100.f;
// These offsets line up with the other rows: a kind row starts at centre - 25, so its amount ends
// at centre + 75, which is kTotalX, and its icon starts at centre + 83, which is kTotalX +
// kIconGap.
constexpr float kTimesX = -35.f;
constexpr float kRowIconX = 108.f;
constexpr float kTankX = -80.f;
constexpr float kTankScale = 0.75f;

constexpr const char* kDollarIcon = "shop-icon-dollar-0.png";

engine::ui::Text* valueText(const std::string& text, bool coloured) { return TallyText::number(text, kTextSize, coloured); }

MultilingualText* caption(const std::string& key) { return TallyText::caption(key, kTextSize); }

// Gives null after logging when the frame is unknown, so whoever uses the picture has to test it
// first or hand it to a helper that takes null.
engine::Sprite* framePicture(const std::string& frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        qv::core::Logger::getSystemLogger().error("ResultLayer: no sprite frame \"%s\"", frame.c_str());
    }
    return sprite;
}

// Layout members stay null when the file does not provide them, so visibility changes go through
// this check instead of touching the member directly.
void showNode(engine::Node* node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

void setEnabledNode(engine::ui::Button* button, bool enabled) {
    if (button) {
        button->setEnabled(enabled);
    }
}

// Transparent now, opaque once `delay` seconds have passed; `then` (may be empty) runs with it.
void appearAfter(engine::Node* node, float delay, std::function<void()> then = {}) {
    if (!node) {
        return;
    }
    // The node is made transparent, not invisible, which is why onSkipClicked restores the opacity
    // as well as the visibility.
    node->setOpacity(0);
    // The action runs on the very node it captures, so stopping that node's actions also drops
    // `then`: after a skip no late score sound plays.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([node, then] {
                                                 node->setOpacity(255);
                                                 if (then) {
                                                     then();
                                                 }
                                             })));
}

void playScore() {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Score);
    }
}

// Entry 3 of the achievements is the stars; a damaged table counts no stars.
std::int64_t savedStars() {
    // The saved table is checked for shape before it is indexed: it must be an array of at least
    // four entries whose fourth is an object.
    const nlohmann::json table = Preferences::getInstance().getDataAchievements();
    if (!table.is_array() || table.size() <= 3 || !table[3].is_object()) {
        return 0;
    }
    // A missing or non-integer value counts as 0, so a bad record can hold a promotion back but
    // cannot throw here.
    const auto found = table[3].find("ProcessPresent");
    return found != table[3].end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

}  // namespace

// ---- building

engine::Scene* ResultLayer::scene(Game* game) {
    return sceneHolding(openNode(game), kRootTag);
}

// The loaders have to be registered before the layout is read, because the reader builds its nodes
// through them. The lambda carries `game` into create, since a layout file cannot supply it.
ResultLayer* ResultLayer::openNode(Game* game) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::create([game] { return ResultLayer::create(game); }));
    qv::registerButtonExLoader(*library);
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    ResultLayer* layer = readLayoutRoot<ResultLayer>(library, kLayoutFile);
    if (!layer) {
        qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave no result layer", __PRETTY_FUNCTION__, kLayoutFile);
    }
    return layer;
}

// The layer comes back autoreleased: whoever wants to keep it must retain it, for example by
// adding it to a parent.
ResultLayer* ResultLayer::create(Game* game) {
    auto* layer = new (std::nothrow) ResultLayer();
    if (!layer) {
        return nullptr;
    }
    if (!layer->initWithParams(game)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ResultLayer::initWithParams(Game* game) {
    // The screen base's result is not what decides: the scene shows without its console too.
    SceneBase::init();
    // May be null: level() then gives null too, and the screen comes up without a tally, with back
    // as its way out.
    game_ = game;
    // This video serves the free button of showTryLevelDialog. The one for the doubled reward is a
    // separate component made in onNodeLoaded, so each keeps its own callback.
    tryLevelVideo_ = RewardedVideoAdComponent::create(AdsInterface::AdSpaceId::FreeRewardVideo,
                                                      RewardedVideoAdComponent::AdMode::Anytime);
    if (tryLevelVideo_) {
        tryLevelVideo_->setScreenName(kTrackScreen);
        addComponent(tryLevelVideo_);
    }
    // The hardware key goes through onBackKey, which first checks that the back button is on
    // offer, and not straight to onBackClicked.
    if (auto* back = qv::BackButtonComponent::create([this] { onBackKey(); })) {
        addComponent(back);
    }
    return true;
}

// ---- layout binding

bool ResultLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) {
    // Only names addressed to this layer are bound. False tells the layout reader that the name
    // was not taken, which is also the answer for a name not listed below.
    if (target != this) {
        return false;
    }
    FORTARA_RESULT_LAYER_BIND(layerGate_)
    FORTARA_RESULT_LAYER_BIND(widgetLeft_)
    FORTARA_RESULT_LAYER_BIND(widgetContent_)
    FORTARA_RESULT_LAYER_BIND(buttonContinue_)
    FORTARA_RESULT_LAYER_BIND(buttonReplay_)
    FORTARA_RESULT_LAYER_BIND(buttonBack_)
    FORTARA_RESULT_LAYER_BIND(buttonSkip_)
    FORTARA_RESULT_LAYER_BIND(buttonDoubleReward_)
    return false;
}

#undef FORTARA_RESULT_LAYER_BIND

engine::SEL_MenuHandler ResultLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// No control events are handled by name here; the buttons reach their handlers through the menu
// selectors in kSelectors.
engine::SEL_CCControlHandler ResultLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

// Runs once the layout is read and its members are bound, so the buttons can be put into their
// starting state and the panels sized. The tally itself waits for onEnterTransitionDidFinish.
void ResultLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    renderBackground(this);
    doubleRewardVideo_ = RewardedVideoAdComponent::create(AdsInterface::AdSpaceId::DoubleRewardVideo,
                                                          RewardedVideoAdComponent::AdMode::Anytime);
    if (doubleRewardVideo_) {
        doubleRewardVideo_->setScreenName(kTrackScreen);
        addComponent(doubleRewardVideo_);
    }
    Level* played = level();
    // In the instant-app edition the way to the stage map is open from the start, even while the
    // tally runs; elsewhere this button waits for showButtonsEnd.
    showNode(buttonContinue_, PlatformAgent::isInstantApp());
    showNode(buttonReplay_, false);
    showNode(buttonDoubleReward_, false);
    // Without a stage there is no tally to skip: back is the way out.
    showNode(buttonBack_, played == nullptr);
    showNode(buttonSkip_, played != nullptr);
    // Read once and handed to each Enemy that the tally builds as a row picture.
    dataBots_ = Preferences::getInstance().getDataBots();
    layOutPanel();
    // Indexed by the numeric value of BossType in setupScreen, so the order of this table must
    // follow that enum.
    bossImages_.assign(BossReviewImages.begin(), BossReviewImages.end());
    if (!played) {
        qv::core::Logger::getSystemLogger().info("ResultLayer: no battle screen; nothing to tally");
        return;
    }
    // Stored before the tally starts, so the saved progress does not depend on the player
    // watching, skipping or leaving the count.
    storeOutcome(played);
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestUpdateUserState(UserState::Idle);
    }
}

// A lost stage records the score and resets the saved data; a won campaign stage moves the saved
// stage on. A win in another mode stores nothing here.
void ResultLayer::storeOutcome(Level* played) {
    won_ = played->getDone();
    if (!won_) {
        Preferences& preferences = Preferences::getInstance();
        // The score has to be read for the high-score entry before resetData runs, so that the
        // reset cannot change what is recorded.
        preferences.saveHiscoreWithDate({Utils::getCurrentDateInString(0), qv::get<saved::Score>()});
        preferences.resetData();
        return;
    }
    if (game_->getGameMode() != GameMode::Campaign) {
        return;
    }
    // The stage after the last is the first, as the battle screen's next stage: no stage 251
    // exists, and the menu and the stage map would build it without a map.
    const std::int32_t stage = played->getLevelNo();
    // For example stage 7 gives 8, while the last stage, or a number below 1, gives 1. The range
    // is tested before the cast, so a negative number never becomes a huge unsigned one.
    const std::uint64_t next = stage >= Game::kLastStage || stage < 1 ? 1u : static_cast<std::uint64_t>(stage) + 1u;
    qv::set<saved::Stage>(next);
    // The stage that play continues with is also marked as open, under its own number.
    qv::set<saved::StageOpen>(true, next);
}

void ResultLayer::layOutPanel() {
    // The file is authored at the design size: the layer spans the window, and the members the
    // file placed by percent follow it.
    setContentSize(engine::Director::getInstance()->getWinSize());
    // Widgets worked out their places from the old size, so they are laid out again once the layer
    // has its new one.
    for (engine::Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) {
            widget->updateSizeAndPosition(getContentSize());
        }
    }
    // The gate gets the layer's size before getGateSize is asked below, since the side panel is
    // measured from that answer.
    if (layerGate_) {
        layerGate_->setContentSize(getContentSize());
    }
    const engine::Size gate = layerGate_ ? layerGate_->getGateSize() : engine::Size();
    // What is left of the width on one side of the gate: a layer 1000 wide with a gate of 600
    // leaves 200. Without a gate this is half the layer.
    const float side = (getContentSize().width - gate.width) * 0.5f;
    if (widgetLeft_) {
        widgetLeft_->setContentSize(engine::Size(side, gate.height));
        for (engine::Node* child : widgetLeft_->getChildren()) {
            if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) {
                widget->updateSizeAndPosition(widgetLeft_->getContentSize());
            }
        }
    }
    // Comes last because the slide takes the panel's final width as its distance.
    getTransitionBuilder().addLeft(widgetLeft_, side).setDuration(kSlideSeconds).prepare();
}

// Null without a battle screen, and possibly when that screen holds no level, so callers test the
// result.
Level* ResultLayer::level() const { return game_ ? game_->getLevel() : nullptr; }

// ---- entering

void ResultLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    // On the first entry this is handed to the transition builder as the step that follows the
    // slide; on later entries it runs alone.
    engine::FiniteTimeAction* openGate = engine::CallFunc::create([this] {
        if (layerGate_) {
            layerGate_->openGate(kGateSeconds, nullptr);
        }
    });
    // A later entry finds the panel in place: sliding it again would push it past its place.
    if (panelIn_) {
        runAction(openGate);
    } else {
        panelIn_ = true;
        runAction(getTransitionBuilder().buildEnter(openGate));
    }
    // The rows are laid out in the same call that starts the slide, so the tally's delays already
    // run while the panel moves in and the gate opens.
    if (!tallied_ && level()) {
        setupScreen();
    }
}

void ResultLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

// ---- the tally

void ResultLayer::place(engine::Node* node, const engine::Vec2& layerPoint, const engine::Vec2& anchor) {
    // Both this layer and the panel are passed along, because the point is given in the layer's
    // space while the node goes into the panel.
    TallyText::place(this, widgetContent_, node, layerPoint, anchor);
}

// Takes the first nine-patch child of the content panel as its frame and converts its upper edge
// through world space into this layer's space. Without such a child the layer's own top is used.
// widgetContent_ must not be null; setupScreen checks it before calling.
float ResultLayer::panelTop() const {
    for (engine::Node* child : widgetContent_->getChildren()) {
        if (dynamic_cast<engine::Scale9Sprite*>(child)) {
            const engine::Vec2 top(0.f, child->getBoundingBox().getMaxY());
            return convertToNodeSpace(widgetContent_->convertToWorldSpace(top)).y;
        }
    }
    return getContentSize().height;
}

// Builds the rows from top to bottom, and the order counts: the kind rows and the boss row add to
// totalDollars_ and tallyDelay_, and the score row then reads both. Nothing is waited for here;
// the delays alone make the rows appear one after another.
void ResultLayer::setupScreen() {
    FORTARA_BREADCRUMB();
    Level* played = level();
    if (tallied_ || !played || !widgetContent_) {
        return;
    }
    // Set before any work, because a second run would collect another crate and add the rewards to
    // the total again.
    tallied_ = true;
    const std::int32_t stage = played->getLevelNo();
    const float W = getContentSize().width;
    const float H = getContentSize().height;
    const float cx = W * 0.5f;

    // crate
    bool crate = false;
    bool crateStored = false;
    CrateType crateKind = CrateType::None;
    // Two stage numbers are in play: the level's own is the one shown, and the battle screen's
    // picks the crate. The latter is checked at both ends because it becomes a table index.
    const std::int32_t crateStage = game_->getLevelNo();
    if (stage <= kLastCrateStage && won_ && crateStage >= 1 && crateStage <= kLastCrateStage) {
        // Stages count from 1 and the table from 0, so stage 1 reads entry 0.
        crateKind = StageCrateRewards[static_cast<std::size_t>(crateStage - 1)];
        // The result tells whether the crate was stored. If not, the row still shows, but with its
        // picture greyed.
        crateStored = CrateItem::collectBox(crateKind);
        crate = true;
    }
    const float e = crate ? kCrateRowHeight : 0.f;
    // A crate row raises the base line by its full height and the title by only half of it.
    // Without a crate, a layer 640 high gives 320 + 13 = 333.
    float base = H * 0.5f + kBaseAboveMiddle + e;

    // title
    MultilingualText* title = MultilingualText::create();
    MultilingualText* timeCaption = caption("result_scene_time_key");
    // Cuts the fraction off instead of rounding: 92.8 seconds are shown as 92.
    const int seconds = static_cast<int>(std::trunc(played->getDuration()));
    engine::ui::Text* timeValue = valueText(Utils::createTimeString(seconds), true);
    if (title) {
        title->setFontSize(kTitleSize);
        title->setTextColor(kTitleColour);
        title->setKey("result_scene_stage_complete_key");
        title->setFormat({std::to_string(stage)});
        float titleY = H - kTitleFromTop + e * 0.5f;
        // The crate row lifts the title by more than some panels have above it: the title stays
        // under the panel's top border, and the rows below go down as far as it had to.
        const float half = title->getContentSize().height * 0.5f;
        const float room = panelTop() - kPanelBorder;
        // Example: with room up to 600 and half a title of 12, a title centred at 595 would reach
        // 607, so it is lowered to 588.
        if (titleY + half > room) {
            titleY = room - half;
            // The taller of the caption and the value sets the height of the time row, and either
            // of them may be missing.
            float rowHalf = timeCaption ? timeCaption->getContentSize().height * 0.5f : 0.f;
            if (timeValue) {
                rowHalf = std::max(rowHalf, timeValue->getContentSize().height * 0.5f);
            }
            // Lowers the base line until the top of the time row is no higher than the title's
            // bottom edge. With the title at 588, half heights of 12 and 10 and the row at +91,
            // the limit is 475: the row is centred at 566 and its top, 576, meets the title. min()
            // leaves a base line that is already lower alone.
            base = std::min(base, titleY - half - rowHalf - kTimeRowY);
        }
        place(title, {cx, titleY}, kCentre);
    }

    // time and enemies
    place(timeCaption, {cx + kCaptionX, base + kTimeRowY}, kMiddleLeft);
    place(timeValue, {cx + kValueX, base + kTimeRowY}, kMiddleRight);
    place(caption("button_enemy_key"), {cx + kCaptionX, base + kEnemyRowY}, kMiddleLeft);
    std::int32_t kills = 0;
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        kills += played->getNumberOfDefeatedEnemies(played->getEnemyIndex(slot));
    }
    place(valueText(qv::toString(kills, "/", played->getTotalEnemies()), true), {cx + kValueX, base + kEnemyRowY},
          kMiddleRight);

    // one row a slot
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        // Each call moves tallyDelay_ past its own count, so a row starts only after the one
        // before it has finished.
        drawScoreForEnemyType(played->getEnemyIndex(slot), {cx + kKindRowX, base + kKindRowsY[slot]});
    }

    // boss
    place(caption("result_scene_boss"), {cx + kCaptionX, base + kBossCaptionY}, kMiddleLeft);
    const BossType boss = BossManager::getBossTypeWithLevel(stage);
    const bool bossStage = boss != BossType::None;
    if (bossStage) {
        tallyDelay_ += kRowGapSeconds;
        const auto bossIndex = static_cast<std::size_t>(boss);
        // A boss value beyond the picture table gives no picture instead of reading past its end.
        engine::Sprite* picture = bossIndex < bossImages_.size() ? framePicture(bossImages_[bossIndex]) : nullptr;
        place(picture, {cx + kBossPictureX, base + kBossRowY}, kCentre);
        std::string text = "0";
        BossManager* manager = played->getBossManager();
        const std::vector<BaseBoss*> bosses = manager ? manager->getListBoss() : std::vector<BaseBoss*>();
        // An empty list (a damaged record) shows 0 rather than reading a boss that is not there.
        if (won_ && !bosses.empty() && bosses.front()) {
            // Only the first boss in the list pays, and only after a win; a lost boss stage keeps
            // the "0" set above.
            const int reward = bosses.front()->getReward();
            totalDollars_ += reward;
            text = std::to_string(reward);
        }
        const engine::Vec2 at(cx + kTotalX, base + kBossRowY);
        engine::ui::Text* label = valueText(text, true);
        place(label, at, kMiddleRight);
        place(framePicture(kDollarIcon), at + engine::Vec2(kIconGap, 0.f), kMiddleLeft);
        appearAfter(picture, tallyDelay_);
        // Only the label carries the sound, so picture and number appear together with a single
        // effect.
        appearAfter(label, tallyDelay_, playScore);
        // Nodes with a pending appearance are collected so that onSkipClicked can finish them at
        // once.
        for (engine::Node* node : {static_cast<engine::Node*>(picture), static_cast<engine::Node*>(label)}) {
            if (node) {
                tallyNodes_.push_back(node);
            }
        }
    }

    // score
    tallyDelay_ += kRowGapSeconds;
    const float b = bossStage ? 1.f : 0.f;
    // Without a boss the score row lies 3.5 x 26 = 91 points below the base line, where the boss
    // row would be. With a boss it moves to 4.75 x 26 = 123.5, which clears that row.
    const float scoreY = base - kRowStep * (kScoreRowSteps + kBossRowSteps * b);
    place(caption("result_scene_player_score_key"), {cx + kCaptionX, scoreY}, kMiddleLeft);
    // With no players in the level the label reads 0 and no income event is sent.
    std::string total = "0";
    if (!played->getPlayers().empty()) {
        total = std::to_string(totalDollars_);
        TrackHelper::getInstance().trackEventSoftCurrency(kTrackScreen, "soft_currency_done", "", "source_dollar",
                                                          totalDollars_);
    }
    const engine::Vec2 totalAt(cx + kTotalX, scoreY);
    textTotal_ = valueText(total, true);
    place(textTotal_, totalAt, kMiddleRight);
    const engine::Vec2 iconAt = totalAt + engine::Vec2(kIconGap, 0.f);
    engine::Sprite* icon = framePicture(kDollarIcon);
    place(icon, iconAt, kMiddleLeft);
    appearAfter(icon, tallyDelay_);
    appearAfter(textTotal_, tallyDelay_);
    if (buttonDoubleReward_) {
        // Taking the button out of its parent drops the parent's reference. This one keeps the
        // button alive until place() adds it to the content panel.
        engine::RefPtr<engine::ui::Button> keep(buttonDoubleReward_);
        // False keeps the button's actions and callbacks, as it is only moved to another parent.
        buttonDoubleReward_->removeFromParentAndCleanup(false);
        // The button keeps the anchor from the layout; place() needs one passed in.
        const engine::Vec2 anchor = buttonDoubleReward_->getAnchorPoint();
        place(buttonDoubleReward_, iconAt + engine::Vec2(kDoubleRewardGap, 0.f), anchor);
        // Hidden until showButtonsEnd shows it. The enabled state is settled here, so with a total
        // of 0 it appears but cannot be pressed.
        buttonDoubleReward_->setVisible(false);
        buttonDoubleReward_->setEnabled(totalDollars_ != 0);
    }
    for (engine::Node* node : {static_cast<engine::Node*>(icon), static_cast<engine::Node*>(textTotal_)}) {
        if (node) {
            tallyNodes_.push_back(node);
        }
    }

    // crate
    if (crate) {
        tallyDelay_ += kRowGapSeconds;
        const float crateY = base - kRowStep * (kCrateRowSteps + kBossRowSteps * b);
        place(caption("menu_scene_crate"), {cx + kCaptionX, crateY}, kMiddleLeft);
        const auto image = CrateImages.find(crateKind);
        // A crate kind without an entry in the picture table leaves the row with its caption
        // alone.
        engine::Sprite* picture = image != CrateImages.end() ? framePicture(std::string(image->second)) : nullptr;
        if (picture) {
            picture->setScale(kCratePictureScale);
            if (!crateStored) {
                picture->setColor(kNoSlotGrey);
            }
            place(picture, {cx + kValueX, crateY}, kMiddleRight);
            appearAfter(picture, tallyDelay_);
            tallyNodes_.push_back(picture);
        }
    }

    // The wait begins after the last row's delay. The key lets showButtonsEnd cancel this timer
    // when a skip gets there first.
    scheduleOnce([this](float elapsed) { showButtonsEnd(elapsed); }, tallyDelay_ + kEndDelaySeconds, kEndStepKey);
}

// Draws one row, "count X picture = amount" in effect, with two labels that start together after
// the current delay and count for the same time. The full amount joins the total at once; only its
// display is delayed.
void ResultLayer::drawScoreForEnemyType(int kind, const engine::Vec2& p) {
    Level* played = level();
    if (!played) {
        return;
    }
    const std::int32_t n = played->getNumberOfDefeatedEnemies(kind);
    const std::int32_t r = played->getRewardOfEnemyIndex(kind);
    const std::int32_t amount = n * r;
    // Pushed in row order. onSkipClicked hands the values back in that order to the labels tagged
    // kAmountTag.
    enemyRewards_.push_back(amount);
    totalDollars_ += amount;
    const float d = tallyDelay_;
    const float countSeconds = static_cast<float>(n * kSecondsPerKill);

    engine::ui::Text* amountLabel = valueText("0", true);
    if (amountLabel) {
        amountLabel->setTag(kAmountTag);
        amountLabel->setVisible(false);
        place(amountLabel, p + engine::Vec2(kAmountX, 0.f), kMiddleRight);
        // The float is rounded down to whole rewards: with 4 kills at 100 each, a value of 250
        // shows 200 and the end shows 400. A reward of 0 or less shows 0, which also avoids a
        // division by zero.
        auto* rise = engine::ActionFloat::create(countSeconds, 0.f, static_cast<float>(amount), [amountLabel, r](float v) {
            // Rises one kill's reward at a time.
            const std::int32_t shown = r > 0 ? r * (static_cast<std::int32_t>(std::floor(v)) / r) : 0;
            amountLabel->setString(std::to_string(shown));
        });
        // The label stays hidden through the delay; Show reveals it just before the count starts.
        amountLabel->runAction(engine::Sequence::create(engine::DelayTime::create(d), engine::Show::create(), rise));
    }
    place(valueText("X", false), p + engine::Vec2(kTimesX, 0.f), kCentre);
    place(framePicture(kDollarIcon), p + engine::Vec2(kRowIconX, 0.f), kMiddleLeft);

    engine::ui::Text* countLabel = valueText(std::to_string(n), false);
    if (countLabel) {
        countLabel->setVisible(false);
        place(countLabel, p, kMiddleLeft);
        auto* count = engine::ActionFloat::create(countSeconds, 0.f, static_cast<float>(n), [countLabel](float v) {
            countLabel->setString(std::to_string(static_cast<std::int32_t>(std::floor(v))));
        });
        // Repeats once more than there are kills: for 3 kills it sounds as the label appears and
        // again after each of the three steps. A row with no kills still sounds once.
        auto* sounds = engine::Repeat::create(
            engine::Sequence::create(engine::CallFunc::create(playScore),
                                     engine::DelayTime::create(static_cast<float>(kSecondsPerKill))),
            static_cast<unsigned int>(n + 1));
        // The count and the sounds run side by side, both only after the delay and the reveal.
        countLabel->runAction(engine::Sequence::create(engine::DelayTime::create(d), engine::Show::create(),
                                                       engine::Spawn::createWithTwoActions(count, sounds)));
        // The final count is kept beside its label, because a skip can stop the count at any
        // value.
        countLabels_.emplace_back(countLabel, n);
    }

    // Built from its kind and the bot data just to serve as the row's picture. If none can be
    // made, the row does without it.
    if (Enemy* tank = Enemy::create(nullptr, kind, p + engine::Vec2(kTankX, 0.f), dataBots_)) {
        tank->setScale(kTankScale);
        place(tank, p + engine::Vec2(kTankX, 0.f), kMiddleLeft);
    }

    // The next row starts after this one's delay, its counting time and a gap. With no kills only
    // the gap is added.
    tallyDelay_ = static_cast<float>(static_cast<double>(d) + n * kSecondsPerKill + kRowGapSeconds);
    // Both labels are kept for the skip, but only the amount carries kAmountTag, which is how the
    // skip tells them apart.
    for (engine::Node* node : {static_cast<engine::Node*>(countLabel), static_cast<engine::Node*>(amountLabel)}) {
        if (node) {
            tallyNodes_.push_back(node);
        }
    }
}

// The stars beyond those of the held rank must reach the step of the next one: a player of rank 3
// is measured against RankSteps[4]. Saved ranks outside the range are clamped first.
bool ResultLayer::isPromotionDue(std::int64_t rank, std::int64_t stars) {
    const std::int64_t held = std::clamp<std::int64_t>(rank, 0, kTopRank);
    // The top rank has to leave here, since there is no next step for it to be measured against.
    if (held >= kTopRank) {
        return false;
    }
    const auto r = static_cast<std::int32_t>(held);
    return stars - starsForRank(r) >= RankSteps[static_cast<std::size_t>(r) + 1];
}

// Reached from the timer or from a skip, whichever comes first; ended_ turns the later one away,
// so the promotion is offered once.
void ResultLayer::showButtonsEnd(float) {
    FORTARA_BREADCRUMB();
    if (ended_) {
        return;
    }
    ended_ = true;
    // After a skip the timer is still pending and is dropped here.
    unschedule(kEndStepKey);
    if (isPromotionDue(qv::get<saved::MilitaryRank>(), savedStars())) {
        if (RankUpDialog* promotion = DialogFactory::createRankUpDialog()) {
            promotion->show(qv::stagekit::Dialog::TopLevel);
            TrackHelper::getInstance().trackEventOpen("dialog_result", "dialog_rankup");
        }
    }
    showNode(buttonReplay_, true);
    if (won_) {
        showNode(buttonContinue_, true);
        if (buttonReplay_) {
            // Both buttons share one layout place, so only their anchors separate them. After a
            // loss replay stands alone and is centred instead.
            buttonReplay_->setAnchorPoint(kReplayWonAnchor);
        }
        if (buttonContinue_) {
            buttonContinue_->setAnchorPoint(kContinueWonAnchor);
        }
    } else {
        showNode(buttonContinue_, false);
        if (buttonReplay_) {
            buttonReplay_->setAnchorPoint(kCentre);
        }
    }
    // Hidden in the instant-app edition, as the stage map hides its home: see onBackClicked.
    showNode(buttonBack_, !PlatformAgent::isInstantApp());
    // Stays hidden if the reward has already been doubled.
    showNode(buttonDoubleReward_, !doubleRewardPaid_);
    showNode(buttonSkip_, false);
}

// ---- buttons

void ResultLayer::onSkipClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // There is nothing to finish before the tally exists, and nothing left to finish once the end
    // buttons are up.
    if (!tallied_ || ended_) {
        return;
    }
    std::size_t amount = 0;
    for (engine::Node* node : tallyNodes_) {
        // The actions have to stop before the final values are set, or a running count would
        // overwrite the text in the next frame.
        node->stopAllActions();
        node->setOpacity(255);
        node->setVisible(true);
        auto* text = dynamic_cast<engine::ui::Text*>(node);
        // The tag picks out the amount labels; the index moves on only for these, so each gets its
        // own row's value. Boss, score and crate nodes just become visible.
        if (text && text->getTag() == kAmountTag && amount < enemyRewards_.size()) {
            text->setString(std::to_string(enemyRewards_[amount++]));
        }
    }
    // Every row whole: a count stopped half-way would disagree with its amount.
    for (const auto& [label, count] : countLabels_) {
        label->setString(std::to_string(count));
    }
    showButtonsEnd(0.f);
}

void ResultLayer::onDoubleRewardClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (!doubleRewardVideo_ || doubleRewardPaid_) {
        return;
    }
    // The callback is set before the ad is shown, so the answer always finds it in place. The
    // payment itself happens in onDoubleRewardResult.
    doubleRewardVideo_->setCallback([this](bool earned) { onDoubleRewardResult(earned); });
    doubleRewardVideo_->showAd();
}

void ResultLayer::onDoubleRewardResult(bool earned) {
    // Paid once: a second video result (two taps before the first answer) pays nothing more.
    if (!earned || doubleRewardPaid_) {
        return;
    }
    // Set before the payment below, so nothing that follows can lead to a second one.
    doubleRewardPaid_ = true;
    if (buttonDoubleReward_) {
        buttonDoubleReward_->setVisible(false);
        buttonDoubleReward_->setEnabled(false);
    }
    if (textTotal_) {
        // Shows the doubling as text, for example "450x2"; totalDollars_ itself is not changed.
        textTotal_->setString(qv::toString(totalDollars_, "x2"));
    }
    if (InfoDialog* dialog =
            DialogFactory::createDialogWithFrameContent(std::string(DollarPackIcons[0]), qv::toString("+", totalDollars_))) {
        dialog->show(qv::stagekit::Dialog::TopLevel);
    }
    // Credits the total one more time, not twice: for a total of 450 this call adds 450.
    IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::DollarItemId), totalDollars_);
    const TrackHelper& track = TrackHelper::getInstance();
    track.trackEventSoftCurrency(kTrackScreen, "soft_currency_done", "", "source_dollar", totalDollars_);
    track.trackEventReward(kTrackScreen, "reward_claim", "reward_dollar", totalDollars_);
}

// In the instant-app edition both continue and replay lead to the stage map, whatever the result;
// elsewhere they go through the stage-start dialog.
void ResultLayer::onContinueClicked() {
    FORTARA_BREADCRUMB();
    if (PlatformAgent::isInstantApp()) {
        openStageMap();
        return;
    }
    goNext();
}

void ResultLayer::onReplayClicked() {
    FORTARA_BREADCRUMB();
    if (PlatformAgent::isInstantApp()) {
        openStageMap();
        return;
    }
    replay();
}

void ResultLayer::onBackClicked() {
    FORTARA_BREADCRUMB();
    // After a stage of the edition the root is its first battle scene, whose stage has ended:
    // popping to it would start that stage again. Its way on is the stage map.
    if (game_ && PlatformAgent::isInstantApp()) {
        return;
    }
    if (!isGateOpen() || leaving_) {
        return;
    }
    showNode(buttonDoubleReward_, false);
    // The steps are chained: the gate closes, then the side panel slides out, and only then are
    // the scenes popped.
    closeGateThen(engine::CallFunc::create([this] {
        runAction(getTransitionBuilder().buildExit(engine::CallFunc::create([this] {
            // Without a gate isGateOpen is always true, so two taps can each start an exit. This
            // check lets only the first one pop.
            if (leaving_) {
                return;
            }
            leaving_ = true;
            engine::Director::getInstance()->popToRootScene();
        })));
    }));
}

// ---- the way on

bool ResultLayer::isGateOpen() const { return !layerGate_ || layerGate_->getGateState() == GateLayer::Open; }

// `then` always gets to run: the gate starts it after closing, or the layer runs it itself when
// the layout gave no gate.
void ResultLayer::closeGateThen(engine::FiniteTimeAction* then) {
    if (layerGate_) {
        layerGate_->closeGate(kGateSeconds, then);
    } else {
        runAction(then);
    }
}

// The shared end of goNext and replay: after a short pause behind the closed gate the stage-start
// dialog opens for whatever stage the battle screen holds by then.
void ResultLayer::closeGateToStageStart() {
    closeGateThen(engine::Sequence::create(engine::DelayTime::create(kDialogDelaySeconds),
                                           engine::CallFunc::create([this] { showStageStartDialog(); })));
}

void ResultLayer::goNext() {
    FORTARA_BREADCRUMB();
    // Nothing at all before the gate is open: disabling the buttons and moving the stage on
    // while the close is refused would leave two dead buttons and a skipped stage.
    if (!game_ || !isGateOpen() || leaving_) {
        return;
    }
    setEnabledNode(buttonContinue_, false);
    setEnabledNode(buttonReplay_, false);
    // Has to come before the dialog is opened, because showStageStartDialog reads the stage number
    // from the battle screen.
    game_->changeLevelNext();
    closeGateToStageStart();
}

// Differs from goNext only in leaving the stage number alone, so the dialog offers the stage just
// played.
void ResultLayer::replay() {
    FORTARA_BREADCRUMB();
    if (!game_ || !isGateOpen() || leaving_) {
        return;
    }
    setEnabledNode(buttonContinue_, false);
    setEnabledNode(buttonReplay_, false);
    closeGateToStageStart();
}

void ResultLayer::openStageMap() {
    FORTARA_BREADCRUMB();
    if (!isGateOpen() || leaving_) {
        return;
    }
    // Set before the gate starts to close, so that further taps are refused during the close and
    // the pause; it is taken back if no map can be made.
    leaving_ = true;
    closeGateThen(engine::Sequence::create(engine::DelayTime::create(kDialogDelaySeconds), engine::CallFunc::create([this] {
        TrackHelper::getInstance().trackEventOpen(kTrackScreen, kMapScreen);
        if (engine::Scene* map = MapLayer::scene(kInstantMapStage)) {
            // Pushed on top, so this scene stays on the stack beneath the map.
            engine::Director::getInstance()->pushScene(map);
            return;
        }
        // Without a map the buttons are offered again behind the open gate.
        qv::core::Logger::getSystemLogger().error("ResultLayer: no stage map to go on to");
        leaving_ = false;
        if (layerGate_) {
            layerGate_->openGate(kGateSeconds, nullptr);
        }
    })));
}

void ResultLayer::showStageStartDialog() {
    FORTARA_BREADCRUMB();
    if (!game_ || leaving_) {
        return;
    }
    const GameMode mode = game_->getGameMode();
    const std::int32_t stage = game_->getLevelNo();
    StageStartDialog* dialog = DialogFactory::createStageStartDialog(mode, stage);
    if (!dialog) {
        qv::core::Logger::getSystemLogger().error("ResultLayer: no stage-start dialog for stage %d", stage);
        return;
    }
    dialog->setResultLayer(this);
    dialog->setLockedMenu(false);
    // The stage as it is now: the dialog's arrows only change what it shows.
    dialog->setButtonFightCallback([this, mode, stage] { callBackClicked(mode, stage); });
    // A touch beside the dialog means leaving for the root scene. The flag keeps a second touch,
    // or a fight chosen just before, from popping again.
    dialog->setTouchOutsideCallback([this] {
        if (leaving_) {
            return;
        }
        leaving_ = true;
        engine::Director::getInstance()->popToRootScene();
    });
    dialog->show(qv::stagekit::Dialog::TopLevel);
}

void ResultLayer::showShopTankDialog() {
    FORTARA_BREADCRUMB();
    // The stage-start dialog hid itself over a closed gate: without a shop the player would be
    // left with nothing on screen, so the stage-start dialog comes back.
    ShopDialog* shop = DialogFactory::createShopDialog();
    if (!shop) {
        showStageStartDialog();
        return;
    }
    // The shop's back button brings the stage-start dialog back; this opening reports no event.
    shop->setResultLayer(this);
    // The tab is chosen before the dialog is shown, so the shop opens on the tanks at once.
    shop->showTabTank();
    shop->show(qv::stagekit::Dialog::TopLevel);
}

void ResultLayer::showCollectionTankDialog() {
    FORTARA_BREADCRUMB();
    TankCollectionDialog* dialog = DialogFactory::createTankCollectionDialog(ModeCollection::PickToPlay);
    if (!dialog) {
        showStageStartDialog();
        return;
    }
    // The choice goes straight into the saved settings and needs nothing from this layer.
    dialog->addTankSelectCallback([](int index) { qv::set<saved::SelectedTank>(static_cast<std::int64_t>(index)); });
    // Hiding the collection brings the stage-start dialog back, whether or not a tank was picked.
    dialog->addDialogDidHideCallback([this](qv::stagekit::Dialog*) { showStageStartDialog(); }, 0);
    dialog->show(qv::stagekit::Dialog::TopLevel);
}

void ResultLayer::callBackClicked(GameMode, int stage) {
    FORTARA_BREADCRUMB();
    // Once per scene: a second pop in the same frame would take the battle scene with it. A
    // fight refused here gives back the boosters taken for it.
    if (!game_ || leaving_) {
        Preferences::getInstance().resumeBoughtBonuses();
        return;
    }
    leaving_ = true;
    // The battle screen is given its stage before this scene is popped, so it is already set up
    // when it comes back into view.
    game_->openLevel(stage);
    engine::Director::getInstance()->popScene();
}

// Offers two ways to the same onPlay: the coin button runs it directly, the free button only after
// a video that was earned. The lambdas copy onPlay, since the caller's reference may be gone by
// the time a button is pressed.
void ResultLayer::showTryLevelDialog(const std::string& textKey, const std::function<void()>& onPlay) {
    FORTARA_BREADCRUMB();
    TryLevelDialog* offer = DialogFactory::createTryLevelDialog(textKey);
    if (!offer) {
        return;
    }
    offer->setCoinButtonCallback([onPlay] {
        if (onPlay) {
            onPlay();
        }
    });
    offer->setFreeButtonCallback([this, onPlay] {
        // Without a video component the free button does nothing.
        if (!tryLevelVideo_) {
            return;
        }
        tryLevelVideo_->setCallback([onPlay](bool earned) {
            // A video that was broken off reports false and does not start the level; an empty
            // onPlay is passed over.
            if (earned && onPlay) {
                onPlay();
            }
        });
        tryLevelVideo_->showAd();
    });
    offer->show(qv::stagekit::Dialog::TopLevel);
}

void ResultLayer::onBackKey() {
    // Only while back is offered: the back key during the tally does nothing.
    if (widgetLeft_ && widgetLeft_->isEnabled() && buttonBack_ && buttonBack_->isVisible()) {
        // Goes through the button's own handler, so the same checks of edition, gate and leaving_
        // apply to the key.
        onBackClicked();
    }
}

}  // namespace fortara
