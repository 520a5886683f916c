/*
 * Runs a timed revive offer that can be met with a rewarded video or with a ticket bought for
 * coins, and ends the game when the time runs out. The countdown is one action sequence that is
 * paused while a video, a purchase or the message about missing coins is under way. Both ways to
 * pay lead to revive(), the video through its result callback and the ticket through the wallet
 * listener. The timeout leads to onCountdownEnded(); ended_ is shared by the two endings, so only
 * the first takes effect.
 */
#include "dialogs/ReviveDialog.h"

#include <cstdlib>
#include <new>
#include <string>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"

namespace fortara {

namespace {

// The strings must match the handler names in the layout file, whatever the methods are called
// here.
constexpr LayoutSelector<ReviveDialog> kSelectors[] = {
    {"ReviveDialog::onFreeClicked", &ReviveDialog::onFreeClicked},
    {"ReviveDialog::onCoinClicked", &ReviveDialog::onCoinClicked},
};

// The game over goes after the factory's resume, added earlier at the same priority.
constexpr int kHideCallbackPriority = 0;

constexpr const char* kTrackCategory = "dialog_revive";

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// A layout without one of the buttons leaves its pointer null, and the countdown's last steps must
// still run then.
void enableButton(engine::ui::Button* button, bool enabled) {
    if (button) {
        button->setEnabled(enabled);
    }
}

// The shop at its coin tab, over whatever is shown.
void openCoinShop() {
    // When no shop can be built, nothing is shown and no open event is tracked.
    if (ShopDialog* shop = DialogFactory::createShopDialog()) {
        shop->showTabCoin();
        shop->show(qv::stagekit::Dialog::TopLevel);
        TrackHelper::getInstance().trackEventOpen(kTrackCategory, "dialog_shop_coin");
    }
}

}  // namespace

// ---- building

ReviveDialog* ReviveDialog::create(Game* game) {
    auto* dialog = new (std::nothrow) ReviveDialog();
    if (!dialog) {
        return nullptr;
    }
    // A dialog that failed its set-up has not been handed to the autorelease pool yet, so it is
    // deleted directly. After autorelease() the caller must not delete it, and something has to
    // retain it for it to outlive the pool's next drain.
    if (!dialog->initWithParams(game)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool ReviveDialog::initWithParams(Game* game) {
    if (!DialogBase::init()) {
        return false;
    }
    // Neither the back key nor a tap outside may close the offer, since closing it that way would
    // skip both the revive and the end of the game.
    setCancellable(false);
    game_ = game;
    walletListener_ = std::make_unique<store::StoreEventListener>();
    walletListener_->setCurrencyBalanceChangedCallback(
        [this](const std::string& id, std::int32_t balance, std::int32_t added) {
            onCurrencyBalanceChanged(id, balance, added);
        });
    walletListener_->setGoodBalanceChangedCallback(
        [this](const std::string& id, std::int32_t balance, std::int32_t added) {
            onGoodBalanceChanged(id, balance, added);
        });
    return true;
}

// The listener goes with the dialog, so no change reaches a dialog that is gone.
ReviveDialog::~ReviveDialog() = default;

engine::NodeLoaderLibrary* ReviveDialog::createLoaderLibrary(Game* game) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    // The factory is called without arguments while the layout is read, so the game travels in the
    // lambda.
    library->registerNodeLoader(kClassName, Loader::create([game] { return ReviveDialog::create(game); }));
    return library;
}

ReviveDialog* ReviveDialog::openNode(Game* game) {
    return readLayoutRoot<ReviveDialog>(createLoaderLibrary(game), kLayoutFile);
}

// ---- the countdown

engine::Node* ReviveDialog::getCountdownRunner() {
    // Running, pausing, resuming and stopping must all reach the same node, so they all ask here.
    if (timeBar_) {
        return timeBar_;
    }
    return this;
}

void ReviveDialog::startCountdown() {
    FORTARA_BREADCRUMB();
    if (countdownStarted_) {
        return;
    }
    countdownStarted_ = true;
    // Marked as over from the start and taken back only in revive(), so the timeout has nothing
    // more to write.
    Game::setCampaignOver(true);

    // Without a bar the same timings run on the dialog, which must keep its own scale.
    engine::FiniteTimeAction* run = timeBar_ ? static_cast<engine::FiniteTimeAction*>(
                                                   engine::ScaleTo::create(kCountdownBarSeconds, 0.f, 1.f))
                                             : engine::DelayTime::create(kCountdownBarSeconds);
    // The buttons go off a moment before the end, so that no payment starts just as the offer
    // closes.
    engine::Sequence* countdown = engine::Sequence::create(
        engine::DelayTime::create(kCountdownDelaySeconds), run, engine::CallFunc::create([this] {
            enableButton(buttonFree_, false);
            enableButton(buttonCoin_, false);
        }),
        engine::DelayTime::create(kCountdownHideDelaySeconds), engine::CallFunc::create([this] { onCountdownEnded(); }));
    // Kept so that revive() can stop this one action; the runner may be the dialog itself, whose
    // other actions should go on.
    countdown_ = getCountdownRunner()->runAction(countdown);
}

void ReviveDialog::onCountdownEnded() {
    // The sequence is in its last step, so the pointer is dropped before anything could try to
    // stop it.
    countdown_ = nullptr;
    if (ended_) {
        return;
    }
    ended_ = true;
    Game* game = game_;
    // Added before the hide is asked for, so the game ends only after the dialog has gone. With no
    // game the callback does nothing.
    addDialogDidHideCallback(
        [game](qv::stagekit::Dialog*) {
            if (game) {
                game->endGame();
            }
        },
        kHideCallbackPriority);
    hideWhenPossible();
}

void ReviveDialog::hideWhenPossible() {
    // Hides at once when the dialog is fully shown and unlocked, and waits for the end of the show
    // when it is still inactive and locked. In the other two combinations nothing is done.
    if (isActive() && !isLocked()) {
        hide();
    } else if (!isActive() && isLocked()) {
        // Still showing (a ticket bought elsewhere in the first moments): hide once shown.
        addDialogDidShowCallback([](qv::stagekit::Dialog* dialog) { dialog->hide(); }, kHideCallbackPriority);
    }
}

void ReviveDialog::pauseCountdown() {
    // The flag makes repeated calls harmless and lets resumeCountdown() undo only a pause that was
    // made here.
    if (countdownPaused_) {
        return;
    }
    countdownPaused_ = true;
    // The whole node, scheduler included: the dialog manager then sees it paused and leaves it
    // so when a message dialog over the offer comes and goes.
    getCountdownRunner()->pause();
}

void ReviveDialog::resumeCountdown() {
    if (!countdownPaused_) {
        return;
    }
    countdownPaused_ = false;
    getCountdownRunner()->resume();
}

// ---- handlers

bool ReviveDialog::canAct() const { return isActive() && !isLocked() && !ended_ && !waitingForVideo_; }

void ReviveDialog::onFreeClicked() {
    FORTARA_BREADCRUMB();
    if (!canAct()) {
        return;  // a revive, the timeout or a video is under way
    }
    playClick();
    pauseCountdown();
    // Without a video component the tap is treated as a video that earned nothing, which also
    // resumes the countdown paused just above.
    if (!rewardedVideo_) {
        onVideoResult(false);
        return;
    }
    // Set before showAd(), so that a result arriving inside that call clears the flag and does not
    // leave it stuck at true.
    waitingForVideo_ = true;
    // The component belongs to the dialog and drops its result once it has no owner.
    rewardedVideo_->setCallback([this](bool earned) { onVideoResult(earned); });
    rewardedVideo_->showAd();
}

void ReviveDialog::onVideoResult(bool earned) {
    // Cleared before the ended_ test, so the flag is right even when a ticket has revived the
    // player during the video.
    waitingForVideo_ = false;
    if (ended_) {
        return;
    }
    if (earned) {
        revive("Free success button");
        return;
    }
    TrackHelper::getInstance().trackEventClick(kTrackCategory, "Free fail button");
    resumeCountdown();
}

void ReviveDialog::onCoinClicked() {
    FORTARA_BREADCRUMB();
    if (!canAct()) {
        return;  // a second tap during the hide would buy a second ticket
    }
    playClick();
    pauseCountdown();
    IAPManager& wallet = IAPManager::getInstance();
    // A short balance leaves the countdown paused; showNotEnoughCoins() decides whether it goes
    // on.
    if (!wallet.canAfford(kReviveItemId)) {
        showNotEnoughCoins();
        return;
    }
    std::string error;
    // The ticket's notification revives, inside this call.
    wallet.buyItem(kReviveItemId, &error);
    if (!error.empty()) {
        logger().warn("ReviveDialog: the wallet refused the revive ticket: %s", error.c_str());
    }
}

void ReviveDialog::showNotEnoughCoins() {
    InfoDialog* message = InfoDialog::openNode();
    if (!message) {
        TrackHelper::getInstance().trackEventClick(kTrackCategory, "Coin fail button");
        logger().error("ReviveDialog: no message dialog; the countdown goes on");
        resumeCountdown();
        return;
    }
    // The counted reference is held by the No button's handler, so the offer still exists when
    // that button is tapped.
    const engine::RefPtr<ReviveDialog> self(this);
    message->setContentWithKey("revive_not_enough_coin_key");
    message->setPurchaseType(PurchaseType::Failure);
    message->addButton("exit_dialog_yes_key", [](InfoDialog* dialog) {
        // The countdown stays stopped while the shop is open and after it has closed.
        dialog->addDialogDidHideCallback([](qv::stagekit::Dialog*) { openCoinShop(); }, kHideCallbackPriority);
        dialog->hide();
    });
    message->addButton("exit_dialog_no_key", [self](InfoDialog* dialog) {
        dialog->hide();
        self->resumeCountdown();
    });
    message->show(qv::stagekit::Dialog::TopLevel);
    TrackHelper::getInstance().trackEventClick(kTrackCategory, "Coin fail button");
}

void ReviveDialog::revive(const char* buttonName) {
    // Set first, because the steps below may call back into this dialog, and each ending returns
    // early once it is set.
    ended_ = true;
    // The countdown is stopped before the node is resumed below; in the other order it would be
    // live again while the revive is under way.
    if (countdown_) {
        getCountdownRunner()->stopAction(countdown_);
        countdown_ = nullptr;
    }
    // A paused dialog would not run its own hide effect.
    resumeCountdown();
    Game::setCampaignOver(false);
    TrackHelper::getInstance().trackEventClick(kTrackCategory, buttonName);
    // A missing game or level skips the revive itself, but the offer still closes.
    if (Level* level = game_ ? game_->getLevel() : nullptr) {
        level->reviveWithLives(kReviveLives);
    }
    hideWhenPossible();
}

// ---- wallet

void ReviveDialog::showCoinBalance(std::int32_t balance) {
    const std::string text = std::to_string(balance);
    if (coinValue_) {
        coinValue_->setString(text);
    }
    if (coinBg_) {
        // Measured from the width in the layout and not from the present one, so repeated updates
        // do not add up. A balance of 1250 has four characters and adds three character widths,
        // while 0 adds none. The text has at least one character, so the subtraction cannot wrap
        // around.
        const float width = coinBgLayoutWidth_ + kCoinCharacterWidth * static_cast<float>(text.size() - 1);
        coinBg_->setContentSize(engine::Size(width, coinBg_->getContentSize().height));
    }
}

void ReviveDialog::onCurrencyBalanceChanged(const std::string& itemId, std::int32_t balance, std::int32_t amountAdded) {
    // Item ids that are not a currency are ignored, so they neither change the label nor get
    // tracked.
    if (!GStoreAssets::isCurrency(itemId)) {
        return;
    }
    showCoinBalance(balance);
    TrackHelper::getInstance().trackEventIAP(kTrackCategory, "iap_buy_done", "sink_coin", "", "revive_ticket",
                                             std::abs(amountAdded));
}

void ReviveDialog::onGoodBalanceChanged(const std::string& itemId, std::int32_t, std::int32_t) {
    // A ticket bought anywhere revives, not just one from this dialog's button. When the offer has
    // already ended, the notice is ignored and no second revive follows.
    if (itemId != kReviveItemId || ended_) {
        return;
    }
    revive("Coin success button");
}

// ---- engine and layout hooks

void ReviveDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void ReviveDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    if (coinBg_) {
        // Read before showCoinBalance() below widens the background, since later widths are worked
        // out from this one.
        coinBgLayoutWidth_ = coinBg_->getContentSize().width;
    }
    startCountdown();
    // The listener reports only changes, so the first balance has to be asked for.
    showCoinBalance(IAPManager::getInstance().getItemBalance(std::string(GStoreAssets::CoinCurrencyItemId)));
    rewardedVideo_ = RewardedVideoAdComponent::create(kAdPlace, kAdMode);
    if (rewardedVideo_) {
        rewardedVideo_->setScreenName(kScreenName);
        // Attached to the dialog, so the component's life is tied to the offer. If none could be
        // created, the free button takes its failure path.
        addComponent(rewardedVideo_);
    }
}

bool ReviveDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // Matching is by the name in the layout file, and the chain ends at the first member that
    // accepts the node.
    return bindLayoutMember(name, "timeBar_", node, timeBar_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "coinValue_", node, coinValue_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "coinBg_", node, coinBg_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonFree_", node, buttonFree_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonCoin_", node, buttonCoin_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler ReviveDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler ReviveDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
