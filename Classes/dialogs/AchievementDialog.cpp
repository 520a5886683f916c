/*
 * Shows five achievement rows with their progress and lets the player collect coins for each goal
 * reached. The layout reader creates the dialog, binds its widgets and resolves its button
 * handlers; onNodeLoaded then copies the saved table into achievements_ and draws the rows from
 * it. A press either claims the reward or, while the goal is still ahead, hides the dialog and
 * sends the player to the matching menu page. A claim edits achievements_ in place, pays, stores
 * the table and redraws, so screen and saved data come from the same copy.
 */
#include "dialogs/AchievementDialog.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <limits>
#include <new>
#include <sstream>

#include "constants/Achievements.h"
#include "dialogs/DialogFactory.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

using nlohmann::json;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// Maps the handler names asked for by the layout to the methods; a name must match the layout's
// spelling exactly, class prefix included, or its button finds no handler here.
constexpr LayoutSelector<AchievementDialog> kSelectors[] = {
    {"AchievementDialog::onButtonClaimDestroyTankClicked", &AchievementDialog::onButtonClaimDestroyTankClicked},
    {"AchievementDialog::onButtonClaimPassLevelClicked", &AchievementDialog::onButtonClaimPassLevelClicked},
    {"AchievementDialog::onButtonClaimUpgradeTankClicked", &AchievementDialog::onButtonClaimUpgradeTankClicked},
    {"AchievementDialog::onButtonClaimCollectStarClicked", &AchievementDialog::onButtonClaimCollectStarClicked},
    {"AchievementDialog::onButtonClaimWinPvPClicked", &AchievementDialog::onButtonClaimWinPvPClicked},
};

// Every row's reward grows by the same step; rows 0 and 1 add it to the last reward, the others
// pay the step itself.
constexpr int kRewardSteps[AchievementDialog::kRowCount] = {5, 5, 5, 10, 5};
// With a stored reward of 10 and a step of 5, a claim in row 0 makes the next reward 15, while in
// row 2 it becomes 5.
constexpr bool kRewardGrows[AchievementDialog::kRowCount] = {true, true, false, false, false};

// Indexed by row, like the two tables above; loadAchievement fills the row's current goal into the
// translated text.
const char* const kContentKeys[AchievementDialog::kRowCount] = {
    "achievement_dialog_content_0", "achievement_dialog_content_1", "achievement_dialog_content_2",
    "achievement_dialog_content_3", "achievement_dialog_content_4",
};

bool isRow(int row) { return row >= 0 && row < AchievementDialog::kRowCount; }

std::string key(std::string_view name) { return std::string(name); }

// The row of the table when it is an object; the saved-data reader guarantees five.
json* rowOf(json& table, int row) {
    // The size test also matters for the non-const operator[] below, which would grow the array
    // with nulls when given an index past its end.
    if (!table.is_array() || !isRow(row) || static_cast<std::size_t>(row) >= table.size()) {
        return nullptr;
    }
    json& entry = table[static_cast<std::size_t>(row)];
    return entry.is_object() ? &entry : nullptr;
}

// The cast is sound because the other overload only looks up an element already there and changes
// nothing; the result is const again.
const json* rowOf(const json& table, int row) { return rowOf(const_cast<json&>(table), row); }

