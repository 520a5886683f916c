/*
 * Builds the log-in question from its layout file and passes the button's press on to the opener's
 * action. openNode registers the loader and reads the layout; the hooks below answer the member
 * and selector names met there, the button's through kSelectors. The opener's action must be set
 * before the press that should run it.
 */
#include "dialogs/LoginConfirmDialog.h"

#include <new>

#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "managers/Breadcrumb.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"

namespace fortara {

namespace {

constexpr LayoutSelector<LoginConfirmDialog> kSelectors[] = {
    {"LoginConfirmDialog::onLoginPressed", &LoginConfirmDialog::onLoginPressed},
};

}  // namespace

LoginConfirmDialog* LoginConfirmDialog::create() {
    auto* dialog = new (std::nothrow) LoginConfirmDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->init()) {
        // Not yet in the autorelease pool, so a failed init has to delete it here.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

LoginConfirmDialog* LoginConfirmDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    // Must precede the read, which finds the root's loader by this class name.
    library->registerNodeLoader(kClassName, Loader::loader());
    return readLayoutRoot<LoginConfirmDialog>(library, kLayoutFile);
}

void LoginConfirmDialog::onLoginPressed(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    if (auto* button = dynamic_cast<engine::ui::Button*>(sender)) {
        button->setEnabled(false);
    }
    playClick();
    // Once per dialog, even when the press came from elsewhere than the disabled button.
    if (pressed_ || !buttonCallback_) {
        return;
    }
    // Set before the action runs, so a press arriving from inside the action is ignored. A press
    // that found no action leaves it false, and a later one can still run.
    pressed_ = true;
    // The action may hide the dialog or replace the callback; the held reference and the copied
    // function keep both alive until the call returns.
    const engine::RefPtr<LoginConfirmDialog> keep(this);
    const ButtonCallback action = buttonCallback_;
    action(this);
}

void LoginConfirmDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) { FORTARA_BREADCRUMB(); }

bool LoginConfirmDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || name == nullptr) {
        return false;
    }
    return bindLayoutMember(name, "backgroundSprite_", node, backgroundSprite_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler LoginConfirmDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                           const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler LoginConfirmDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
