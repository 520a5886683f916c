/*
 * Builds the game's dialogs and hands them back unshown. The functions share one pattern: ask the
 * class's openNode for the dialog, pass a null straight on, then set content, flags and callbacks
 * on what came back. Nothing is kept between calls; what a button needs later is captured in its
 * callback. A message dialog's button does just what its callback does, so a callback that should
 * close the dialog has to hide it. The two battle offers that stop the game share pauseWhileShown,
 * which ties the pause to the show and the resume to the end of the hide.
 */
#include "dialogs/DialogFactory.h"

#include <utility>

#include "dialogs/AchievementDialog.h"
#include "dialogs/ConfirmExitMatchDialog.h"
#include "dialogs/FeedbackDialog.h"
#include "dialogs/IncomingInviteDialog.h"
#include "dialogs/InviteFriendDialog.h"
#include "dialogs/LoginConfirmDialog.h"
#include "dialogs/RankUpDialog.h"
#include "dialogs/RateDialog.h"
#include "dialogs/ResultOpenCrateDialog.h"
#include "dialogs/ReviveCompanionDialog.h"
#include "dialogs/ReviveDialog.h"
#include "dialogs/SelectOnlineModeDialog.h"
#include "dialogs/SelectTankDialog.h"
#include "dialogs/StageStartCompanionDialog.h"
#include "dialogs/StageStartPvPDialog.h"
#include "dialogs/StageStartDialog.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/TankUpgradeDialog.h"
#include "dialogs/TryLevelDialog.h"
#include "dialogs/UserInfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/base/RefPtr.h"
#include "managers/PlatformAgent.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"

namespace fortara {

namespace {

// Passed as the callback of plain closing buttons. It calls hide directly, so it works whatever
// the cancellable flag says.
void hideDialog(InfoDialog* dialog) { dialog->hide(); }

// The battle stands still while a revive offer shows; every way out resumes it first.
void pauseWhileShown(qv::stagekit::Dialog* dialog, Game* game) {
    constexpr int kBattlePriority = 0;
    // Both callbacks copy this reference, so the battle screen stays alive as long as either
    // callback does, even if its scene has gone. A null game gives an empty reference, and the
    // callbacks then do nothing.
    const engine::RefPtr<Game> held(game);
    dialog->addDialogWillShowCallback(
        [held](qv::stagekit::Dialog*) {
            if (held) {
                held->pauseGame();
            }
        },
        kBattlePriority);
    // Bound to the end of the hide, not to its start, so the battle does not run on under a dialog
    // that is still closing. Being a hide callback, it covers a button and a dismissal alike.
    dialog->addDialogDidHideCallback(
        [held](qv::stagekit::Dialog*) {
            if (held) {
                held->resumeGame();
            }
        },
        kBattlePriority);
}

}  // namespace

// ---- message dialogs

InfoDialog* DialogFactory::createInstantAsking4DownloadDialog() {
    // Leaves the cancellable flag as the class set it, so this offer, unlike the revive offer
    // below, does not force the player to choose.
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setContentWithKey("dialog_invitation_content_key");
    // The prompt is the platform's; the dialog stays up under it.
    dialog->addButton("button_download_key", [](InfoDialog*) { PlatformAgent::showInstallPrompt(); });
    return dialog;
}

// With a null game the dialog is still built, but nothing is paused and the revive button just
// hides it.
InfoDialog* DialogFactory::createInstantAsking4ReviveDialog(Game* game) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    // Only a revive closes it: the edition has no game over to fall back to from here.
    dialog->setCancellable(false);
    dialog->setContentWithKey("dialog_invitation_content_key");
    // The battle screen is held: the offer's buttons may outlive the scene that showed it.
    const engine::RefPtr<Game> held(game);
    constexpr int kInstantLives = 1;
    dialog->addButton("button_revive_key", [held](InfoDialog* shown) {
        // The level is looked up at the tap, not when the dialog is built, so the callback acts on
        // the one the game has then. With no level the revive is skipped and the dialog still
        // closes.
        if (Level* level = held ? held->getLevel() : nullptr) {
            level->reviveWithLives(kInstantLives);
        }
        // Comes after the revive, so the lives are given while the battle is still paused; the end
        // of this hide then resumes it.
        shown->hide();
    });
    // The prompt is the platform's; the offer stays up under it.
    dialog->addButton("button_download_key", [](InfoDialog*) { PlatformAgent::showInstallPrompt(); });
    pauseWhileShown(dialog, game);
    return dialog;
}

// Yes leaves the application without hiding the dialog first; No only closes the dialog.
InfoDialog* DialogFactory::createExitDialog() {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setContentWithKey("exit_dialog_title_key");
    dialog->addButton("exit_dialog_yes_key", [](InfoDialog*) { PlatformAgent::exitApplication(); });
    dialog->addButton("exit_dialog_no_key", hideDialog);
    return dialog;
}

