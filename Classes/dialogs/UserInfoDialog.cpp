/*
 * Fills a player profile from saved values and handles its two buttons. The layout reader makes
 * the dialog through the registered loader, binds the nodes, and then onNodeLoaded copies
 * achievement totals, rank, progress and avatar into them. The steps share stars_ and rank_, so
 * the totals and the rank have to be read before the progress. The avatar may arrive later from a
 * download, which pictureUrl_ and self_ tie to the dialog's life. A claim compares the saved day
 * with the current one, saves the new day and then pays.
 */
#include "dialogs/UserInfoDialog.h"

#include <algorithm>
#include <new>

#include "Utils.h"
#include "constants/Achievements.h"
#include "constants/MilitaryRanks.h"
#include "constants/ModeCollection.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/TankCollectionDialog.h"
#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Text.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/DownloadImage.h"
#include "managers/FacebookManager.h"
#include "managers/FacebookUser.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/UserInfo.h"
#include "qv/core/StringUtils.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/AvatarPicture.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// Rows of the achievement table that the profile totals.
constexpr std::size_t kDestroyTanksRow = 0;
constexpr std::size_t kPassStagesRow = 1;
constexpr std::size_t kCollectStarsRow = 3;
// The highest valid index into the rank tables; with 16 ranks it is 15.
constexpr int kTopRank = static_cast<int>(RankCount) - 1;

// The layout file names its handlers by these strings, so renaming one here without the file
// leaves its button unresolved.
constexpr LayoutSelector<UserInfoDialog> kSelectors[] = {
    {"UserInfoDialog::onBtnCollectionTankClicked", &UserInfoDialog::onBtnCollectionTankClicked},
    {"UserInfoDialog::onBtnClaimClicked", &UserInfoDialog::onBtnClaimClicked},
};

int todayDayOfMonth() { return engine::Clock::get().localDate().day; }

// Skips a label the layout did not bind, so the loaders can fill the others without checking each
// one.
void setText(engine::ui::Text* text, const std::string& value) {
    if (text) {
        text->setString(value);
    }
}

// Rank 3 gives "rank_user_3", the translation key of that rank's name.
std::string rankKey(int rank) { return qv::core::format("rank_user_%d", rank); }

}  // namespace

// ---- building