// A missing field, a fraction or a string reads as 0, so callers can compare and add without
// checking types or catching exceptions.
std::int64_t integerOf(const json& row, std::string_view name) {
    const auto found = row.find(key(name));
    return found != row.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

bool isDone(const json& row) {
    const auto found = row.find(key(KeyIsDone));
    // Only the JSON boolean true counts as done; the number 1 or the string "true" does not equal
    // it.
    return found != row.end() && *found == true;
}

// As the stream writes a float by default: "3", "25000", "1.5".
std::string floatText(const json& value) {
    std::ostringstream out;
    out << (value.is_number() ? value.get<float>() : 0.f);
    return out.str();
}

// Returns a copy, with the number 0 for a missing field, so the texts built from it show 0 instead
// of null.
json valueOf(const json& row, std::string_view name) {
    const auto found = row.find(key(name));
    return found != row.end() ? *found : json(0);
}

// Share of the bar that the progress fills, 0 to 1. A goal of 0 or below (a hand-edited table)
// reads as reached once the progress is at it.
float barShare(std::int64_t present, std::int64_t goal) {
    if (goal <= 0) {
        return present >= goal ? 1.f : 0.f;
    }
    // 5 of 20 gives 0.25; 30 of 20 gives 1.5, which the clamp cuts to 1 so that the bar stays
    // within its frame.
    const float share = static_cast<float>(present) / static_cast<float>(goal);
    return std::clamp(share, 0.f, 1.f);
}

// Saved numbers are read as 64-bit but rewards are paid as 32-bit, so a value out of range stops
// at the nearest limit instead of wrapping round.
std::int32_t clampToInt(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- building

AchievementDialog* AchievementDialog::create() {
    auto* dialog = new (std::nothrow) AchievementDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams()) {
        delete dialog;
        return nullptr;
    }
    // Given to the autorelease pool only after a successful init: the failure branch deletes the
    // object itself, and a pool that already held it would release it a second time. The caller
    // gets a pointer it must retain to keep.
    dialog->autorelease();
    return dialog;
}

bool AchievementDialog::initWithParams() { return DialogBase::init(); }

AchievementDialog* AchievementDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    // Must be registered before the layout is read, so that the reader builds this class where the
    // file names kClassName. The reader reaches create() through this loader, not through a direct
    // call.
    library->registerNodeLoader(kClassName, Loader::create([] { return AchievementDialog::create(); }));
    return readLayoutRoot<AchievementDialog>(library, kLayoutFile);
}

void AchievementDialog::setMenuLayer(MenuLayer* layer) {
    // A handle is kept rather than the pointer; goTo asks for the menu again at the time of the
    // press and copes with getting none. A null layer clears an earlier handle.
    menuLayer_ = layer ? layer->getHandle() : MenuLayer::Handle();
}

// ---- the table

std::vector<int> AchievementDialog::goalsOf(int row) {
    // The goals come out in claiming order: IndexProcess is a position in this list. An unknown
    // row gives an empty list, on which claim does nothing.
    switch (row) {
        case DestroyTank:
            return {DestroyTankThresholds.begin(), DestroyTankThresholds.end()};
        case PassLevel:
            return {PassLevelThresholds.begin(), PassLevelThresholds.end()};
        case UpgradeTank:
            return {UpgradeTankThresholds.begin(), UpgradeTankThresholds.end()};
        case CollectStar:
            return {CollectStarThresholds.begin(), CollectStarThresholds.end()};
        case WinPvP:
            return {WinPvPThresholds.begin(), WinPvPThresholds.end()};
        default:
            return {};
    }
}

int AchievementDialog::rewardStepOf(int row) { return isRow(row) ? kRewardSteps[row] : 0; }

bool AchievementDialog::isAchievementAvailable() {
    // Reads the saved table afresh instead of achievements_, so the answer does not depend on a
    // dialog having been loaded.
    const json table = Preferences::getInstance().getDataAchievements();
    for (int row = 0; row < kRowCount; ++row) {
        const json* entry = rowOf(table, row);
        // The same test that lets a press through to claim: not done, and progress at or above the
        // goal. A row that is missing or not an object is skipped.
        if (entry && !isDone(*entry) && integerOf(*entry, KeyProcessPresent) >= integerOf(*entry, KeyProcessMax)) {
            return true;
        }
    }
    return false;
}

// ---- rows

MultilingualButton* AchievementDialog::getButton(int row) const {
    // Position in the array is the row number. This lookup and the four below must keep the same
    // order, or a row would show its progress on another row's widgets.
    MultilingualButton* const buttons[] = {btnDestroyTank_, btnPassLevel_, btnUpgradeTank_, btnCollectStar_,
                                           btnWinPvP_};
    return isRow(row) ? buttons[row] : nullptr;
}

MultilingualText* AchievementDialog::getDescription(int row) const {
    MultilingualText* const texts[] = {textDestroyTank_, textPassLevel_, textUpgradeTank_, textCollectStar_,
                                       textWinPvP_};
    return isRow(row) ? texts[row] : nullptr;
}