// The general two-button message. Buttons are added in argument order, first then second. The
// caller's actions are handed over as they are, without a hide around them, so an action that
// should close the dialog calls hide on the InfoDialog it receives.
InfoDialog* DialogFactory::createQuestionDialog(const std::string& contentKey, bool cancellable,
                                                const std::string& firstTitleKey, MessageAction firstAction,
                                                const std::string& secondTitleKey, MessageAction secondAction) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setCancellable(cancellable);
    dialog->setContentWithKey(contentKey);
    // A title decides whether its button exists. Without one the action is dropped unused, so a
    // caller must not rely on an action whose title it left out.
    if (!firstTitleKey.empty()) {
        dialog->addButton(firstTitleKey, std::move(firstAction));
    }
    if (!secondTitleKey.empty()) {
        dialog->addButton(secondTitleKey, std::move(secondAction));
    }
    return dialog;
}

// Forwards to the two-button form, so the null check and the title rule are kept in one place.
InfoDialog* DialogFactory::createQuestionDialog(const std::string& contentKey, bool cancellable,
                                                const std::string& titleKey, MessageAction action) {
    return createQuestionDialog(contentKey, cancellable, titleKey, std::move(action), "", {});
}

InfoDialog* DialogFactory::createLoginFailedDialog() {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setContentWithKey("info_dialog_login_failed_key");
    dialog->addButton("button_ok_key", hideDialog);
    return dialog;
}

// The first two parameters are left unnamed because nothing here uses them. Taps outside and the
// back key are switched off, so the Cancel button is the player's way out.
InfoDialog* DialogFactory::createInviteWaitingDialog(const std::string&, engine::Sprite*, DialogAction action) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setCancellable(false);
    dialog->setContentWithKey("invite_waiting_dialog_content_key");
    // The button passes an InfoDialog while the caller's action takes the in-house base type, so
    // this wrapper converts between them. It also checks for an empty action, since calling an
    // empty std::function throws. It does not hide the dialog; closing it is left to the action.
    dialog->addButton("button_cancel_key", [action = std::move(action)](InfoDialog* d) {
        if (action) {
            action(d);
        }
    });
    // After the button: the waiting text's width depends on the button count.
    dialog->showContentInviteWaiting();
    return dialog;
}

// For text that is already final, such as a message put together at run time. Use
// createQuestionDialog or another key-based function for text that needs translating.
InfoDialog* DialogFactory::createInfoDialog(const std::string& text) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setContent(text);
    dialog->addButton("exit_dialog_yes_key", hideDialog);
    return dialog;
}

// The elapsed time and the action go to the dialog together; no content key or button is set here,
// so a change to the gift's look belongs in showContentDailyGift.
InfoDialog* DialogFactory::createDailyGiftDialog(std::int64_t elapsedSeconds, MessageAction action) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->showContentDailyGift(elapsedSeconds, std::move(action));
    return dialog;
}

// The two actions go to the dialog's coin and free buttons through their own setters, not through
// addButton. Like other message actions, they have to hide the dialog themselves if the purchase
// should close it.
InfoDialog* DialogFactory::createBuyItemDialog(int index, const std::string& itemId, const std::string& priceText,
                                               const std::string& frameName, MessageAction coinAction,
                                               MessageAction freeAction) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->showContentBuyItem(index, itemId, priceText, frameName);
    dialog->setContentWithKey("shop_buy_item_key");
    dialog->setCoinButtonCallback(std::move(coinAction));
    dialog->setFreeButtonCallback(std::move(freeAction));
    return dialog;
}

InfoDialog* DialogFactory::createWarningMapLockedDialog() {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->showContentWarningMap();
    return dialog;
}

// Sets the frame through the purchase type and takes the text as it stands, not as a key. No
// button is added here.
InfoDialog* DialogFactory::createDialogWithFrameContent(const std::string& frameName, const std::string& text) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setPurchaseType(PurchaseType::Frame, frameName);
    dialog->setContent(text);
    return dialog;
}

// The failure look with a translated text and no button of its own. The two functions below use
// the same look but add an OK button.
InfoDialog* DialogFactory::createDialogFailWithKey(const std::string& contentKey) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setPurchaseType(PurchaseType::Failure);
    dialog->setContentWithKey(contentKey);
    return dialog;
}

// OK runs the caller's action alone, so a caller that only wants the message closed must pass an
// action that hides it.
InfoDialog* DialogFactory::createDialogNotEnoughCoin(MessageAction action) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setPurchaseType(PurchaseType::Failure);
    dialog->setContentWithKey("revive_not_enough_coin_key");
    dialog->addButton("button_ok_key", std::move(action));
    return dialog;
}

// The same as createDialogNotEnoughCoin but for the text key, so a change to one usually belongs
// in both.
InfoDialog* DialogFactory::createDialogNotEnoughDollar(MessageAction action) {
    InfoDialog* dialog = InfoDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setPurchaseType(PurchaseType::Failure);
    dialog->setContentWithKey("revive_not_enough_dollar_key");
    dialog->addButton("button_ok_key", std::move(action));
    return dialog;
}

// ---- the dialogs of other screens

