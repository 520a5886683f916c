/*
 * Runs the timed revive offer of a co-op match, from reading its layout to closing it with a
 * revive or a decline. Once the layout is read, the countdown starts as one action sequence; after
 * that the offer can end by the timer, by the coin button or by a wallet notice that a ticket has
 * arrived. These endings meet in finish(), where ended_ lets the first one win. A purchase is not
 * completed where it is made: buyItem() sets off the wallet listener, and the listener's handler
 * revives the tank.
 */
#include "dialogs/ReviveCompanionDialog.h"

#include <new>
#include <string>

#include "dialogs/FinishCreate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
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

// The strings are the handler names as the layout file spells them, so renaming a method here must
// not change its string unless the file changes too.
constexpr LayoutSelector<ReviveCompanionDialog> kSelectors[] = {
    {"ReviveCompanionDialog::onFreeClicked", &ReviveCompanionDialog::onFreeClicked},
    {"ReviveCompanionDialog::onCoinClicked", &ReviveCompanionDialog::onCoinClicked},
};

constexpr int kHideCallbackPriority = 0;

engine::Vec2 windowCentre() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    return engine::Vec2(size.width / 2.f, size.height / 2.f);
}

}  // namespace

// ---- building

ReviveCompanionDialog* ReviveCompanionDialog::create(Game* game) {
    return finishCreate(new (std::nothrow) ReviveCompanionDialog(), game);
}

// When the base set-up fails, nothing else is set up. A null game is accepted, as the later uses
// of game_ in these methods test it first.
bool ReviveCompanionDialog::initWithParams(Game* game) {
    if (!CustomDialog::init()) {
        return false;
    }
    game_ = game;
    walletListener_ = std::make_unique<store::StoreEventListener>();
    // Either currency: the label shows whatever balance the wallet reports last.
    walletListener_->setCurrencyBalanceChangedCallback(
        [this](const std::string&, std::int32_t balance, std::int32_t) { showCoinBalance(balance); });
    walletListener_->setGoodBalanceChangedCallback(
        [this](const std::string& id, std::int32_t, std::int32_t) { onGoodBalanceChanged(id); });
    return true;
}

// The listener goes with the dialog, so no change reaches a dialog that is gone.
ReviveCompanionDialog::~ReviveCompanionDialog() = default;

engine::NodeLoaderLibrary* ReviveCompanionDialog::createLoaderLibrary(Game* game) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The loader's factory takes no arguments, so the lambda carries the game through to create().
    library->registerNodeLoader(kClassName, Loader::create([game] { return ReviveCompanionDialog::create(game); }));
    return library;
}

ReviveCompanionDialog* ReviveCompanionDialog::openNode(Game* game) {
    return readLayoutRoot<ReviveCompanionDialog>(createLoaderLibrary(game), kLayoutFile);
}

// ---- the countdown

engine::Node* ReviveCompanionDialog::countdownRunner() {
    // Starting and stopping both go through this choice; stopping actions on the other node would
    // leave the countdown running.
    if (_timeBar) {
        return _timeBar;
    }
    return this;
}

void ReviveCompanionDialog::startCountdown() {
    FORTARA_BREADCRUMB();
    if (countdownStarted_) {
        return;
    }
    countdownStarted_ = true;
    Game::setCampaignOver(true);
    // Without a bar the same timings run on the dialog, which must keep its own scale.
    engine::FiniteTimeAction* run = _timeBar ? static_cast<engine::FiniteTimeAction*>(
                                                   engine::ScaleTo::create(kCountdownBarSeconds, 0.f, 1.f))
                                             : engine::DelayTime::create(kCountdownBarSeconds);
    // One sequence carries all the timings: the coin button goes off after 0.5 + 4.5 = 5.0 seconds
    // and the decline follows at 5.5. The bar shrinks in width only, its height scale staying at
    // 1.
    countdownRunner()->runAction(engine::Sequence::create(
        engine::DelayTime::create(kCountdownDelaySeconds), run, engine::CallFunc::create([this] {
            if (_buttonCoin) {
                _buttonCoin->setEnabled(false);
            }
        }),
        engine::DelayTime::create(kCountdownHideDelaySeconds), engine::CallFunc::create([this] { decline(); })));
}

