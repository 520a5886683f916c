/*
 * Runs the panel where a player settles stage, difficulty and tank before a battle. openNode reads
 * the layout through a library whose loader calls create; the reader binds the members by name and
 * then calls onNodeLoaded, which loads the saved tank and the owned-tank table and draws
 * everything. From then on an arrow changes stage_ or tank_ and redraws what depends on it, while
 * a difficulty tap writes the saved value and leaves the redraw to the observer from
 * initWithParams. fought_ links onFightClicked with onExit, where it decides whether the bought
 * boosters are given back.
 */
#include "dialogs/StageStartDialog.h"

#include <new>
#include <string_view>

#include "constants/Difficulty.h"
#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "constants/UserState.h"
#include "dialogs/components/StageInfoView.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/QVButton.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/MapLayer.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/ResultLayer.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/Level.h"

namespace fortara {

namespace {

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// The button taps, armed for the next button the layout reader builds.
constexpr LayoutSelector<StageStartDialog> kButtonSelectors[] = {
    {"Self::onDifficultyClicked", &StageStartDialog::onDifficultyClicked},
    {"Self::onFightClicked", &StageStartDialog::onFightClicked},
    {"Self::onBuyClicked", &StageStartDialog::onBuyClicked},
    {"Self::onCollectionTankClicked", &StageStartDialog::onCollectionTankClicked},
};

// The arrows are menu items: their selectors are the handlers themselves.
constexpr MenuItemSelector<StageStartDialog> kMenuSelectors[] = {
    {"onNextStageClicked", &StageStartDialog::onNextStageClicked},
    {"onBackStageClicked", &StageStartDialog::onBackStageClicked},
    {"onNextTankClicked", &StageStartDialog::onNextTankClicked},
    {"onBackTankClicked", &StageStartDialog::onBackTankClicked},
};

bool isPlayerTank(std::int64_t tank) {
    return tank >= 0 && tank <= StageStartDialog::kLastTank;
}

// Whether the owned-tank table says the player owns the tank; a row it lacks is not owned.
bool isOwned(const nlohmann::json& owners, std::int64_t tank) {
    // The range test has to come before the cast, as a negative tank turned into size_t would be a
    // huge index. The table may be shorter than the tank list: with 15 rows, tank 15 and up count
    // as not owned.
    if (!owners.is_array() || !isPlayerTank(tank) || static_cast<std::size_t>(tank) >= owners.size()) {
        return false;
    }
    const nlohmann::json& row = owners[static_cast<std::size_t>(tank)];
    if (!row.is_object()) {
        return false;
    }
    // Only a JSON boolean true counts; a missing key, the number 1 or the string "true" reads as
    // not owned.
    const auto unlocked = row.find(KeyIsUnlock);
    return unlocked != row.end() && *unlocked == true;
}

void setShown(engine::Node* node, bool shown) {
    if (node) {
        node->setVisible(shown);
    }
}

}  // namespace

// ---- building

StageStartDialog* StageStartDialog::create(GameMode mode, std::int32_t stage) {
    // Built in two steps, because a constructor cannot report failure. A dialog that
    // initWithParams refuses is deleted directly, as nobody else holds it yet; a good one is
    // autoreleased, so a caller that wants to keep it must retain it or give it a parent.
    auto* dialog = new (std::nothrow) StageStartDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams(mode, stage)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

StageStartDialog::~StageStartDialog() = default;

bool StageStartDialog::initWithParams(GameMode mode, std::int32_t stage) {
    if (!DialogBase::init()) {
        return false;
    }
    stage_ = stage;
    setCancellable(true);
    mode_ = mode;
    // The callback captures the bare this, so the handler has to stay owned by the dialog and must
    // not be handed to a longer-lived owner.
    dataHandler_ = std::make_unique<qv::DataHandler>(qv::DataHandler::LowestPriority);
    dataHandler_->setCallback(
        qv::DataHandler::SetCallback([this](qv::DataId id, const std::string&, const std::string&) {
            if (id != saved::ChosenDifficulty::id) {
                return;
            }
            updateDifficulty();
            drawLevel();
        }));
    return true;
}

engine::NodeLoaderLibrary* StageStartDialog::createLoaderLibrary(GameMode mode, std::int32_t stage) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The loader builds the root later, while the layout is read, and calls its factory without
    // arguments. Mode and stage are captured by value for that, which ties a library to one mode
    // and stage.
    library->registerNodeLoader(
        kClassName, Loader::create([mode, stage] { return StageStartDialog::create(mode, stage); }));
    qv::registerButtonExLoader(*library);
    return library;
}

StageStartDialog* StageStartDialog::openNode(GameMode mode, std::int32_t stage) {
    return readLayoutRoot<StageStartDialog>(createLoaderLibrary(mode, stage), kLayoutFile);
}

StageStartDialog* StageStartDialog::setButtonFightCallback(Callback callback) {
    fightCallback_ = std::move(callback);
    return this;
}

StageStartDialog* StageStartDialog::setTouchOutsideCallback(Callback callback) {
    touchOutsideCallback_ = std::move(callback);
    return this;
}

engine::ui::Text* StageStartDialog::getTextBotNumber(int slot) const {
    engine::ui::Text* const texts[] = {textBotNumber0_, textBotNumber1_, textBotNumber2_, textBotNumber3_};
    return slot >= 0 && slot < kEnemySlots ? texts[slot] : nullptr;
}

engine::Scale9Sprite* StageStartDialog::getIconBot(int slot) const {
    engine::Scale9Sprite* const icons[] = {iconBot0_, iconBot1_, iconBot2_, iconBot3_};
    return slot >= 0 && slot < kEnemySlots ? icons[slot] : nullptr;
}

engine::Sprite* StageStartDialog::getCheck(int difficulty) const {
    engine::Sprite* const checks[] = {checkEasy_, checkMedium_, checkHard_};
    return difficulty >= 0 && difficulty < 3 ? checks[difficulty] : nullptr;
}

// Finds the preview by type among the holder's children; a stored pointer would dangle each time
// drawLevel empties the holder.
Level* StageStartDialog::getPreview() const {
    if (!nodeMap_) {
        return nullptr;
    }
    for (engine::Node* child : nodeMap_->getChildren()) {
        if (auto* level = dynamic_cast<Level*>(child)) {
            return level;
        }
    }
    return nullptr;
}

// ---- drawing

void StageStartDialog::updateTank() {
    FORTARA_BREADCRUMB();
    // TankNames and TankIcons are indexed below without a further check, so a tank outside 0 to 20
    // has to stop here.
    if (!isPlayerTank(tank_)) {
        return;
    }
    const auto index = static_cast<std::size_t>(tank_);
    if (nameTank_) {
        nameTank_->setString(std::string(TankNames[index]));
    }
    if (spriteTank_) {
        const std::string frameName(TankIcons[index]);
        if (engine::SpriteFrame* frame =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
            spriteTank_->setSpriteFrame(frame);
        } else {
            logger().warn("StageStartDialog: no frame \"%s\" for tank %lld", frameName.c_str(),
                          static_cast<long long>(tank_));
        }
        spriteTank_->setScale(kTankScale);
    }
}

// Serves the first draw, both stage arrows and the difficulty observer. The old preview goes
// first, so the holder has one Level at most and getPreview cannot return an outdated one.
void StageStartDialog::drawLevel() {
    FORTARA_BREADCRUMB();
    if (nodeMap_) {
        nodeMap_->removeAllChildren();
    }
    // A stage without a map gives no preview (its error line is written): counts 0, no icons.
    Level* preview = Level::create(stage_, GameMode::None, nullptr);
    if (preview && nodeMap_) {
        const engine::Size holder = nodeMap_->getContentSize();
        const engine::Size field = preview->getContentSize();
        // The field is made as wide as the holder: 800 wide in a holder of 200 gives a scale of
        // 0.25, and the height follows by the same factor. The test avoids a division by zero.
        if (field.width > 0.f) {
            preview->setScale(holder.width / field.width);
        }
        preview->setPosition(engine::Vec2(holder.width * 0.5f, holder.height * 0.5f));
        nodeMap_->addChild(preview);
    }
    // Kept alive for the slots even when there is no holder to show it in.
    const engine::RefPtr<Level> keep(preview);
    updateLevelInfo(preview);
    StageInfoView::showPassedMarks(stage_, checkEasy_, checkMedium_, checkHard_);
    StageInfoView::showCaption(textStage_, &stage_);
    updateButtons();
}

void StageStartDialog::updateLevelInfo(Level* preview) {
    for (int slot = 0; slot < kEnemySlots; ++slot) {
        if (engine::ui::Text* count = getTextBotNumber(slot)) {
            count->setString(std::to_string(preview ? preview->getEnemyCount(slot) : 0));
        }
        // Both branches update the slot, because its icon is kept between redraws and would
        // otherwise still show the previous stage's enemy.
        if (preview) {
            StageInfoView::showEnemyIcon(getIconBot(slot), slot, preview->getEnemyIndex(slot));
        } else {
            setShown(getIconBot(slot), false);
        }
    }
}

// Shows one of the two buttons and hides the other. The table is the one read in onNodeLoaded; it
// is not read again here, since the buy tap closes this dialog before the shop opens.
void StageStartDialog::updateButtons() {
    const bool owned = isOwned(tankOwners_, tank_);
    setShown(buttonFight_, owned);
    setShown(buttonBuy_, !owned);
}

void StageStartDialog::updateDifficulty() {
    FORTARA_BREADCRUMB();
    StageInfoView::showDifficulty(buttonDifficulty_);
}

// ---- handlers

void StageStartDialog::onNextStageClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    // Wraps at the top: 249 goes to 250, and 250 goes to 1.
    stage_ = stage_ < kLastStage ? stage_ + 1 : kFirstStage;
    drawLevel();
}

