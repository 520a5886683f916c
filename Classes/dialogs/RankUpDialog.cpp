/*
 * Moves the player up one military rank and pays for it. Loading the layout binds the widgets,
 * then reads the saved rank once and fills both sides and the coin amount from it. The claim
 * handler works from those same two values, so what is saved and paid is what the dialog showed.
 * The old rank stays in the dialog even after the new one is stored, which keeps every later step
 * talking about the same promotion.
 */
#include "dialogs/RankUpDialog.h"

#include <algorithm>
#include <new>
#include <string>

#include "Utils.h"
#include "constants/ConversionMilestones.h"
#include "constants/MilitaryRanks.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/UserInfoDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/core/StringUtils.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/MultiAnalytics.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// Ranks count from 0, so the last one is the count less one: a table of 10 ranks would end at 9.
constexpr int kTopRank = static_cast<int>(RankCount) - 1;

// The layout's handler names are looked up in this table. Each string has to match the layout file
// letter for letter, or that button finds no handler.
constexpr LayoutSelector<RankUpDialog> kSelectors[] = {
    {"RankUpDialog::onBtnClaimClicked", &RankUpDialog::onBtnClaimClicked},
};

// One side of the dialog: the rank's picture, name and daily reward.
void showRank(int rank, engine::Sprite* picture, MultilingualText* name, engine::ui::Text* reward) {
    // The rank indexes both tables directly, so callers must pass a value from 0 to kTopRank.
    const auto r = static_cast<std::size_t>(rank);
    if (picture) {
        picture->setSpriteFrame(std::string(RankImages[r]));
    }
    if (name) {
        // A key rather than finished text: rank 3 asks for "rank_user_3".
        name->setKey(qv::core::format("rank_user_%d", rank));
    }
    if (reward) {
        reward->setString(Utils::convertNumberToText(RankDailyRewards[r], false));
    }
}

}  // namespace

// ---- building

RankUpDialog* RankUpDialog::create() {
    auto* dialog = new (std::nothrow) RankUpDialog();
    if (!dialog) {
        return nullptr;
    }
    // A dialog that fails its set-up is not yet in the autorelease pool, so it has to be deleted
    // here by hand.
    if (!dialog->initWithParams()) {
        delete dialog;
        return nullptr;
    }
    // From here the pool holds the reference: the caller must retain the dialog or attach it to a
    // parent before the pool drains.
    dialog->autorelease();
    return dialog;
}

bool RankUpDialog::initWithParams() { return DialogBase::init(); }

RankUpDialog* RankUpDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    // Registered before the file is read, so that a root of this class name is built through
    // create() and its set-up.
    library->registerNodeLoader(kClassName, Loader::create([] { return RankUpDialog::create(); }));
    return readLayoutRoot<RankUpDialog>(library, kLayoutFile);
}

// ---- content

bool RankUpDialog::hasNextRank() const { return rank_ < kTopRank; }

void RankUpDialog::loadContentRank() {
    FORTARA_BREADCRUMB();
    // With old rank 4 the right side shows 5. At the top rank next stays equal to rank_, so the
    // table lookups below never step past the last entry.
    const int next = hasNextRank() ? rank_ + 1 : rank_;
    showRank(rank_, sprRankOld_, textRankOld_, textRewardRankOld_);
    showRank(next, sprRankNew_, textRankNew_, textRewardRankNew_);
    // The coin table is indexed by the rank being reached, not the one being left: going from 4 to
    // 5 pays entry 5. With no next rank the amount is 0.
    coins_ = hasNextRank() ? RankUpCoinRewards[static_cast<std::size_t>(next)] : 0;
    if (textRewardCoin_) {
        textRewardCoin_->setString(Utils::convertNumberToText(coins_, false));
    }
}

// Searches the milestone list for the exact rank reached; a rank that is not in it sends nothing.
// Without an analytics service the event is dropped quietly and the claim goes on.
void RankUpDialog::trackLevelUp(int newRank) {
    const auto& milestones = RankConversionMilestones;
    if (std::find(milestones.begin(), milestones.end(), newRank) == milestones.end()) {
        return;
    }
    if (const MultiAnalytics* analytics = ServiceLocator::getAnalytics()) {
        analytics->trackConversion(formatConversionEvent(RankConversionEvent, newRank));
    }
}

void RankUpDialog::onBtnClaimClicked(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    playClick();
    // Checked after the sound, so a repeated tap still clicks but pays nothing.
    if (claimed_) {
        return;
    }
    claimed_ = true;
    // Disabling the button is only the visible half: a sender that is no widget skips it, and
    // claimed_ alone then stops a second payment.
    if (auto* button = dynamic_cast<engine::ui::Widget*>(sender)) {
        button->setEnabled(false);
    }
    if (hasNextRank()) {
        const int next = rank_ + 1;
        // Only the saved value moves on; rank_ keeps the old rank, so coins_ still belongs to this
        // promotion.
        qv::set<saved::MilitaryRank>(next);
        trackLevelUp(next);
        IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::CoinCurrencyItemId), coins_);
        const TrackHelper& track = TrackHelper::getInstance();
        track.trackEventIAP(kTrackScreen, "iap_buy_done", "", "source_coin", "rankup_reward", coins_);
        track.trackEventReward(kTrackScreen, "reward_claim", "reward_coin", coins_);
        // Copied before the hide, so the message needs nothing from the dialog's label. Without a
        // label the amount is formatted the same way as loadContentRank does it.
        const std::string shown =
            textRewardCoin_ ? textRewardCoin_->getString() : Utils::convertNumberToText(coins_, false);
        // Hidden first: the manager pops the top dialog, and the message would be it.
        hide();
        if (InfoDialog* message = DialogFactory::createDialogWithFrameContent(kCoinFrame, "+" + shown)) {
            message->show(qv::stagekit::Dialog::TopLevel);
        }
        return;
    }
    // Reached only at the top rank: nothing is saved, paid or tracked.
    hide();
}

// ---- engine and layout hooks

void RankUpDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void RankUpDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
}

void RankUpDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Has to come before loadContentRank, which derives both sides and the coins from rank_.
    rank_ = UserInfoDialog::savedRank();
    loadContentRank();
}

bool RankUpDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // The chain stops at the first member that takes the name. A name that none of them takes ends
    // as false, which tells the loader it was not bound here.
    return bindLayoutMember(name, "sprRankOld_", node, sprRankOld_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textRankOld_", node, textRankOld_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textRewardRankOld_", node, textRewardRankOld_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "sprRankNew_", node, sprRankNew_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textRankNew_", node, textRankNew_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textRewardRankNew_", node, textRewardRankNew_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textRewardCoin_", node, textRewardCoin_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler RankUpDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler RankUpDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