UserInfoDialog* UserInfoDialog::create() {
    auto* dialog = new (std::nothrow) UserInfoDialog();
    if (!dialog) {
        return nullptr;
    }
    // Until autorelease is called nobody else holds the dialog, so a failed set-up is deleted
    // directly.
    if (!dialog->initWithParams()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool UserInfoDialog::initWithParams() {
    if (!DialogBase::init()) {
        return false;
    }
    // The shared value is a plain pointer to the dialog, not an engine reference, so it does not
    // keep the dialog alive. It expires together with this member.
    self_ = std::make_shared<UserInfoDialog*>(this);
    return true;
}

UserInfoDialog* UserInfoDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    library->registerNodeLoader(kClassName, Loader::create([] { return UserInfoDialog::create(); }));
    return readLayoutRoot<UserInfoDialog>(library, kLayoutFile);
}

// ---- saved values

int UserInfoDialog::savedRank() {
    // Clamped while still 64 bits wide, so a huge saved value cannot wrap in the cast to int: 20
    // becomes 15 and -4 becomes 0.
    return static_cast<int>(std::clamp<std::int64_t>(qv::get<saved::MilitaryRank>(), 0, kTopRank));
}

std::int64_t UserInfoDialog::achievementProgress(std::size_t row) {
    const nlohmann::json table = Preferences::getInstance().getDataAchievements();
    // The size is tested before the row is indexed, because indexing a const json array past its
    // end is undefined.
    if (!table.is_array() || table.size() <= row || !table[row].is_object()) {
        return 0;
    }
    const auto found = table[row].find(std::string(KeyProcessPresent));
    // A value of another type, such as a string or a fraction, counts as 0 too; get would
    // otherwise throw or convert it.
    return found != table[row].end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

bool UserInfoDialog::isDailyRankRewardAvailable() {
    return qv::get<saved::RankRewardDay>() != todayDayOfMonth();
}

// ---- what the layout read fills

void UserInfoDialog::loadAchievementUser() {
    FORTARA_BREADCRUMB();
    // Kept in the member as well as shown, since loadProcessRank computes from it.
    stars_ = achievementProgress(kCollectStarsRow);
    setText(textEnemy_, std::to_string(achievementProgress(kDestroyTanksRow)));
    setText(textStar_, std::to_string(stars_));
    setText(textStage_, std::to_string(achievementProgress(kPassStagesRow)));
}

void UserInfoDialog::loadRankUser() {
    FORTARA_BREADCRUMB();
    // Taken once and reused by the progress and the claim, so the reward paid belongs to the rank
    // on display.
    rank_ = savedRank();
    const auto r = static_cast<std::size_t>(rank_);
    setText(textRewardDollar_, Utils::convertNumberToText(RankDailyRewards[r], false));
    if (sprRank_) {
        sprRank_->setSpriteFrame(std::string(RankImages[r]));
    }
    if (textRank_) {
        textRank_->setKey(rankKey(rank_));
    }
}

// Needs stars_ and rank_ from the two loaders before it. The entry one past the current rank is
// the length of the step to the next, and the progress counts only stars beyond those the current
// rank required. With 5 such stars and a step of 20 the text is "5/20" and the bar is 0.25 * 90 =
// 22.5 points wide.
void UserInfoDialog::loadProcessRank() {
    FORTARA_BREADCRUMB();
    const std::int32_t next = RankSteps[static_cast<std::size_t>(rank_) + 1];
    const std::int64_t progress = stars_ - starsForRank(rank_);
    setText(textProcess_, std::to_string(progress) + "/" + std::to_string(next));
    // Only the bar is clamped; the text keeps the real numbers even when the progress is negative
    // or beyond the step.
    const double fraction = std::clamp(static_cast<double>(progress) / static_cast<double>(next), 0.0, 1.0);
    if (sprProcess_) {
        sprProcess_->setContentSize(engine::Size(kBarFullWidth * static_cast<float>(fraction), kBarHeight));
    }
}

void UserInfoDialog::updateAvatar() {
    FORTARA_BREADCRUMB();
    // Cleared first because onExit takes a non-empty address as the sign that a download was
    // requested.
    pictureUrl_.clear();
    if (FacebookManager::getInstance().isLoggedIn()) {
        const std::shared_ptr<UserInfo> me = DataManager::getInstance().getMyInfo();
        // Logged in but without user info also yields an empty address, which leads to the default
        // picture below.
        pictureUrl_ = me ? FacebookUser::getPictureUrl(me->id) : std::string();
    }
    if (pictureUrl_.empty()) {
        if (sprAvatar_) {
            sprAvatar_->setSpriteFrame(std::string(kDefaultAvatarFrame));
        }
        return;
    }
    // A failed download keeps the laid-out picture.
    DownloadImage::getInstance().downloadImage(
        pictureUrl_, avatarPictureCallback(self_, [this] { return sprAvatar_; }, "UserInfoDialog"));
}

// ---- handlers

void UserInfoDialog::onBtnCollectionTankClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (collectionOpened_) {
        return;  // a second tap during the hide would open a second picker
    }
    // Never reset, so the button opens the collection once in the life of this dialog.
    collectionOpened_ = true;
    hide();
    if (TankCollectionDialog* picker = DialogFactory::createTankCollectionDialog(ModeCollection::View)) {
        picker->show(qv::stagekit::Dialog::TopLevel);
    }
}

// Disables the button, checks the day, saves it, pays, reports the payment and finally shows the
// amount. The button is disabled ahead of the check so that it ends up disabled on the early
// return as well.
void UserInfoDialog::onBtnClaimClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (btnClaim_) {
        btnClaim_->setEnabled(false);
    }
    // The day of this moment, not of the opening: a profile opened before midnight and claimed
    // after it would otherwise save yesterday and pay again at once.
    const int today = todayDayOfMonth();
    // The saved day decides, not the button, so a repeated call on the same day pays nothing even
    // when the layout has no claim button.
    if (qv::get<saved::RankRewardDay>() == today) {
        return;
    }
    // Saved before the payment, so a further call during the steps below already finds the day
    // taken.
    qv::set<saved::RankRewardDay>(today);
    const std::int32_t amount = RankDailyRewards[static_cast<std::size_t>(rank_)];
    IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::DollarItemId), amount);
    const TrackHelper& track = TrackHelper::getInstance();
    track.trackEventSoftCurrency(kTrackScreen, "soft_currency_done", "", "source_dollar", amount);
    track.trackEventReward(kTrackScreen, "reward_claim", "reward_dollar", amount);
    // Reuses the text on the profile so that the message and the label agree; the amount is
    // formatted anew only when the label is missing.
    const std::string shown = textRewardDollar_ ? textRewardDollar_->getString()
                                                : Utils::convertNumberToText(amount, false);
    if (InfoDialog* message = DialogFactory::createDialogWithFrameContent(kDollarFrame, "+" + shown)) {
        message->show(qv::stagekit::Dialog::TopLevel);
    }
}

// ---- engine and layout hooks

void UserInfoDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void UserInfoDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
    // Replaces the callback of the requested picture with an empty one, since the profile no
    // longer needs the answer. With the default picture there was no request and nothing to
    // detach.
    if (!pictureUrl_.empty()) {
        DownloadImage::getInstance().setCallback(pictureUrl_, {});
    }
}

// The order matters: loadAchievementUser sets stars_, loadRankUser sets rank_, and loadProcessRank
// reads both. The members must already be bound, as each step skips a null node and is not run
// again here.
void UserInfoDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    loadAchievementUser();
    loadRankUser();
    loadProcessRank();
    updateAvatar();
    openedDay_ = todayDayOfMonth();
    // A reward already claimed today starts with its button disabled; otherwise the button stays
    // as the layout has it.
    if (btnClaim_ && qv::get<saved::RankRewardDay>() == openedDay_) {
        btnClaim_->setEnabled(false);
    }
}

// Accepts only names addressed to this dialog. The chain stops at the first bind that returns
// true, and false tells the reader that the name was not taken.
bool UserInfoDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "textEnemy_", node, textEnemy_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textStar_", node, textStar_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textStage_", node, textStage_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "sprRank_", node, sprRank_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textRank_", node, textRank_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textRewardDollar_", node, textRewardDollar_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "btnClaim_", node, btnClaim_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "textProcess_", node, textProcess_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "sprProcess_", node, sprProcess_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "sprAvatar_", node, sprAvatar_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler UserInfoDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// Both buttons are resolved as menu items, so there is no control handler to offer.
engine::SEL_CCControlHandler UserInfoDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
