#include "InviteAttempts.h"

#include <utility>

#include "ShownState.h"

namespace host {

namespace {

constexpr const char* kListDialog = "InviteFriendDialog";
constexpr const char* kMessageDialog = "InfoDialog";
constexpr const char* kRefresh = "buttonRefreshBottom";

}  // namespace

InviteAttempts::InviteAttempts(std::string partner, int waitingTag)
    : partner_(std::move(partner)), waitingTag_(waitingTag) {}

InviteAttempts::Step InviteAttempts::next(const ShownState& shown, long frame, bool mayTap) {
    const std::string top = shown.topDialog();
    const bool waiting = top == kMessageDialog && shown.topDialogTag() == waitingTag_;
    const std::string seen = top + ": " + shown.topDialogTexts();
    if (seen != onTop_) {
        // An invitation went out when the waiting dialog follows the list (not when it comes
        // back from under a message).
        if (waiting && onTop_.rfind(std::string(kListDialog) + ":", 0) == 0) ++invitations_;
        onTop_ = seen;
        onTopSince_ = frame;
    }
    if (top == kMessageDialog) lastMessage_ = shown.topDialogTexts();
    const std::string givenUp = "the partner " + partner_ + " accepted none of " + std::to_string(invitations_) +
                                " invitations (the last dialog said " + lastMessage_ + ")";
    if (top == kListDialog) {
        if (!mayTap) return {};
        // Refused ones too: a partner who refuses at once is not invited for ever.
        if (invitations_ >= kInvitations) return {std::nullopt, givenUp};
        if (auto invite = shown.inviteButtonOf(partner_)) return {std::move(invite), ""};
        // Not listed (not logged in when the list was asked for): the list as it is now.
        return {shown.topNode(kRefresh), ""};
    }
    if (top != kMessageDialog || (waiting && frame - onTopSince_ < kPatienceFrames) || !mayTap) return {};
    if (waiting && invitations_ >= kInvitations) return {std::nullopt, givenUp};
    // A player closes the message, or gives up waiting, and invites again from the list.
    return {shown.topDialogLastButton(), ""};
}

}  // namespace host
