/*
 * Sends the player on from one play button along a path picked by the store's master flag.
 * openNode reads the layout and binds the button by name; onPlayClicked lets one press through,
 * hides the dialog and then calls onHostPlayClicked or onGuestPlayClicked, which both leave the
 * work to OnlineEntry. Closing by a tap outside reads the same flag, since a guest has a
 * game-server room to give up.
 */
#include "dialogs/SelectTankDialog.h"

#include <new>

#include "dialogs/OnlineEntry.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"

namespace fortara {

namespace {

constexpr LayoutSelector<SelectTankDialog> kSelectors[] = {
    {"SelectTankDialog::onPlayClicked", &SelectTankDialog::onPlayClicked},
};

}  // namespace

// ---- building

SelectTankDialog::SelectTankDialog() = default;
SelectTankDialog::~SelectTankDialog() = default;

SelectTankDialog* SelectTankDialog::create() {
    auto* dialog = new (std::nothrow) SelectTankDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool SelectTankDialog::initWithParams() {
    if (!DialogBase::init()) {
        return false;
    }
    setCancellable(true);
    // The listener is given this dialog and is owned by it, so the two end together.
    _balanceListener = OnlineEntry::makeBalanceListener(this, "Coin success button");
    return true;
}

SelectTankDialog* SelectTankDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    library->registerNodeLoader(kClassName, Loader::loader());
    return readLayoutRoot<SelectTankDialog>(library, kLayoutFile);
}

// ---- the ways on

void SelectTankDialog::onPlayClicked() {
    FORTARA_BREADCRUMB();
    // The button still takes a tap while the dialog hides: one way on at most.
    if (played_) {
        return;
    }
    // Set before hide and the way on, so a further press meanwhile finds it set and stops above.
    played_ = true;
    // Held because the branch below still calls member functions after hide, which may release the
    // dialog.
    const engine::RefPtr<SelectTankDialog> keep(this);
    playClick();
    hide();
    if (DataManager::getInstance().master) {
        onHostPlayClicked();
    } else {
        onGuestPlayClicked();
    }
}

void SelectTankDialog::onHostPlayClicked() { OnlineEntry::inviteIfTicketAffordable(kTrackScreen); }

void SelectTankDialog::onGuestPlayClicked() { OnlineEntry::openRoomAsGuest(); }

void SelectTankDialog::onClickedOutside() {
    const engine::RefPtr<SelectTankDialog> keep(this);
    DialogBase::onClickedOutside();
    // A host stops here and keeps its role: unlike SelectOnlineModeDialog, this dialog leaves
    // master untouched.
    if (DataManager::getInstance().master) {
        return;
    }
    // Without a lobby there is no room to leave, so a null instance is skipped.
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestLeaveRoom();
    }
}

// ---- engine and layout hooks

void SelectTankDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void SelectTankDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) { FORTARA_BREADCRUMB(); }

bool SelectTankDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || name == nullptr) {
        return false;
    }
    return bindLayoutMember(name, "_buttonCoin", node, _buttonCoin, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler SelectTankDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                         const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler SelectTankDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