ReviveDialog* DialogFactory::createAskingReviveDialog(Game* game) {
    // The class wires its own buttons; only the pause is added here, and it needs the dialog, so
    // the null check comes first.
    ReviveDialog* dialog = ReviveDialog::openNode(game);
    if (!dialog) {
        return nullptr;
    }
    pauseWhileShown(dialog, game);
    return dialog;
}

// Adds no pause callbacks, unlike createAskingReviveDialog, so a change to pauseWhileShown does
// not reach this offer.
ReviveCompanionDialog* DialogFactory::createAskingReviveCompanionDialog(Game* game) {
    return ReviveCompanionDialog::openNode(game);
}

StageStartDialog* DialogFactory::createStageStartDialog(GameMode mode, int stage) {
    return StageStartDialog::openNode(mode, stage);
}

// The pointer is taken by value and moved on, so the dialog's builder receives the caller's share
// without another count.
StageStartCompanionDialog* DialogFactory::createStageStartCompanionDialog(std::shared_ptr<GameInfo> game) {
    return StageStartCompanionDialog::openNode(std::move(game));
}

// The duel's room takes its settings from the server's start answer, not from the lobby.
StageStartPvPDialog* DialogFactory::createStageStartPvPDialog(std::shared_ptr<GameInfo>) {
    return StageStartPvPDialog::openNode();
}

// The action already takes the in-house dialog type, so it needs no wrapper here, unlike in
// createInviteWaitingDialog.
LoginConfirmDialog* DialogFactory::createLoginConfirmDialog(DialogAction action) {
    LoginConfirmDialog* dialog = LoginConfirmDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setCancellable(true);
    dialog->setButtonCallback(std::move(action));
    return dialog;
}

TryLevelDialog* DialogFactory::createTryLevelDialog(const std::string& key) { return TryLevelDialog::openNode(key); }

// The action is given the chosen side's UserInfo, not the dialog, so it cannot close the dialog
// through its argument.
InviteFriendDialog* DialogFactory::createInviteFriendDialog(InviteAction action) {
    InviteFriendDialog* dialog = InviteFriendDialog::openNode();
    if (dialog) {
        dialog->addInviteCallback(action);
    }
    return dialog;
}

SelectTankDialog* DialogFactory::createSelectTankDialog() { return SelectTankDialog::openNode(); }

IncomingInviteDialog* DialogFactory::createIncomingInviteDialog(std::shared_ptr<GameInfo> gameInfo,
                                                                std::shared_ptr<UserInfo> inviter,
                                                                std::shared_ptr<UserInfo> invited) {
    return IncomingInviteDialog::openNode(std::move(gameInfo), std::move(inviter), std::move(invited));
}

// A tap outside or the back key must not close the shop, so it has to be closed from within.
ShopDialog* DialogFactory::createShopDialog() {
    ShopDialog* dialog = ShopDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setCancellable(false);
    return dialog;
}

TankUpgradeDialog* DialogFactory::createTankUpgradeDialog() {
    TankUpgradeDialog* dialog = TankUpgradeDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setCancellable(true);
    return dialog;
}

AchievementDialog* DialogFactory::createAchievementDialog() {
    AchievementDialog* dialog = AchievementDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setCancellable(true);
    return dialog;
}

UserInfoDialog* DialogFactory::createUserInfoDialog() {
    UserInfoDialog* dialog = UserInfoDialog::openNode();
    if (dialog) {
        dialog->setCancellable(true);
    }
    return dialog;
}

// The mode is used twice: the builder gets it first, then the finished dialog updates its
// selection state from it. The second step needs the built dialog, so it cannot move before the
// null check.
TankCollectionDialog* DialogFactory::createTankCollectionDialog(ModeCollection mode) {
    TankCollectionDialog* dialog = TankCollectionDialog::openNode(mode);
    if (!dialog) {
        return nullptr;
    }
    dialog->updateStateGroundSelect(mode);
    return dialog;
}

RankUpDialog* DialogFactory::createRankUpDialog() {
    RankUpDialog* dialog = RankUpDialog::openNode();
    if (dialog) {
        dialog->setCancellable(false);  // the player has to claim
    }
    return dialog;
}

SelectOnlineModeDialog* DialogFactory::createSelectOnlineModeDilalog() {
    SelectOnlineModeDialog* dialog = SelectOnlineModeDialog::openNode();
    if (!dialog) {
        return nullptr;
    }
    dialog->setCancellable(true);
    return dialog;
}

// Returned just as the class builds it, so its buttons and flags are to be changed in the class.
// The same holds for the feedback, rate and crate dialogs below.
ConfirmExitMatchDialog* DialogFactory::createConfirmExitMatchDilalog() { return ConfirmExitMatchDialog::openNode(); }

FeedbackDialog* DialogFactory::createFeedbackDialog() { return FeedbackDialog::openNode(); }

RateDialog* DialogFactory::createRateDialog() { return RateDialog::openNode(); }

ResultOpenCrateDialog* DialogFactory::createResultOpenCrateDialog(CrateType crateType) {
    return ResultOpenCrateDialog::openNode(crateType);
}

}  // namespace fortara
