/*
 * Makes the lobby's dialogs through DialogFactory, with replaceable makers in front of some of
 * them. Requests for the friend, incoming-invitation and pre-match dialogs first look in one
 * shared Makers record and use the factory when that slot is empty; the waiting and information
 * dialogs go straight to the factory. Nothing here shows a dialog, and a null result is passed on
 * for the caller to check.
 */
#include "online/LobbyDialogs.h"

#include <utility>

#include "dialogs/DialogFactory.h"
#include "dialogs/IncomingInviteDialog.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/InviteFriendDialog.h"
#include "dialogs/StageStartCompanionDialog.h"
#include "dialogs/StageStartPvPDialog.h"
#include "qv/stagekit/Dialog.h"

namespace fortara {

namespace {

// Built empty on first use and returned by reference, so an assignment through it changes what
// later calls find.
LobbyDialogs::Makers& overrides() {
    static LobbyDialogs::Makers makers;
    return makers;
}

}  // namespace

qv::stagekit::Dialog* LobbyDialogs::waiting(const std::string& name, CancelAction cancel) {
    // The factory ignores the name and the picture; the lobby passes no picture.
    return DialogFactory::createInviteWaitingDialog(name, nullptr, std::move(cancel));
}

qv::stagekit::Dialog* LobbyDialogs::info(const std::string& text) {
    return DialogFactory::createInfoDialog(text);
}

qv::stagekit::Dialog* LobbyDialogs::inviteFriend(InviteAction action) {
    if (overrides().inviteFriend) {
        return overrides().inviteFriend(std::move(action));
    }
    return DialogFactory::createInviteFriendDialog(std::move(action));
}

qv::stagekit::Dialog* LobbyDialogs::incomingInvite(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                                   std::shared_ptr<UserInfo> receiver) {
    if (overrides().incomingInvite) {
        return overrides().incomingInvite(std::move(game), std::move(sender), std::move(receiver));
    }
    return DialogFactory::createIncomingInviteDialog(std::move(game), std::move(sender), std::move(receiver));
}

// The room DialogFactory makes for the mode, with the lobby's start-game callback handed over.
qv::stagekit::Dialog* LobbyDialogs::preMatchRoom(GameMode mode, std::shared_ptr<GameInfo> game,
                                                 const StartGameCallback& startGame) {
    // Checked before the override, so a replaced maker is not called for an offline mode either.
    // The mode argument decides, not the mode inside the game record.
    if (!isOnlineMode(mode)) {
        return nullptr;
    }
    // A replaced maker gets the start callback as an argument and has to attach it itself; the
    // setStartGameCallback calls below serve the factory's rooms.
    if (overrides().preMatchRoom) {
        return overrides().preMatchRoom(mode, std::move(game), startGame);
    }
    if (mode == GameMode::PvP) {
        StageStartPvPDialog* room = DialogFactory::createStageStartPvPDialog(std::move(game));
        if (room != nullptr && startGame) {
            room->setStartGameCallback(startGame);
        }
        return room;
    }
    // Reached by an online mode other than PvP. If isOnlineMode accepted a further mode, it would
    // get the companion room until it had a branch of its own.
    StageStartCompanionDialog* room = DialogFactory::createStageStartCompanionDialog(std::move(game));
    if (room != nullptr && startGame) {
        room->setStartGameCallback(startGame);
    }
    return room;
}

void LobbyDialogs::overrideForTesting(Makers makers) {
    // The whole record is replaced, not merged: a slot left empty in the new one also drops an
    // earlier override.
    overrides() = std::move(makers);
}

void LobbyDialogs::resetForTesting() {
    overrides() = Makers();
}

}  // namespace fortara