engine::Label* AchievementDialog::getRewardLabel(int row) const {
    engine::Label* const labels[] = {textRewardDestroyTank_, textRewardPassLevel_, textRewardUpgradeTank_,
                                     textRewardCollectStar_, textRewardWinPvP_};
    return isRow(row) ? labels[row] : nullptr;
}

engine::Label* AchievementDialog::getProgressLabel(int row) const {
    engine::Label* const labels[] = {textProcessDestroyTank_, textProcessPassLevel_, textProcessUpgradeTank_,
                                     textProcessCollectStar_, textProcessWinPvP_};
    return isRow(row) ? labels[row] : nullptr;
}

engine::Scale9Sprite* AchievementDialog::getProgressBar(int row) const {
    engine::Scale9Sprite* const bars[] = {sprProcessDestroyTank_, sprProcessPassLevel_, sprProcessUpgradeTank_,
                                          sprProcessCollectStar_, sprProcessWinPvP_};
    return isRow(row) ? bars[row] : nullptr;
}

void AchievementDialog::loadListAchievements() {
    FORTARA_BREADCRUMB();
    // Redraws all five rows, on loading and again after a claim, so the claimed row shows its next
    // goal at once.
    for (int row = 0; row < kRowCount; ++row) {
        loadAchievement(getButton(row), getDescription(row), getRewardLabel(row), getProgressLabel(row),
                        getProgressBar(row), kContentKeys[row], row);
    }
}

void AchievementDialog::loadAchievement(MultilingualButton* button, MultilingualText* description,
                                        engine::Label* reward, engine::Label* progress, engine::Scale9Sprite* bar,
                                        const std::string& contentKey, int row) {
    FORTARA_BREADCRUMB();
    const json* entry = rowOf(achievements_, row);
    if (!entry) {
        logger().error("%s: the table has no row %d", __PRETTY_FUNCTION__, row);
        // The widgets keep what the layout gave them, and the remaining rows are still drawn.
        return;
    }
    const json goal = valueOf(*entry, KeyProcessMax);
    const json present = valueOf(*entry, KeyProcessPresent);
    if (description) {
        description->setKey(contentKey);
        // dump() gives the JSON text of the number, so a goal of 25 is passed on as "25".
        description->setFormat({goal.dump()});
    }
    if (reward) {
        reward->setString(valueOf(*entry, KeyReward).dump());
    }
    if (progress) {
        progress->setString(floatText(present) + "/" + floatText(goal));
    }
    // The label above shows the numbers as stored, while the bar and button use whole counts, the
    // same values that onButtonClicked compares.
    const std::int64_t presentCount = integerOf(*entry, KeyProcessPresent);
    const std::int64_t goalCount = integerOf(*entry, KeyProcessMax);
    if (bar) {
        bar->setContentSize(engine::Size(kBarWidth * barShare(presentCount, goalCount), kBarHeight));
    }
    if (button) {
        // Tested before the counts: after the last claim the progress is still at or above the
        // goal, so the counts alone would offer the reward again.
        if (isDone(*entry)) {
            button->setEnabled(false);
            button->setKey(kDoneKey);
        } else {
            // Stays enabled below the goal too, because a press then leads to goTo. Setting it
            // each time also lets a redraw undo an earlier disabled state.
            button->setEnabled(true);
            button->setKey(presentCount >= goalCount ? kClaimKey : kGoKey);
        }
    }
}

// ---- handlers

void AchievementDialog::onButtonClaimDestroyTankClicked() {
    FORTARA_BREADCRUMB();
    // The click sounds before onButtonClicked looks at the row, so it is heard even for a press
    // that is then ignored.
    playClick();
    onButtonClicked(goalsOf(DestroyTank), rewardStepOf(DestroyTank), DestroyTank);
}

void AchievementDialog::onButtonClaimPassLevelClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    onButtonClicked(goalsOf(PassLevel), rewardStepOf(PassLevel), PassLevel);
}

void AchievementDialog::onButtonClaimUpgradeTankClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    onButtonClicked(goalsOf(UpgradeTank), rewardStepOf(UpgradeTank), UpgradeTank);
}

