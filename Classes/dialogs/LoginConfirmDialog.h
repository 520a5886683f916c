// Asks the player to log in to the social network before online play. It has one button and
// leaves what logging in means to its opener: the opener hands it a button action, which the
// first press runs with this dialog (the dialog does not hide itself; the action decides). The
// press disables the button, so the action runs at most once per dialog. Cancellable: a tap
// outside the panel or the back key hides it.
//
// Read from "interfaces/LoginConfirmDialog.ccbi" (root class "LoginConfirmDialog"). Engine
// thread only.
#pragma once

#include <functional>
#include <utility>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace fortara {

class LoginConfirmDialog : public DialogBase,
                           public engine::NodeLoaderListener,
                           public engine::MemberVariableAssigner,
                           public engine::SelectorResolver {
public:
    using Loader = qv::GenericLoader<LoginConfirmDialog, qv::UiWidgetLoader>;
    using ButtonCallback = std::function<void(qv::stagekit::Dialog*)>;

    static constexpr const char* kClassName = "LoginConfirmDialog";
    static constexpr const char* kLayoutFile = "interfaces/LoginConfirmDialog.ccbi";

    // building

    // The dialog read from the layout file; none when its root is not this dialog.
    static LoginConfirmDialog* openNode();
    static LoginConfirmDialog* create();

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // the button's action, empty at creation
    virtual const ButtonCallback& getButtonCallback() const { return buttonCallback_; }
    virtual void setButtonCallback(ButtonCallback callback) { buttonCallback_ = std::move(callback); }

    // The log-in button: disables it, plays the click, then runs the action once.
    void onLoginPressed(engine::Ref* sender);

    // engine and layout hooks

    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests
    engine::Node* getBackground() const { return backgroundSprite_; }

    std::string getDescription() const override { return kClassName; }

protected:
    LoginConfirmDialog() = default;

private:
    ButtonCallback buttonCallback_;
    bool pressed_ = false;

    // bound from the layout file, of any kind; owned through the node tree
    engine::Node* backgroundSprite_ = nullptr;
};

}  // namespace fortara
