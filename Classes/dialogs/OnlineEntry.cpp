/*
 * Routes the player from the entry dialogs into online play, or to the coin shop when the ticket
 * is too dear. The affordability check opens either the invitation or the question, whose OK leads
 * on to the shop. Lobby, shop and question can each be null; that step is then logged and skipped.
 */
#include "dialogs/OnlineEntry.h"

#include <string>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

using qv::stagekit::Dialog;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

void openCoinShop(const std::string& from) {
    ShopDialog* shop = DialogFactory::createShopDialog();
    if (shop == nullptr) {
        logger().warn("OnlineEntry: no shop to open from %s", from.c_str());
        return;
    }
    // The tab is chosen before the shop is shown, and the opening is reported only once there is a
    // shop.
    shop->showTabCoin();
    shop->show(Dialog::TopLevel);
    TrackHelper::getInstance().trackEventOpen(from, "dialog_shop_coin");
}

}  // namespace

void OnlineEntry::inviteIfTicketAffordable(const char* screenName) {
    if (!IAPManager::getInstance().canAfford(kPvPTicket)) {
        // The path ends with the question: nothing here returns to the invitation after a
        // purchase.
        askForCoins(screenName);
        return;
    }
    openInvitation();
}

void OnlineEntry::openInvitation() {
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->showInviteFriendDialog();
    } else {
        logger().error("%s: no lobby; no invitation", __PRETTY_FUNCTION__);
    }
}

void OnlineEntry::openRoomAsGuest() {
    SmartfoxLayer* lobby = SmartfoxLayer::getInstance();
    if (lobby == nullptr) {
        logger().error("%s: no lobby; no room", __PRETTY_FUNCTION__);
        return;
    }
    DataManager& store = DataManager::getInstance();
    lobby->showStageStartDialog(true, store.getFriendInfo(), store.getMyInfo(), store.getGameInfo(), false);
}

void OnlineEntry::askForCoins(const char* screenName) {
    // Copied because the OK callback runs after this call has returned, when the caller's text may
    // be gone.
    const std::string from = screenName;
    InfoDialog* question =
        DialogFactory::createQuestionDialog("revive_not_enough_coin_key", true, "button_ok_key", [from](InfoDialog* asked) {
            if (asked != nullptr) {
                asked->hide();
            }
            // Runs after the question is told to hide, and also when the callback is given no
            // dialog.
            openCoinShop(from);
        });
    if (question == nullptr) {
        logger().warn("%s: no coin-shop question to show", __PRETTY_FUNCTION__);
        return;
    }
    question->show(Dialog::TopLevel);
}

std::unique_ptr<store::StoreEventListener> OnlineEntry::makeBalanceListener(Dialog* dialog, const char* clickLabel) {
    auto listener = std::make_unique<store::StoreEventListener>();
    listener->setCurrencyBalanceChangedCallback([](const std::string&, std::int32_t, std::int32_t) {});
    const std::string label = clickLabel;
    // The dialog is captured as a bare pointer, so the listener must not outlive it; the label is
    // captured as a copy. A change of "play_pvp_id_key" stops at the check below, while
    // "revive_id_key" passes. The amounts are ignored, so a drop in the revive item counts as much
    // as a gain.
    listener->setGoodBalanceChangedCallback([dialog, label](const std::string& itemId, std::int32_t, std::int32_t) {
        if (itemId != kReviveItem) {
            return;
        }
        qv::set<saved::RunOver>(0u);
        TrackHelper::getInstance().trackEventClick("dialog_revive", label);
        // Kept last: nothing captured is used once the dialog, which owns this listener, starts to
        // go.
        dialog->hide();
    });
    return listener;
}

}  // namespace fortara
