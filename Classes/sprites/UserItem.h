// One row of the invite-friend dialog's player list: the player's avatar, name and availability
// and an invite button. The avatar starts as a placeholder tank and takes the player's social
// picture when one arrives; the picture's address is always made from the id, so an id that is
// not a social user id (a guest's, or any text a peer sent) asks for no picture.
//
// Read from "interfaces/UserItem.ccbi" (root class "UserItem"); a member the file lacks or gives
// as another kind stays null (one assertion line) and every use of it is skipped. An
// availability the game does not know shows as offline, with one warning. Engine thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "constants/UserState.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/ui/Widget.h"
#include "online/UserInfo.h"

namespace engine {
class Sprite;
class Texture2D;
namespace ui {
class Text;
}
}  // namespace engine

namespace fortara {

class MultilingualText;

class UserItem : public engine::ui::Widget,
                 public engine::NodeLoaderListener,
                 public engine::MemberVariableAssigner,
                 public engine::SelectorResolver {
public:
    using ActionCallback = std::function<void(UserItem*)>;

    static constexpr const char* kClassName = "UserItem";
    static constexpr const char* kLayoutFile = "interfaces/UserItem.ccbi";
    // The avatar until the player's picture arrives, and for good when none does.
    static constexpr const char* kPlaceholderAvatar = "tank-d-armor-01.png";
    static constexpr const char* kNameFont = "Arial Bold.ttf";

    // The row read from its layout file; none when the file cannot be read or its root is not
    // a row. The avatar address is not used: the picture's address is made from the id.
    static UserItem* createNode(const std::string& name, const std::string& id, const std::string& avatarUrl,
                                UserState state);
    // A row without layout members; none when it cannot be made.
    static UserItem* create(const std::string& name, const std::string& id, const std::string& avatarUrl,
                            UserState state);

    ~UserItem() override;

    // Keeps a new record of the name and id (replacing any earlier one) and the state.
    virtual bool initWithParams(const std::string& name, const std::string& id, const std::string& avatarUrl,
                                UserState state);

    // Sets (replaces) what the invite button calls.
    void addActionCallback(const ActionCallback& callback) { actionCallback_ = callback; }
    std::string getId() const;
    // The row's record, owned by the row and valid while it lives.
    UserInfo* getUserInfo() const { return userInfo_.get(); }
    UserState getState() const { return state_; }

    // The name, the placeholder avatar and the availability; then asks for the picture.
    void refreshItem();
    // The invite button.
    virtual void onInviteButtonPressed();

    // engine and layout hooks

    // A late picture no longer reaches the row once it starts leaving the scene.
    void onExitTransitionDidStart() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests and the dialog

    engine::Sprite* getUserAvatar() const { return userAvatar_; }
    engine::ui::Text* getUserName() const { return userName_; }
    MultilingualText* getUserStateText() const { return userState_; }
    // The address the row asked for, empty when it asked for none.
    const std::string& getPictureUrl() const { return pictureUrl_; }

    std::string getDescription() const override { return kClassName; }

protected:
    UserItem();

private:
    // Silences the downloader's entry for the row's picture, when the row is still the one it
    // reports to.
    void stopWaitingForPicture();

    std::unique_ptr<UserInfo> userInfo_;
    UserState state_ = UserState::Offline;
    ActionCallback actionCallback_;
    std::string pictureUrl_;
    // What a pending picture holds of the row: cleared when the row goes, so a late picture
    // finds nothing.
    std::shared_ptr<UserItem*> self_;

    // bound from the layout file; owned through the node tree
    engine::Sprite* userAvatar_ = nullptr;
    engine::ui::Text* userName_ = nullptr;
    MultilingualText* userState_ = nullptr;
};

}  // namespace fortara