void AchievementDialog::onButtonClaimCollectStarClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    onButtonClicked(goalsOf(CollectStar), rewardStepOf(CollectStar), CollectStar);
}

void AchievementDialog::onButtonClaimWinPvPClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    onButtonClicked(goalsOf(WinPvP), rewardStepOf(WinPvP), WinPvP);
}

// Shared end of the five handlers. It judges the row by achievements_ at the time of the press,
// not by the button's text: done does nothing, below the goal goes to the menu, otherwise the
// reward is claimed.
void AchievementDialog::onButtonClicked(const std::vector<int>& goals, int rewardStep, int row) {
    FORTARA_BREADCRUMB();
    if (leaving_) {
        return;  // a second press while the go path hides the dialog would act twice
    }
    // The press comes from a touch dispatch: nothing may leave it.
    try {
        const json* entry = rowOf(achievements_, row);
        if (entry && isDone(*entry)) {
            return;  // its button is disabled; a done row pays nothing more
        }
        // A missing row takes the menu path as well, since there is nothing to claim from.
        if (!entry || integerOf(*entry, KeyProcessPresent) < integerOf(*entry, KeyProcessMax)) {
            goTo(row);
            return;
        }
        claim(goals, rewardStep, row);
    } catch (const std::exception& error) {
        logger().error("%s: row %d: %s", __PRETTY_FUNCTION__, row, error.what());
    } catch (...) {
        logger().error("%s: row %d: an unknown error", __PRETTY_FUNCTION__, row);
    }
}

void AchievementDialog::goTo(int row) {
    // Set before hide(), so any further press on this dialog returns early in onButtonClicked.
    // Nothing in these methods sets it back.
    leaving_ = true;
    // The menu may open a dialog of its own; this one stays alive through the call.
    const engine::RefPtr<AchievementDialog> keep(this);
    // Hidden before the menu is called, so that this dialog is on its way out when the menu opens
    // the next page. Without a menu the dialog still closes.
    hide();
    MenuLayer* menu = getMenuLayer();
    if (!menu) {
        logger().error("%s: no menu to send row %d to", __PRETTY_FUNCTION__, row);
        return;
    }
    // Three of the rows share the stage page; upgrades and multiplayer wins have pages of their
    // own. A new row needs a case here, or its press would only close the dialog.
    switch (row) {
        case DestroyTank:
        case PassLevel:
        case CollectStar:
            menu->onStageClicked();
            break;
        case UpgradeTank:
            menu->onTankUpgradeClicked();
            break;
        case WinPvP:
            menu->onMultiplayerClicked();
            break;
        default:
            break;
    }
}

