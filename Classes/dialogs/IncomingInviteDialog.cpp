/*
 * Shows an invitation to an online game and turns the player's one answer into server requests.
 * Both buttons pass through takeAnswer, hide the dialog and then send. Accepting puts up the
 * loading cover, starts a PendingJoin and sends the accept without waiting; the join's answer, a
 * lost connection or a missing connection then ends the PendingJoin exactly once, and
 * onGuestJoinInvitedRoom takes the cover down. From there on the work uses a copy of the
 * invitation's records, because the dialog may be gone by then.
 */
#include "dialogs/IncomingInviteDialog.h"

#include <functional>
#include <new>
#include <utility>

#include "Utils.h"
#include "constants/GameMode.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/OnlineEntry.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

using Invitation = IncomingInviteDialog::Invitation;
using qv::stagekit::Dialog;

constexpr LayoutSelector<IncomingInviteDialog> kSelectors[] = {
    {"IncomingInviteDialog::onAcceptClicked", &IncomingInviteDialog::onAcceptClicked},
    {"IncomingInviteDialog::onRefuseClicked", &IncomingInviteDialog::onRefuseClicked},
};

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// The lobby may be missing, so callers must test the result; the error line carries the caller's
// name to tell which request was dropped.
SmartfoxLayer* lobby(const char* caller) {
    SmartfoxLayer* layer = SmartfoxLayer::getInstance();
    if (layer == nullptr) {
        logger().error("%s: no lobby; nothing sent", caller);
    }
    return layer;
}

void showOnTop(Dialog* dialog, const char* caller, const char* what) {
    if (dialog == nullptr) {
        logger().warn("%s: no %s to show", caller, what);
        return;
    }
    dialog->show(Dialog::TopLevel);
}

// One join of an invited room in flight, ended once: by the join's answer, or as not joined by
// a connection lost before it (which sends no answer, and the cover would stay for good). The
// connector's one lost-connection function is borrowed for the while and handed back, and
// whatever it was still runs on a loss.
class PendingJoin : public std::enable_shared_from_this<PendingJoin> {
public:
    explicit PendingJoin(Invitation invitation) : invitation_(std::move(invitation)) {}

    void start(SmartfoxLayer& layer) {
        // The loss watch goes in before the request, so that an answer arriving during
        // requestJoinRoom already finds it installed and can hand it back. shared_from_this needs
        // the object to be held by a shared pointer, as joinAndAccept does with make_shared.
        ServerConnector* connector = ServerConnector::GetInstance();
        if (connector != nullptr) {
            connector->addConnectionLostCallback(LostWatch{shared_from_this(), connector->connectionLostCallback});
        }
        // The answer handler holds the join, which would otherwise die when joinAndAccept returns
        // and drops its own pointer.
        const std::shared_ptr<PendingJoin> self = shared_from_this();
        layer.requestJoinRoom(invitation_.game->roomId, [self](bool joined) { self->end(joined); });
    }

    // Ends the join at once when nothing can answer it.
    void endUnlessConnected() {
        const ServerConnector* connector = ServerConnector::GetInstance();
        if (connector == nullptr || !connector->connected || !connector->getSmartFox()) {
            logger().warn("IncomingInviteDialog: not connected; the invited room cannot be joined");
            end(false);
        }
    }

    void end(bool joined) {
        // The first caller wins, be it the answer, the loss or the connection check. This keeps
        // one pop of the loading cover for the one push in joinAndAccept. The flag is set before
        // anything else runs, so a nested call returns here. Callers hold a shared pointer through
        // the call, since handBack may drop the connector's.
        if (ended_) {
            return;
        }
        ended_ = true;
        handBack();
        IncomingInviteDialog::onGuestJoinInvitedRoom(invitation_, joined);
    }

private:
    // A named type rather than a lambda, so that handBack can recognise it inside the connector's
    // std::function through target. It carries the function it displaced.
    struct LostWatch {
        std::shared_ptr<PendingJoin> join;
        std::function<void()> before;
        void operator()() const {
            // Copies: ending the join replaces the connector's function, which is this one.
            const std::shared_ptr<PendingJoin> pending = join;
            const std::function<void()> earlier = before;
            // A loss after the join has ended changes nothing here, as end returns at once; the
            // earlier function still runs.
            pending->end(false);
            if (earlier) {
                earlier();
            }
        }
    };

