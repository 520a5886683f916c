// What the invited player sees when a friend asks for an online game: the inviter's name and
// two buttons. Accept joins the inviter's room and tells the server at once (without waiting
// for the join); once the join is answered the lobby's dialogs close and the pre-match room of
// the mode opens, the player as guest. A PvP invitation is accepted only when the wallet can
// pay the ticket (nothing is paid here); otherwise it is refused for the player, who is offered
// the coin shop. Refuse tells the server. The dialog answers once.
//
// Not cancellable: a tap outside and the back key leave it open. The join's answer comes after
// the dialog has been hidden and released, so it works on the invitation's records only. A
// connection lost before that answer ends the join as failed, so the loading cover never stays.
//
// Read from "interfaces/IncomingInviteDialog.ccbi" (root class "IncomingInviteDialog"). Engine
// thread only.
#pragma once

#include <memory>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "online/GameInfo.h"
#include "online/UserInfo.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace fortara {

class MultilingualText;

class IncomingInviteDialog : public DialogBase,
                             public engine::MemberVariableAssigner,
                             public engine::SelectorResolver,
                             public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<IncomingInviteDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "IncomingInviteDialog";
    static constexpr const char* kLayoutFile = "interfaces/IncomingInviteDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_incoming_invite";
    static constexpr const char* kContentFont = "Arial Bold.ttf";
    // The wallet item a PvP game costs each player when its match starts.
    static constexpr const char* kPvPTicket = "play_pvp_id_key";
    // Shown as it stands, not a text key.
    static constexpr const char* kJoinFailedText = "Can not join invited room!";

    // The three records of one invitation, shared by the dialog and its accept path.
    struct Invitation {
        std::shared_ptr<GameInfo> game;
        std::shared_ptr<UserInfo> sender;    // the inviting player, the future host
        std::shared_ptr<UserInfo> receiver;  // the local player
    };

    // building

    // The dialog read from the layout file; none when its root is not this dialog.
    static IncomingInviteDialog* openNode(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                          std::shared_ptr<UserInfo> receiver);
    static IncomingInviteDialog* create(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                        std::shared_ptr<UserInfo> receiver);
    // The base set-up, not cancellable, the records kept.
    virtual bool initWithParams(std::shared_ptr<GameInfo> game, std::shared_ptr<UserInfo> sender,
                                std::shared_ptr<UserInfo> receiver);

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // handlers: each acts once for both together

    void onAcceptClicked(engine::Ref* sender);
    void onRefuseClicked(engine::Ref* sender);

    // the accept paths: the loading cover, the join, and the accept sent at once
    void handleAcceptInviteCompanionGame();
    // The same when the ticket can be paid; else the refusal and the coin-shop question.
    void handleAcceptInvitePvPGame();
    // The join's answer: the cover goes, the lobby's dialogs close, then the guest's room of
    // the mode opens (joined) or the failure shows.
    static void onGuestJoinInvitedRoom(const Invitation& invitation, bool joined);

    // engine and layout hooks

    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    const Invitation& getInvitation() const { return invitation_; }
    MultilingualText* getContentText() const { return contentText_; }
    bool isAnswerOpen() const { return answerOpen_; }

    std::string getDescription() const override { return kClassName; }

protected:
    IncomingInviteDialog() = default;

private:
    // Clears the answer flag; false when the invitation was answered already.
    bool takeAnswer();
    // The loading cover, the join and the accept.
    void joinAndAccept();

    Invitation invitation_;
    bool answerOpen_ = true;

    // bound from the layout file; owned through the node tree
    MultilingualText* contentText_ = nullptr;
};

}  // namespace fortara
