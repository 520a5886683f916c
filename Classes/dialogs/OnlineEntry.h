// What the online entry dialogs share: the host's way on past the PvP ticket check, the guest's
// way into the pre-match room, the not-enough-coins question that leads to the coin shop, and
// the wallet listener that the mode choice and the entry tank dialog keep. Engine thread only.
#pragma once

#include <memory>

namespace qv::stagekit {
class Dialog;
}

namespace store {
class StoreEventListener;
}

namespace fortara {

class OnlineEntry {
public:
    OnlineEntry() = delete;

    // The wallet item a PvP game costs each player when its match starts.
    static constexpr const char* kPvPTicket = "play_pvp_id_key";
    // The revive item, whose change the entry dialogs answer.
    static constexpr const char* kReviveItem = "revive_id_key";

    // The invite-friend dialog through the lobby.
    static void openInvitation();
    // The invite-friend dialog when the wallet can pay the PvP ticket (nothing is paid here),
    // else the not-enough-coins question; `screenName` is the screen the shop is opened from.
    static void inviteIfTicketAffordable(const char* screenName);
    // The pre-match room of the store's mode through the lobby, the store's partner as the
    // host and the local player as the guest (the lobby clears the master flag).
    static void openRoomAsGuest();
    // The not-enough-coins question at top level, cancellable; its OK hides it and opens the
    // shop on its coin tab, reported as opened from `screenName`.
    static void askForCoins(const char* screenName);

    // A listener for the dialog's life: coin changes do nothing; a change of the revive item
    // clears the revive-offer flag, reports the click `clickLabel` from "dialog_revive" and
    // hides the dialog. The dialog owns the listener, so the listener never outlives it.
    static std::unique_ptr<store::StoreEventListener> makeBalanceListener(qv::stagekit::Dialog* dialog,
                                                                         const char* clickLabel);
};

}  // namespace fortara
