// The online entry's small dialog with one play button. The host (the online data store's
// master) goes on to pick a partner once the wallet can pay the PvP ticket (nothing is paid
// here), else to the not-enough-coins question and the coin shop; a guest goes straight to the
// pre-match room of the current game. Cancellable: a tap outside or the back key hides it, and
// a guest then leaves the game-server room. The coin button shows the ticket's price.
//
// Read from "interfaces/SelectTankDialog.ccbi" (root class "SelectTankDialog"). Engine thread
// only.
#pragma once

#include <memory>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine::ui {
class Button;
}

namespace store {
class StoreEventListener;
}

namespace fortara {

class SelectTankDialog : public DialogBase,
                         public engine::MemberVariableAssigner,
                         public engine::SelectorResolver,
                         public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<SelectTankDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "SelectTankDialog";
    static constexpr const char* kLayoutFile = "interfaces/SelectTankDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_select_tank";

    // building

    // The dialog read from the layout file; none when its root is not this dialog.
    static SelectTankDialog* openNode();
    static SelectTankDialog* create();
    // The base set-up, cancellable, and a new wallet listener; true.
    virtual bool initWithParams();

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // The play button: the click, the dialog hidden, then the host's or the guest's way on;
    // the first press alone counts.
    void onPlayClicked();
    // The ticket check: the invite-friend dialog or the not-enough-coins question.
    void onHostPlayClicked();
    // The pre-match room of the current game, the local player as the guest.
    void onGuestPlayClicked();
    // The base behaviour, then a guest leaves the game-server room.
    void onClickedOutside() override;

    // engine and layout hooks

    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests
    engine::ui::Button* getButtonCoin() const { return _buttonCoin; }

    std::string getDescription() const override { return kClassName; }

protected:
    SelectTankDialog();
    ~SelectTankDialog() override;

private:
    std::unique_ptr<store::StoreEventListener> _balanceListener;
    bool played_ = false;

    // bound from the layout file; owned through the node tree
    engine::ui::Button* _buttonCoin = nullptr;
};

}  // namespace fortara