void StageStartDialog::onBackStageClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    stage_ = stage_ > kFirstStage ? stage_ - 1 : kLastStage;
    drawLevel();
}

void StageStartDialog::onNextTankClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    // Tanks count from 0, unlike stages: 19 goes to 20, and 20 goes to 0.
    showTank(tank_ >= kLastTank ? 0 : tank_ + 1);
}

void StageStartDialog::onBackTankClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    showTank(tank_ <= 0 ? kLastTank : tank_ - 1);
}

// Redraws only what depends on the tank; map and enemies belong to the stage. The choice stays in
// tank_ until onFightClicked saves it, so paging and then closing leaves the saved tank as it was.
void StageStartDialog::showTank(std::int64_t tank) {
    tank_ = tank;
    updateTank();
    updateButtons();
}

void StageStartDialog::onDifficultyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // Emptied first, so the redraw the write causes draws a composition for the new difficulty.
    DataManager::getInstance().clearData();
    // Nothing is drawn here directly: the write reaches the observer, which calls updateDifficulty
    // and drawLevel. Drawing here as well would build the preview twice.
    qv::set<saved::ChosenDifficulty>(StageInfoView::nextDifficulty(qv::get<saved::ChosenDifficulty>()));
}

void StageStartDialog::onFightClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // A second tap before the opener has hidden the dialog would run the opener's action again
    // (from the result scene: the stage opened twice and the battle scene popped with it).
    if (fought_) {
        return;
    }
    // The callback may hide the dialog or let its opener go; the dialog stays alive meanwhile.
    const engine::RefPtr<StageStartDialog> keep(this);
    if (fightCallback_) {
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestUpdateUserState(UserState::Online);
        }
        qv::set<saved::SelectedTank>(tank_);
        // Set before the callback, so a close that it causes at once keeps the boosters listed.
        fought_ = true;
        // A local copy is called, since the callback may replace or clear fightCallback_ while it
        // is still running.
        const Callback callback = fightCallback_;
        callback();
    }
    // The loop walks a copy, so a change to the bought boosters during it cannot invalidate the
    // iteration.
    for (const BoughtBonus& bonus : std::vector<BoughtBonus>(Preferences::getInstance().getBoughtBonuses())) {
        if (bonus.staysListed) {
            TrackHelper::getInstance().trackEventBooster("dialog_stage_start", "booster_used", "sink_booster",
                                                         bonus.itemId, static_cast<std::uint64_t>(stage_));
        }
    }
}

