#include "online/LobbyDialogs.h"

#include <utility>

#include "dialogs/DialogFactory.h"
#include "dialogs/IncomingInviteDialog.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/InviteFriendDialog.h"
#include "qv/stagekit/Dialog.h"

namespace fortara {

namespace {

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

// Stays null until the pre-match rooms land; it then answers what DialogFactory makes, with
// the start-game callback handed over when it is set.
qv::stagekit::Dialog* LobbyDialogs::preMatchRoom(GameMode mode, std::shared_ptr<GameInfo> game,
                                                 const StartGameCallback& startGame) {
    if (!isOnlineMode(mode)) {
        return nullptr;
    }
    if (overrides().preMatchRoom) {
        return overrides().preMatchRoom(mode, std::move(game), startGame);
    }
    return nullptr;
}

void LobbyDialogs::overrideForTesting(Makers makers) {
    overrides() = std::move(makers);
}

void LobbyDialogs::resetForTesting() {
    overrides() = Makers();
}

}  // namespace fortara