// Pays the current reward and moves the row to its next goal. With goals {10, 50, 100} and index
// 0, the row gets index 1 and goal 50; at index 2 it is marked done instead. The progress itself
// is left alone, so a player already at 60 can claim the goal of 50 straight after.
void AchievementDialog::claim(const std::vector<int>& goals, int rewardStep, int row) {
    // Points into achievements_, so the writes below change the dialog's own table and are what
    // gets stored at the end.
    json* entry = rowOf(achievements_, row);
    if (!entry || goals.empty()) {
        return;
    }
    const std::int64_t last = static_cast<std::int64_t>(goals.size()) - 1;
    std::int64_t index = integerOf(*entry, KeyIndexProcess);
    // The saved table is a file the player can edit: an index off the list reads as its
    // nearest end, so the claim neither reads past the list nor loses the row.
    if (index < 0 || index > last) {
        const std::int64_t mended = std::clamp<std::int64_t>(index, 0, last);
        logger().error("%s: row %d has \"IndexProcess\" %lld outside 0 to %lld; read as %lld", __PRETTY_FUNCTION__,
                       row, static_cast<long long>(index), static_cast<long long>(last),
                       static_cast<long long>(mended));
        // Written back as well as used, because the branch for the last goal does not touch the
        // index and would store the old one.
        index = mended;
        (*entry)[key(KeyIndexProcess)] = index;
    }
    // Read before the branch below overwrites the field, so the player is paid the amount the row
    // was showing and not the next one.
    const std::int32_t reward = clampToInt(integerOf(*entry, KeyReward));
    // On the last goal the index, reward and goal stay as they are; the row keeps showing its
    // final numbers with the button disabled.
    if (index == last) {
        (*entry)[key(KeyIsDone)] = true;
    } else {
        // The sum is made in 64 bits and then clamped: a reward of 2147483647 plus 5 stays
        // 2147483647 instead of overflowing.
        const bool grows = isRow(row) && kRewardGrows[row];
        (*entry)[key(KeyIndexProcess)] = index + 1;
        (*entry)[key(KeyReward)] = clampToInt(grows ? static_cast<std::int64_t>(reward) + rewardStep : rewardStep);
        (*entry)[key(KeyProcessMax)] = goals[static_cast<std::size_t>(index + 1)];
    }

    // Coins are given once per claim, after the row has moved on in memory; the two events and the
    // popup report this same amount.
    IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::CoinCurrencyItemId), reward);
    const TrackHelper& track = TrackHelper::getInstance();
    track.trackEventIAP(kTrackScreen, "iap_buy_done", "", "source_coin", "achievement_reward", reward);
    track.trackEventReward(kTrackScreen, "reward_claim", "reward_coin", reward);
    createDialogClaimCoin(reward);
    // The whole table is stored, not just this row, and it already holds the edits made above. The
    // redraw then reads achievements_ and not the saved copy.
    qv::set<saved::Achievements>(SavedTables::store(achievements_));
    loadListAchievements();
}

void AchievementDialog::createDialogClaimCoin(int amount) {
    // The text is the amount with a plus sign, such as "+15". If the factory returns no dialog,
    // only the popup is left out and the claim carries on.
    if (InfoDialog* dialog = DialogFactory::createDialogWithFrameContent(kRewardFrame, "+" + std::to_string(amount))) {
        dialog->show(qv::stagekit::Dialog::TopLevel);
    }
}

// ---- engine and layout hooks

void AchievementDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void AchievementDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
}

void AchievementDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // The rows are filled here and not in initWithParams, because the widget members are bound
    // while the layout is read, which is after create() has finished. This copy serves the dialog
    // from then on.
    achievements_ = Preferences::getInstance().getDataAchievements();
    loadListAchievements();
}

bool AchievementDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    // Names meant for another owner are refused, so only this dialog's own members are bound here.
    if (target != this || !name) {
        return false;
    }
// The field's own spelling is passed as text, so renaming a member also changes the name offered
// to bindLayoutMember for matching. The first field that binds ends the search.
#define FORTARA_ACHIEVEMENT_BIND(field)                                      \
    if (bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)) { \
        return true;                                                         \
    }
// Builds the five member names of a row by pasting: DestroyTank gives btnDestroyTank_,
// textDestroyTank_, textRewardDestroyTank_, sprProcessDestroyTank_ and textProcessDestroyTank_.
#define FORTARA_ACHIEVEMENT_ROW(what)             \
    FORTARA_ACHIEVEMENT_BIND(btn##what##_)        \
    FORTARA_ACHIEVEMENT_BIND(text##what##_)       \
    FORTARA_ACHIEVEMENT_BIND(textReward##what##_) \
    FORTARA_ACHIEVEMENT_BIND(sprProcess##what##_) \
    FORTARA_ACHIEVEMENT_BIND(textProcess##what##_)
    // Five rows of five members make 25 names to try; a name that fits none falls through to
    // false.
    FORTARA_ACHIEVEMENT_ROW(DestroyTank)
    FORTARA_ACHIEVEMENT_ROW(PassLevel)
    FORTARA_ACHIEVEMENT_ROW(UpgradeTank)
    FORTARA_ACHIEVEMENT_ROW(CollectStar)
    FORTARA_ACHIEVEMENT_ROW(WinPvP)
#undef FORTARA_ACHIEVEMENT_ROW
#undef FORTARA_ACHIEVEMENT_BIND
    return false;
}

engine::SEL_MenuHandler AchievementDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                          const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// The buttons here report through the menu selectors above, so there is no control handler to
// offer.
engine::SEL_CCControlHandler AchievementDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