// The opener, the result scene or the stage map, takes the buy and collection taps. The links
// are read before the hide, which may end the last reference to this dialog; it stays alive
// until the call is done.
void StageStartDialog::onBuyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    const engine::RefPtr<StageStartDialog> keep(this);
    ResultLayer* result = resultLayer_;
    MapLayer* map = mapLayer_;
    hide();
    // The result scene goes first if both links are set; with neither, the tap just closes the
    // dialog.
    if (result) {
        result->showShopTankDialog();
    } else if (map) {
        map->showShopTankDialog();
    }
}

void StageStartDialog::onCollectionTankClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    const engine::RefPtr<StageStartDialog> keep(this);
    ResultLayer* result = resultLayer_;
    MapLayer* map = mapLayer_;
    hide();
    if (result) {
        result->showCollectionTankDialog();
    } else if (map) {
        map->showCollectionTankDialog();
    }
}

void StageStartDialog::onClickedOutside() {
    FORTARA_BREADCRUMB();
    const engine::RefPtr<StageStartDialog> keep(this);
    DialogBase::onClickedOutside();
    if (touchOutsideCallback_) {
        const Callback callback = touchOutsideCallback_;
        callback();
    }
}

// ---- engine and layout hooks

void StageStartDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
    // Only a fight tap with a callback sets fought_. A fight tap without one, a buy tap or an
    // outside tap leaves it false, and the exit then returns the boosters.
    if (!fought_) {
        Preferences::getInstance().resumeBoughtBonuses();
    }
}