    // Puts the connector's earlier function back, when ours is still the one installed.
    void handBack() {
        ServerConnector* connector = ServerConnector::GetInstance();
        if (connector == nullptr) {
            return;
        }
        // target gives null when some other kind of function is installed, and the comparison with
        // this tells one join's watch from another's. Say join A wrapped function F and join B
        // then wrapped A: if A ends first it leaves B's watch alone; when B ends, A's watch comes
        // back, and on a loss it does nothing itself and calls F.
        const LostWatch* watch = connector->connectionLostCallback.target<LostWatch>();
        if (watch != nullptr && watch->join.get() == this) {
            // Copied first, because installing it destroys the LostWatch that watch points into.
            const std::function<void()> earlier = watch->before;
            connector->addConnectionLostCallback(earlier);
        }
    }

    Invitation invitation_;
    bool ended_ = false;
};

}  // namespace

// ---- building

IncomingInviteDialog* IncomingInviteDialog::create(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                                   std::shared_ptr<UserInfo> receiver) {
    auto* dialog = new (std::nothrow) IncomingInviteDialog();
    if (!dialog) {
        return nullptr;
    }
    // Until autorelease the dialog has no other owner, so a failed set-up deletes it directly.
    if (!dialog->initWithParams(std::move(game), std::move(sender), std::move(receiver))) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool IncomingInviteDialog::initWithParams(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                          std::shared_ptr<UserInfo> receiver) {
    // Checked once here because the handlers and onNodeLoaded read the game and the sender without
    // testing them.
    if (!game || !sender || !receiver) {
        logger().error("%s: an invitation without its three records", __PRETTY_FUNCTION__);
        return false;
    }
    if (!DialogBase::init()) {
        return false;
    }
    // Comes after the base set-up, which leaves a dialog cancellable.
    setCancellable(false);
    invitation_ = {std::move(game), std::move(sender), std::move(receiver)};
    return true;
}

IncomingInviteDialog* IncomingInviteDialog::openNode(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                                     std::shared_ptr<UserInfo> receiver) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The layout reader makes the root without arguments, so the loader's factory carries the
    // three records and passes them to create. They are captured by value and so stay alive for as
    // long as the factory does.
    library->registerNodeLoader(kClassName, Loader::create([game, sender, receiver] {
                                    return IncomingInviteDialog::create(game, sender, receiver);
                                }));
    return readLayoutRoot<IncomingInviteDialog>(library, kLayoutFile);
}

// ---- handlers

bool IncomingInviteDialog::takeAnswer() {
    // One flag serves both buttons: after Accept, a quick tap on Refuse finds it cleared and sends
    // nothing, and the same holds the other way round.
    if (!answerOpen_) {
        return false;
    }
    answerOpen_ = false;
    return true;
}

void IncomingInviteDialog::onAcceptClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    if (!takeAnswer()) {
        return;
    }
    // hide may lead to the dialog's release, yet invitation_ is still read below; this reference
    // keeps it until the handler returns.
    const engine::RefPtr<IncomingInviteDialog> keep(this);
    playClick();
    hide();
    switch (invitation_.game->mode) {
        case GameMode::PvP:
            handleAcceptInvitePvPGame();
            break;
        case GameMode::Companion:
            handleAcceptInviteCompanionGame();
            break;
        default:
            logger().info("%s: mode %d is no online game; nothing sent", __PRETTY_FUNCTION__,
                          static_cast<int>(invitation_.game->mode));
            break;
    }
}

