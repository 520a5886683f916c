/*
 * Turns one tap into a hosted online game. openNode registers the loader and reads the layout,
 * during which the member and the button handlers are bound by name; create and initWithParams
 * build the object behind it. Both handlers then run the same steps: choose lets the first tap
 * through, hostMode writes the mode and the host role into the DataManager singleton, hide closes
 * the dialog, and OnlineEntry opens what comes next. The store has to be written before
 * OnlineEntry is called, since the choice is handed on through it and not as an argument.
 */
#include "dialogs/SelectOnlineModeDialog.h"

#include <new>

#include "dialogs/OnlineEntry.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "online/DataManager.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"

namespace fortara {

namespace {

constexpr LayoutSelector<SelectOnlineModeDialog> kSelectors[] = {
    {"SelectOnlineModeDialog::onCompanionClicked", &SelectOnlineModeDialog::onCompanionClicked},
    {"SelectOnlineModeDialog::onPvPClicked", &SelectOnlineModeDialog::onPvPClicked},
};

}  // namespace

// ---- building

SelectOnlineModeDialog::SelectOnlineModeDialog() = default;
// Defined here because the header only forward-declares StoreEventListener, and the unique_ptr
// needs the complete type to delete it.
SelectOnlineModeDialog::~SelectOnlineModeDialog() = default;

SelectOnlineModeDialog* SelectOnlineModeDialog::create() {
    auto* dialog = new (std::nothrow) SelectOnlineModeDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams()) {
        // No autorelease has happened yet, so a failed set-up is deleted directly; after
        // autorelease the object belongs to the engine's reference counting.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool SelectOnlineModeDialog::initWithParams() {
    if (!DialogBase::init()) {
        return false;
    }
    setCancellable(true);
    balanceListener_ = OnlineEntry::makeBalanceListener(this, "Use coin success");
    return true;
}

SelectOnlineModeDialog* SelectOnlineModeDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    library->registerNodeLoader(kClassName, Loader::loader());
    return readLayoutRoot<SelectOnlineModeDialog>(library, kLayoutFile);
}

// ---- the buttons

bool SelectOnlineModeDialog::choose(engine::Ref* sender) {
    // Runs before the chosen_ test, so the button of a refused second tap is disabled too; a
    // sender that is null or no Button just skips it.
    if (auto* button = dynamic_cast<engine::ui::Button*>(sender)) {
        button->setEnabled(false);
    }
    // The other button still takes a tap while the dialog hides: one invitation at most.
    if (chosen_) {
        return false;
    }
    chosen_ = true;
    playClick();
    return true;
}

void SelectOnlineModeDialog::hostMode(GameMode mode) {
    DataManager& store = DataManager::getInstance();
    store.getGameInfo()->mode = mode;
    store.master = true;
}

void SelectOnlineModeDialog::onCompanionClicked(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    if (!choose(sender)) {
        return;
    }
    // hide may drop the last reference to the dialog; this one keeps it alive until the handler
    // returns.
    const engine::RefPtr<SelectOnlineModeDialog> keep(this);
    hostMode(GameMode::Companion);
    hide();
    OnlineEntry::openInvitation();
}

void SelectOnlineModeDialog::onPvPClicked(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    if (!choose(sender)) {
        return;
    }
    const engine::RefPtr<SelectOnlineModeDialog> keep(this);
    hostMode(GameMode::PvP);
    hide();
    // Short of the ticket the store keeps the duel: the shop is a detour, not a way back.
    OnlineEntry::inviteIfTicketAffordable(kTrackScreen);
}

void SelectOnlineModeDialog::onHostPlayClicked() { OnlineEntry::inviteIfTicketAffordable(kTrackScreen); }

void SelectOnlineModeDialog::onGuestPlayClicked() { OnlineEntry::openRoomAsGuest(); }

void SelectOnlineModeDialog::onClickedOutside() {
    // The write after the base call goes to the singleton, not to a member, so it does not depend
    // on the dialog outliving its hide.
    DialogBase::onClickedOutside();
    DataManager::getInstance().master = false;
}

// ---- engine and layout hooks

void SelectOnlineModeDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void SelectOnlineModeDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) { FORTARA_BREADCRUMB(); }

bool SelectOnlineModeDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || name == nullptr) {
        return false;
    }
    return bindLayoutMember(name, "_buttonCoin", node, _buttonCoin, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler SelectOnlineModeDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                               const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler SelectOnlineModeDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
