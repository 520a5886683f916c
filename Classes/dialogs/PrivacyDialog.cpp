#include "dialogs/PrivacyDialog.h"

#include <fortara/BuildSettings.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/platform/UrlOpener.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/stagekit/QVDataHandler.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"

namespace fortara {

namespace {

constexpr LayoutSelector<PrivacyDialog> kSelectors[] = {
    {"PrivacyDialog::onVisitClicked", &PrivacyDialog::onVisitClicked},
    {"PrivacyDialog::onAcceptClicked", &PrivacyDialog::onAcceptClicked},
};

}  // namespace

// ---- building

PrivacyDialog* PrivacyDialog::create() {
    auto* dialog = new PrivacyDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

PrivacyDialog::Loader* PrivacyDialog::createLoader() {
    return Loader::create([] { return PrivacyDialog::create(); });
}

PrivacyDialog* PrivacyDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    library->registerNodeLoader(kClassName, createLoader());
    return readLayoutRoot<PrivacyDialog>(library, kLayoutFile);
}

bool PrivacyDialog::init() {
    // A base that failed leaves no transition runner for the dialog manager: no dialog then.
    if (!DialogBase::init()) {
        return false;
    }
    setCancellable(false);
    return true;
}

// ---- handlers

void PrivacyDialog::onVisitClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    TrackHelper::getInstance().trackEventClick(kTrackName, kVisitLabel);
    // The action belongs to the dialog and captures nothing: it cannot outlive what it uses.
    runAction(engine::Sequence::create(engine::DelayTime::create(kVisitDelaySeconds), engine::CallFunc::create([] {
        engine::UrlOpener::open(settings::FORTARA_PRIVACY_POLICY_PAGE);
    })));
}

void PrivacyDialog::onAcceptClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // While the dialog pops in or out the hide would be refused; consent is recorded only
    // together with the hide, so the menu never sees it accepted under a dialog still up.
    if (!isActive()) {
        return;
    }
    TrackHelper::getInstance().trackEventClick(kTrackName, kAcceptLabel);
    qv::set<saved::PrivacyAccepted>(true);
    hide();
}

// ---- hooks

void PrivacyDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void PrivacyDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) { FORTARA_BREADCRUMB(); }

bool PrivacyDialog::onAssignCCBMemberVariable(engine::Ref*, const char*, engine::Node*) { return false; }

engine::SEL_MenuHandler PrivacyDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler PrivacyDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
