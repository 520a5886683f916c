// The host's invitation as a player makes it, from the invite-friend dialog on: the partner's
// invite button once the partner is listed (the list refreshed until then); an invitation left
// unanswered is cancelled after a while, a message that comes up instead is closed, and the
// partner is invited again, a few times in all (refused invitations count); after that the
// run fails, naming what the last information dialog said.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

class ShownState;

class InviteAttempts {
public:
    // Invitations sent before the run gives up.
    static constexpr int kInvitations = 3;
    // How long the waiting dialog stands before it is cancelled, in frames (30 s of game):
    // many times a loaded partner's answer.
    static constexpr long kPatienceFrames = 30 * 60;

    // partner: the name the list of idle players shows; waitingTag: the tag of the lobby's
    // waiting dialog.
    InviteAttempts(std::string partner, int waitingTag);

    struct Step {
        std::optional<nlohmann::json> tap;  // the node to tap, if any
        std::string failure;                // not empty: the run has failed
    };
    // One look at the screens while the invitation is under way. mayTap: the screen has
    // settled and a tap is due (the first, or one that set nothing off).
    Step next(const ShownState& shown, long frame, bool mayTap);

    int invitations() const { return invitations_; }

private:
    std::string partner_;
    int waitingTag_;
    int invitations_ = 0;
    // The message dialog on top and since when (its texts tell one from the next).
    std::string onTop_;
    long onTopSince_ = 0;
    std::string lastMessage_;  // what the last information dialog on top said
};

}  // namespace host
