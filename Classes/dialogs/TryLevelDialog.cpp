/*
 * Offers the player a try in two ways, one free and one paid with a ticket bought for coins, and
 * leaves the try itself to actions the caller supplies. Reading the layout drives the set-up: the
 * registered loader calls create, initWithParams looks up the message, the label is bound by name,
 * and onNodeLoaded writes the message into it. The caller then sets the actions on the dialog that
 * openNode returned, before a button can be pressed. An accepted press sets acted_ and ends by
 * hiding the dialog, whether or not an action ran.
 */
#include "dialogs/TryLevelDialog.h"

#include <cstdint>
#include <new>

#include "dialogs/IAPDialog.h"
#include "dialogs/InfoDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/LanguageSwitcher.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// The strings must match the handler names stored in the layout file, so renaming a method here
// leaves its string as it is.
constexpr LayoutSelector<TryLevelDialog> kSelectors[] = {
    {"TryLevelDialog::onFreeClicked", &TryLevelDialog::onFreeClicked},
    {"TryLevelDialog::onCoinClicked", &TryLevelDialog::onCoinClicked},
};

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

}  // namespace

// ---- building

TryLevelDialog* TryLevelDialog::create(const std::string& key) {
    auto* dialog = new (std::nothrow) TryLevelDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams(key)) {
        // Plain delete is right only here: the dialog has not yet been given to the autorelease
        // pool, which would otherwise release it a second time.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool TryLevelDialog::initWithParams(const std::string& key) {
    if (!DialogBase::init()) {
        return false;
    }
    setCancellable(true);
    freeAction_ = nullptr;
    coinAction_ = nullptr;
    // Looked up now and kept, because the label does not exist until the layout has been read;
    // onNodeLoaded copies it over.
    message_ = LanguageSwitcher::getInstance().getText(key);
    return true;
}

engine::NodeLoaderLibrary* TryLevelDialog::createLoaderLibrary(const std::string& key) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    // The key is captured by value, since the loader keeps this lambda and may call it after the
    // caller's string is gone.
    library->registerNodeLoader(kClassName, Loader::create([key] { return TryLevelDialog::create(key); }));
    return library;
}

TryLevelDialog* TryLevelDialog::openNode(const std::string& key) {
    return readLayoutRoot<TryLevelDialog>(createLoaderLibrary(key), kLayoutFile);
}

// Returns the dialog so calls can be chained. A later call replaces the action, and with an empty
// one the button just hides the dialog.
TryLevelDialog* TryLevelDialog::setFreeButtonCallback(const Action& action) {
    freeAction_ = action;
    return this;
}

// The action is only the last step of the coin path: the ticket is bought first, whether or not an
// action is set.
TryLevelDialog* TryLevelDialog::setCoinButtonCallback(const Action& action) {
    coinAction_ = action;
    return this;
}

// ---- handlers

void TryLevelDialog::run(const Action& action) {
    // On a copy: the action may replace the dialog's own.
    if (action) {
        const Action copy = action;
        copy();
    }
}

void TryLevelDialog::onFreeClicked() {
    FORTARA_BREADCRUMB();
    if (!canAct()) {
        return;
    }
    // Set before the action runs, so a press that arrives meanwhile already finds it set.
    acted_ = true;
    playClick();
    // The action may open another dialog; this one stays alive until it has hidden.
    const engine::RefPtr<TryLevelDialog> keep(this);
    run(freeAction_);
    hide();
}

void TryLevelDialog::onCoinClicked() {
    FORTARA_BREADCRUMB();
    if (!canAct()) {
        return;
    }
    acted_ = true;
    playClick();
    const engine::RefPtr<TryLevelDialog> keep(this);
    IAPManager& wallet = IAPManager::getInstance();
    if (wallet.canAfford(kTicketItemId)) {
        // Success is judged by growth, not by the error text alone: from 2 tickets, a balance of 3
        // afterwards runs the action, while 2 does not, even with an empty error.
        const std::int32_t before = wallet.getItemBalance(kTicketItemId);
        std::string error;
        wallet.buyItem(kTicketItemId, &error);
        // Only a ticket that reached the wallet pays for the try.
        if (error.empty() && wallet.getItemBalance(kTicketItemId) > before) {
            run(coinAction_);
        } else {
            logger().warn("TryLevelDialog: no ticket bought, so no try: %s", error.c_str());
        }
        hide();
        return;
    }
    // Hidden first, so the message follows it instead of waiting under it.
    hide();
    showNotEnoughCoins();
}

void TryLevelDialog::showNotEnoughCoins() {
    InfoDialog* message = InfoDialog::openNode();
    if (!message) {
        logger().error("TryLevelDialog: no message dialog to say the coins are short");
        return;
    }
    message->setContentWithKey("revive_not_enough_coin_key");
    message->setPurchaseType(PurchaseType::Failure);
    message->addButton("exit_dialog_yes_key", [](InfoDialog* dialog) {
        // Registered before hide() so that the shop opens once the message has gone, not on top of
        // it.
        dialog->addDialogDidHideCallback(
            [](qv::stagekit::Dialog*) {
                if (IAPDialog* coins = IAPDialog::openNode()) {
                    coins->show(qv::stagekit::Dialog::TopLevel);
                }
            },
            0);
        dialog->hide();
    });
    message->addButton("exit_dialog_no_key", [](InfoDialog* dialog) { dialog->hide(); });
    message->show(qv::stagekit::Dialog::TopLevel);
}

// ---- engine and layout hooks

void TryLevelDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void TryLevelDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Null when the layout binds no such label; the dialog then keeps the text its layout gives
    // it.
    if (textTryLevel_) {
        // Plain text: it keeps the language it was made in.
        textTryLevel_->setSwitcher(nullptr);
        textTryLevel_->setString(message_);
    }
}

bool TryLevelDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "textTryLevel_", node, textTryLevel_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler TryLevelDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                       const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// Both buttons are resolved as menu items above, so there is no control handler to offer.
engine::SEL_CCControlHandler TryLevelDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