// The guard also keeps the callback below from being added twice, which would report the decline
// twice.
void ReviveCompanionDialog::decline() {
    if (ended_) {
        return;
    }
    // The battle screen is held until the offer has left the scene, whatever comes first.
    const engine::RefPtr<Game> game(game_);
    // This has to be added before finish(), which starts the hide. The callback uses its own
    // counted reference to the game, not the dialog's pointer; that reference is empty when the
    // offer was built without a game.
    addDialogDidHideCallback(
        [game](CustomDialog*) {
            if (game) {
                game->playerNotRevive();
            }
        },
        kHideCallbackPriority);
    finish();
}

void ReviveCompanionDialog::finish() {
    if (ended_) {
        return;
    }
    // Set before hide(), so whatever the hide sets off already finds the offer ended and returns.
    ended_ = true;
    countdownRunner()->stopAllActions();
    hide();
}

// ---- handlers

void ReviveCompanionDialog::onFreeClicked() { FORTARA_BREADCRUMB(); }

void ReviveCompanionDialog::onCoinClicked() {
    FORTARA_BREADCRUMB();
    if (ended_) {
        return;  // a second tap during the hide would buy a second ticket
    }
    playClick();
    // The countdown stops where it is, for good.
    countdownRunner()->stopAllActions();
    // No game or no level counts the same as a match that is no longer being played. This path
    // ends in finish() and not decline(), so playerNotRevive() is not called.
    Level* level = game_ ? game_->getLevel() : nullptr;
    if (!level || level->getState() != Level::Playing) {
        // The match ended under the offer: no revive can follow, so no ticket is bought.
        finish();
        return;
    }
    IAPManager& wallet = IAPManager::getInstance();
    if (wallet.canAfford(kReviveItemId)) {
        std::string error;
        // The ticket's notification revives and closes, inside this call.
        wallet.buyItem(kReviveItemId, &error);
        // ended_ is the test for success, because the ticket's notice has run finish() by the time
        // buyItem() returns. If it is still false no revive took place, and the code goes on to
        // the same ending as a short balance.
        if (ended_) {
            return;
        }
        qv::core::Logger::getSystemLogger().warn("%s: the wallet refused the revive ticket: %s", __PRETTY_FUNCTION__,
                                                 error.c_str());
    }
    PopupManager::getInstance().addPopupText(kNotEnoughCoinTag, kNotEnoughCoinKey, windowCentre());
    TrackHelper::getInstance().trackEventClick(kTrackCategory, "Use coin fail button");
    decline();
}

// ---- wallet

void ReviveCompanionDialog::showCoinBalance(std::int32_t balance) {
    const std::string text = std::to_string(balance);
    if (_coinValue) {
        _coinValue->setString(text);
    }
    if (_coinBg) {
        const engine::Size now = _coinBg->getContentSize();
        _coinBg->setContentSize(
            engine::Size(now.width + kCoinCharacterWidth * static_cast<float>(text.size()) - kCoinCharacterWidth, now.height));
    }
}

// Reacts to the ticket's notice and not to the tap, so it runs in the middle of onCoinClicked().
// Once finish() has set ended_, a further ticket notice changes nothing.
void ReviveCompanionDialog::onGoodBalanceChanged(const std::string& itemId) {
    if (itemId != kReviveItemId || ended_) {
        return;
    }
    // Takes back the mark that startCountdown() made; the decline path leaves it set.
    Game::setCampaignOver(false);
    TrackHelper::getInstance().trackEventClick(kTrackCategory, "Use coin success button");
    // Without a game or a level the revive is skipped, but the offer still closes below.
    if (Level* level = game_ ? game_->getLevel() : nullptr) {
        level->reviveWithLives(kReviveLives);
    }
    finish();
}

// ---- engine and layout hooks

void ReviveCompanionDialog::resume() {
    FORTARA_BREADCRUMB();
    CustomDialog::resume();
}

void ReviveCompanionDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // The members must be bound by now, since startCountdown() picks the bar or the dialog by
    // looking at _timeBar. The balance is asked for once here because the listener reports only
    // changes.
    startCountdown();
    showCoinBalance(IAPManager::getInstance().getItemBalance(std::string(GStoreAssets::CoinCurrencyItemId)));
}

bool ReviveCompanionDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // The chain stops at the first name that matches; a name that fits none gives false.
    return bindLayoutMember(name, "_timeBar", node, _timeBar, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "_coinValue", node, _coinValue, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "_coinBg", node, _coinBg, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "_buttonCoin", node, _buttonCoin, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler ReviveCompanionDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                              const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// No control event of the layout is handled here, so each such selector stays unresolved.
engine::SEL_CCControlHandler ReviveCompanionDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
