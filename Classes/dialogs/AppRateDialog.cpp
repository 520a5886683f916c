/*
 * Builds the rating prompt from its layout and funnels its three buttons into one answer. openNode
 * registers a loader whose factory calls create, so reading the layout makes the dialog, which
 * then binds its member and its button selectors by name through the hooks at the end. Once the
 * prompt is up, each handler passes its own AppRate value to answer, which stores it and hides the
 * prompt.
 */
#include "dialogs/AppRateDialog.h"

#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Text.h"
#include "managers/AppRateManager.h"
#include "managers/Breadcrumb.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// Each name must equal the selector string stored in the layout file, so renaming a handler does
// not by itself change its string here.
constexpr LayoutSelector<AppRateDialog> kSelectors[] = {
    {"AppRateDialog::onRateButtonPressed", &AppRateDialog::onRateButtonPressed},
    {"AppRateDialog::onRemindButtonPressed", &AppRateDialog::onRemindButtonPressed},
    {"AppRateDialog::onDeclineButtonPressed", &AppRateDialog::onDeclineButtonPressed},
};

}  // namespace

// ---- building

AppRateDialog* AppRateDialog::create() {
    auto* dialog = new AppRateDialog();
    if (!dialog->init()) {
        // The dialog has not reached the autorelease pool yet, so a failed set-up is deleted
        // directly; after autorelease a delete would free it twice.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

AppRateDialog::Loader* AppRateDialog::createLoader() {
    return Loader::create([] { return AppRateDialog::create(); });
}

AppRateDialog* AppRateDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayout);
    // Registered before the read, since the reader finds the maker of the root by this class name.
    library->registerNodeLoader(kClassName, createLoader());
    return readLayoutRoot<AppRateDialog>(library, kLayoutFile);
}

bool AppRateDialog::init() {
    // A base that failed leaves no transition runner for the dialog manager: no prompt then.
    if (!DialogBase::init()) {
        return false;
    }
    setCancellable(false);
    return true;
}

// ---- handlers

void AppRateDialog::onRateButtonPressed() {
    FORTARA_BREADCRUMB();
    answer(AppRate::Rated);
}

void AppRateDialog::onRemindButtonPressed() {
    FORTARA_BREADCRUMB();
    answer(AppRate::RemindLater);
}

void AppRateDialog::onDeclineButtonPressed() {
    FORTARA_BREADCRUMB();
    answer(AppRate::Declined);
}

void AppRateDialog::answer(AppRate rate) {
    // Played before the active check, so a tap that is then ignored still clicks.
    playClick();
    // While the prompt pops in or out the hide would be refused; the answer is recorded only
    // together with the hide, so a second tap cannot open the store page twice.
    if (!isActive()) {
        return;
    }
    AppRateManager::getInstance().setRate(rate);
    hide();
}

// ---- hooks

void AppRateDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void AppRateDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
}

void AppRateDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void AppRateDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) { FORTARA_BREADCRUMB(); }

bool AppRateDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this) {
        return false;
    }
    return bindLayoutMember(name, "_descriptionText", node, _descriptionText, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler AppRateDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// The three buttons are resolved as menu items through kSelectors, so no control selector is
// offered.
engine::SEL_CCControlHandler AppRateDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
