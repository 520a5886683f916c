// The lobby's dialogs as the in-house dialogs it tags and shows: each maker goes through the
// dialog factory and answers null when nothing can be made (a layout that fails, or a dialog
// whose class has not landed yet), which the lobby handles. The makers of the dialogs other
// screens own can be replaced by a test, so the lobby's flow is tested around them.
// Engine thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "constants/GameMode.h"
#include "online/GameInfo.h"
#include "online/UserInfo.h"

namespace qv::stagekit {
class Dialog;
}

namespace fortara {

class LobbyDialogs {
public:
    LobbyDialogs() = delete;

    using InviteAction = std::function<void(std::shared_ptr<UserInfo>)>;
    using StartGameCallback = std::function<void()>;
    using CancelAction = std::function<void(qv::stagekit::Dialog*)>;

    // the dialogs of the lobby's own flows (the message dialog)

    // The waiting dialog of an invitation or a random room; its one button runs the action.
    static qv::stagekit::Dialog* waiting(const std::string& name, CancelAction cancel);
    // The information dialog with the plain text.
    static qv::stagekit::Dialog* info(const std::string& text);

    // the dialogs other screens own

    static qv::stagekit::Dialog* inviteFriend(InviteAction action);
    static qv::stagekit::Dialog* incomingInvite(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                                std::shared_ptr<UserInfo> receiver);
    // The pre-match room of the mode (companion or PvP) with the start-game callback handed
    // over when it is set; null for another mode.
    static qv::stagekit::Dialog* preMatchRoom(GameMode mode, std::shared_ptr<GameInfo> game,
                                              const StartGameCallback& startGame);

    // Replaces the makers of the dialogs other screens own; an empty function keeps the
    // factory's. resetForTesting puts the factory's back.
    struct Makers {
        std::function<qv::stagekit::Dialog*(InviteAction)> inviteFriend;
        std::function<qv::stagekit::Dialog*(std::shared_ptr<GameInfo>, std::shared_ptr<UserInfo>,
                                            std::shared_ptr<UserInfo>)>
            incomingInvite;
        std::function<qv::stagekit::Dialog*(GameMode, std::shared_ptr<GameInfo>, const StartGameCallback&)>
            preMatchRoom;
    };
    static void overrideForTesting(Makers makers);
    static void resetForTesting();
};

}  // namespace fortara