// tank_ and tankOwners_ have to be filled before the drawing calls: updateTank reads the first,
// and drawLevel ends in updateButtons, which reads both.
void StageStartDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    const std::int64_t stored = qv::get<saved::SelectedTank>();
    // Read as unsigned, a negative tank is above 20 too.
    tank_ = static_cast<std::uint64_t>(stored) > static_cast<std::uint64_t>(kLastTank) ? 0 : stored;
    tankOwners_ = Preferences::getInstance().getDataTankOwners();
    updateTank();
    drawLevel();
    updateDifficulty();
    loadListBigBonusItem();
    fought_ = false;
    if (stage_ <= kLastBossStage && stage_ % kBossStageStep == 0) {
        setShown(flagBoss_, true);
        setShown(flagNormal_, false);
    }
}

bool StageStartDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// The member's own name, trailing underscore included, is the name the layout has to use, so
// renaming a member here breaks its binding unless the layout changes too. The chain stops at the
// first match, and an unknown name gives false.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(textBotNumber0_) || FORTARA_BIND(textBotNumber1_) || FORTARA_BIND(textBotNumber2_) ||
           FORTARA_BIND(textBotNumber3_) || FORTARA_BIND(iconBot0_) || FORTARA_BIND(iconBot1_) ||
           FORTARA_BIND(iconBot2_) || FORTARA_BIND(iconBot3_) || FORTARA_BIND(textStage_) ||
           FORTARA_BIND(nodeMap_) || FORTARA_BIND(checkEasy_) || FORTARA_BIND(checkMedium_) ||
           FORTARA_BIND(checkHard_) || FORTARA_BIND(buttonDifficulty_) || FORTARA_BIND(buttonFight_) ||
           FORTARA_BIND(buttonBuy_) || FORTARA_BIND(lockLayer_) || FORTARA_BIND(menuSelect_) ||
           FORTARA_BIND(spriteTank_) || FORTARA_BIND(flagNormal_) || FORTARA_BIND(flagBoss_) ||
           FORTARA_BIND(widgetContent_) || FORTARA_BIND(nameTank_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler StageStartDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                         const char* selectorName) {
    // The arrow table is tried first and the button table second, so a name must not stand in
    // both: its button entry would never be reached.
    if (const engine::SEL_MenuHandler arrow = resolveMenuItemSelector(this, target, selectorName, kMenuSelectors)) {
        return arrow;
    }
    return resolveLayoutSelector(this, target, selectorName, kButtonSelectors);
}

engine::SEL_CCControlHandler StageStartDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
