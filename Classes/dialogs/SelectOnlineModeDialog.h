// Lets a host choose between a companion game and a PvP duel before inviting a friend. Either
// button makes the local player the host of that mode in the online data store and hides the
// dialog; the companion goes on to the invite-friend dialog, the duel too when the wallet can
// pay the PvP ticket (nothing is paid here; the PvP room takes it when the match starts), else
// to the not-enough-coins question and from there the coin shop, the store keeping the duel.
// Cancellable: a tap outside or the back key hides it and the player is no longer the host.
// The coin button shows the ticket's price.
//
// Read from "interfaces/SelectOnlineModeDialog.ccbi" (root class "SelectOnlineModeDialog").
// Engine thread only.
#pragma once

#include <memory>

#include "constants/GameMode.h"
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

class SelectOnlineModeDialog : public DialogBase,
                               public engine::MemberVariableAssigner,
                               public engine::SelectorResolver,
                               public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<SelectOnlineModeDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "SelectOnlineModeDialog";
    static constexpr const char* kLayoutFile = "interfaces/SelectOnlineModeDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_select_online_mode";

    // building

    // The dialog read from the layout file; none when its root is not this dialog.
    static SelectOnlineModeDialog* openNode();
    static SelectOnlineModeDialog* create();
    // The base set-up, cancellable, and the wallet listener; true.
    virtual bool initWithParams();

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // the buttons: the first choice alone counts

    void onCompanionClicked(engine::Ref* sender);
    void onPvPClicked(engine::Ref* sender);

    // for a caller; no button is bound to them

    // The ticket check alone: the invite-friend dialog or the not-enough-coins question.
    void onHostPlayClicked();
    // The pre-match room of the stored mode, the local player as the guest.
    void onGuestPlayClicked();

    // The base behaviour, then the player is no longer the host.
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
    SelectOnlineModeDialog();
    ~SelectOnlineModeDialog() override;

private:
    // The choice both buttons share: false when a mode was chosen already.
    bool choose(engine::Ref* sender);
    // The store's game in the mode, the local player its host.
    static void hostMode(GameMode mode);

    std::unique_ptr<store::StoreEventListener> balanceListener_;
    bool chosen_ = false;

    // bound from the layout file; owned through the node tree
    engine::ui::Button* _buttonCoin = nullptr;
};

}  // namespace fortara