void IncomingInviteDialog::onRefuseClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    if (!takeAnswer()) {
        return;
    }
    // Held for the same reason as in onAcceptClicked: the refusal reads the records after hide.
    const engine::RefPtr<IncomingInviteDialog> keep(this);
    playClick();
    hide();
    if (SmartfoxLayer* layer = lobby(__PRETTY_FUNCTION__)) {
        layer->requestRefuseInvite(invitation_.game, invitation_.sender, invitation_.receiver);
    }
}

void IncomingInviteDialog::handleAcceptInviteCompanionGame() { joinAndAccept(); }

void IncomingInviteDialog::handleAcceptInvitePvPGame() {
    // Checked before anything is sent. A player who cannot pay never joins the room: the inviter
    // gets a refusal first, and then the coin question opens. Without a lobby the refusal is
    // dropped, but the question is still asked.
    if (IAPManager::getInstance().canAfford(kPvPTicket)) {
        joinAndAccept();
        return;
    }
    SmartfoxLayer* layer = lobby(__PRETTY_FUNCTION__);
    if (layer != nullptr) {
        layer->requestRefuseInvite(invitation_.game, invitation_.sender, invitation_.receiver);
    }
    OnlineEntry::askForCoins(kTrackScreen);
}

void IncomingInviteDialog::joinAndAccept() {
    SmartfoxLayer* layer = lobby(__PRETTY_FUNCTION__);
    if (layer == nullptr) {
        return;
    }
    // The cover goes up before the join starts, because the join may end, and pop it, before this
    // method returns.
    Utils::pushLoadingLayer();
    const auto join = std::make_shared<PendingJoin>(invitation_);
    join->start(*layer);
    // At once: the server takes the join first, as it came first on the connection.
    layer->requestAcceptInvite(invitation_.game, invitation_.sender, invitation_.receiver);
    // Last, after both requests: with no connection no answer would come, so the join ends as
    // failed here and the cover goes. If the join has ended by now, end does nothing.
    join->endUnlessConnected();
}

void IncomingInviteDialog::onGuestJoinInvitedRoom(const Invitation& invitation, bool joined) {
    // Matches the push in joinAndAccept, and comes first so that the cover is gone on both
    // outcomes.
    Utils::popLoadingLayer();
    std::function<void()> then;
    if (joined) {
        // Captured by value: the lobby is given this function to run with the closing of its
        // dialogs, and the reference passed in belongs to a PendingJoin that may not last until
        // then.
        then = [invitation] {
            DataManager& store = DataManager::getInstance();
            // The inviter is the host, so this player is not the master, and the sender's record
            // becomes the friend's. The store is filled before the start dialog opens.
            store.master = false;
            store.getGameInfo()->clone(invitation.game);
            store.getFriendInfo()->clone(invitation.sender);
            if (!isOnlineMode(invitation.game->mode)) {
                return;
            }
            if (SmartfoxLayer* layer = SmartfoxLayer::getInstance()) {
                layer->showStageStartDialog(true, invitation.sender, invitation.receiver, invitation.game, false);
            }
        };
    } else {
        // No refusal follows: the server already turned the accept of a user outside the room
        // into one, so the inviter is told.
        then = [] {
            showOnTop(DialogFactory::createInfoDialog(kJoinFailedText), "IncomingInviteDialog", "information dialog");
        };
    }
    SmartfoxLayer* layer = SmartfoxLayer::getInstance();
    // Without a lobby there are no dialogs to close, so the follow-up runs directly; a failed join
    // is thus still reported.
    if (layer == nullptr) {
        then();
        return;
    }
    layer->closeAllDialog(then);
}

// ---- engine and layout hooks

void IncomingInviteDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void IncomingInviteDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    if (contentText_ == nullptr) {
        return;
    }
    // Fills the layout's text with the inviter's name; the sender is known to be set, since
    // initWithParams refuses an invitation without one.
    contentText_->setFormat({invitation_.sender->name});
    contentText_->setFontName(kContentFont);
}

bool IncomingInviteDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || name == nullptr) {
        return false;
    }
    return bindLayoutMember(name, "contentText_", node, contentText_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler IncomingInviteDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                             const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler IncomingInviteDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
