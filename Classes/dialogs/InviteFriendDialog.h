// Where the host of an online match picks the partner: the game server's list of players as
// rows (avatar, name, availability, invite), a search by name, refresh, and a game request
// through the social network. A row's invite button hands a copy of that player's record to
// the invite callback; the lobby, which opens this dialog, decides what follows, and the dialog
// stays open.
//
// Two modes: the whole list (from creation), and search (from the first press of the search
// button to the end of the dialog). Every answer replaces the whole list. An answer that comes
// after the dialog left the scene reaches nothing: the dialog takes its callback out of the
// lobby's idle-users slot when it goes.
//
// Read from "interfaces/InviteFriendDialog.ccbi" (root class "InviteFriendDialog", or
// "CardStyleChooserDialog" as older files name it). A member the file lacks or gives as another
// kind stays null (one assertion line) and every use of it is skipped. Engine thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dialogs/DialogBase.h"
#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/ui/EditBox.h"
#include "online/UserInfo.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "sfs2x/core/BaseEvent.h"

namespace engine {
class Node;
class Sprite;
namespace ui {
class Button;
class ScrollView;
}  // namespace ui
}  // namespace engine

namespace fortara {

class FacebookUser;
class MultilingualButton;
class UserItem;

class InviteFriendDialog : public DialogBase,
                           public engine::NodeLoaderListener,
                           public engine::MemberVariableAssigner,
                           public engine::SelectorResolver,
                           public engine::ui::EditBoxDelegate {
public:
    using Loader = qv::GenericLoader<InviteFriendDialog, qv::UiWidgetLoader>;
    // Given a copy of the picked player's record, which the callee may keep.
    using InviteCallback = std::function<void(std::shared_ptr<UserInfo>)>;

    static constexpr const char* kClassName = "InviteFriendDialog";
    // The root class name of the card-style chooser's layout, which this dialog also reads.
    static constexpr const char* kAliasClassName = "CardStyleChooserDialog";
    static constexpr const char* kLayoutFile = "interfaces/InviteFriendDialog.ccbi";
    static constexpr const char* kLoadingAnimation = "loading_animation";

    // the search field
    static constexpr const char* kFieldFrame = "editbox.png";
    static constexpr const char* kFieldFont = "Press Start.ttf";
    static constexpr float kFieldFontSize = 14.f;
    // A light grey that reads on the field's dark panel.
    static constexpr engine::Color4B kFieldFontColor{200, 200, 200, 255};

    // the list
    // Rows stand 1.1 row heights apart.
    static constexpr float kRowGap = 0.1f;
    static constexpr float kScrollBarCornerX = 5.f;
    static constexpr float kScrollBarCornerY = 10.f;
    // Search mode moves the list down by this much, to make room for the field.
    static constexpr float kSearchModeShift = 40.f;
    // At most this many players of an answer are listed, the server's first ones: each row is
    // a layout read on the engine thread, and nobody scrolls through more.
    static constexpr std::size_t kMaxListedPlayers = 100;

    // building

    // A dialog read from the layout file, already asking for the player list; none when the
    // file gives no InviteFriendDialog root.
    static InviteFriendDialog* openNode();
    // A bare dialog (DialogBase set-up, list mode, no invite callback), as the loader makes it.
    static InviteFriendDialog* create();
    static Loader* createLoader();

    ~InviteFriendDialog() override;

    // Sets (replaces) what a row's invite button calls.
    void addInviteCallback(const InviteCallback& callback) { inviteCallback_ = callback; }

    // Asks the lobby for the players: all, or those the server finds for `name` when byName.
    // The answer fills the list.
    void updateIdlePlayer(bool byName, const std::string& name);
    // Lays the rows out, the last of the list at the top.
    void setupFriendList(const std::vector<UserItem*>& rows);
    // One row per social-network user (offline, with the user's picture), then laid out.
    void setupFriendList(const std::vector<FacebookUser>& users);
    // Empties the list, then places the rows from the last to the first, top down.
    void updateItemList(const std::vector<UserItem*>& rows);
    // The answer to the lobby's player-list request.
    void onIdlePlayersAnswer(const boost::shared_ptr<Sfs2X::Core::BaseEvent>& event);

    // Nothing calls them; they do nothing.
    virtual void updateView() {}
    virtual void onBackButtonPressed() {}

    // handlers

    void onRefreshClicked();
    void onSearchClicked();
    void onInviteFacebookClicked();

    // Hides the dialog when it is cancellable, then always goes back to the campaign mode and
    // the root scene (the back key lands here too).
    void onClickedOutside() override;

    // presentation
    bool usePopOutTransition() const override { return true; }
    bool fadeBackground() const override { return true; }

    // edit-box delegate: the return key searches, without the loading animation
    void editBoxReturn(engine::ui::EditBox* editBox) override;

    // engine and layout hooks

    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    bool isSearchMode() const { return searchMode_; }
    engine::ui::EditBox* getEditBox() const { return editBox_.get(); }
    engine::ui::ScrollView* getItemContainer() const { return itemContainerWidget_; }
    engine::Node* getEditboxPlaceholder() const { return editboxEnterId_; }
    MultilingualButton* getButtonRefreshTop() const { return buttonRefreshTop_; }
    engine::ui::Button* getButtonSearch() const { return buttonSearch_; }
    engine::ui::Button* getButtonRefreshBottom() const { return buttonRefreshBottom_; }
    MultilingualButton* getButtonInviteFacebookFriend() const { return buttonInviteFacebookFriend_; }
    engine::Sprite* getLoadingNode() const { return _loadingNode; }
    // The rows in the list, top down.
    std::vector<UserItem*> getRows() const;

    std::string getDescription() const override { return kClassName; }

protected:
    InviteFriendDialog();

private:
    // What the dialog leaves in the lobby's idle-users slot; known by its type and dialog, so
    // the dialog takes out its own callback only.
    struct IdlePlayersAnswer {
        InviteFriendDialog* dialog;
        void operator()(boost::shared_ptr<Sfs2X::Core::BaseEvent> event) const;
    };

    void createSearchField();
    void onRowInvite(UserItem* row);
    void releaseIdlePlayersSlot();
    void setLoadingVisible(bool visible);
    // The refresh button of the mode shown.
    void showRefreshOfMode();

    bool searchMode_ = false;
    InviteCallback inviteCallback_;
    // Held, so the box is never told of a delegate that has gone.
    engine::RefPtr<engine::ui::EditBox> editBox_;
    // What a pending social answer holds of the dialog: cleared when the dialog goes.
    std::shared_ptr<InviteFriendDialog*> self_;

    // bound from the layout file; owned through the node tree
    engine::ui::ScrollView* itemContainerWidget_ = nullptr;
    engine::Node* editboxEnterId_ = nullptr;
    MultilingualButton* buttonRefreshTop_ = nullptr;
    engine::ui::Button* buttonSearch_ = nullptr;
    engine::ui::Button* buttonRefreshBottom_ = nullptr;
    MultilingualButton* buttonInviteFacebookFriend_ = nullptr;
    engine::Sprite* _loadingNode = nullptr;
};

}  // namespace fortara
