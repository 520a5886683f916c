#include "dialogs/AppRateDialog.h"

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Text.h"
#include "managers/AppRateManager.h"
#include "managers/Breadcrumb.h"
#include "qv/stagekit/UiButtonLoader.h"
#include "qv/stagekit/UiLayoutLoader.h"
#include "qv/stagekit/UiTextLoader.h"
#include "qv/stagekit/UiWidgetCallback.h"
#include "scenes/LayoutMember.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

using Handler = void (AppRateDialog::*)();

struct SelectorEntry {
    const char* qualifiedName;  // compared after its last "::"
    Handler handler;
};

constexpr SelectorEntry kSelectors[] = {
    {"AppRateDialog::onRateButtonPressed", &AppRateDialog::onRateButtonPressed},
    {"AppRateDialog::onRemindButtonPressed", &AppRateDialog::onRemindButtonPressed},
    {"AppRateDialog::onDeclineButtonPressed", &AppRateDialog::onDeclineButtonPressed},
};

void playClick() {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Steel);
    }
}

}  // namespace

// ---- building

AppRateDialog* AppRateDialog::create() {
    auto* dialog = new AppRateDialog();
    if (!dialog->init()) {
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
    engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    library->registerNodeLoader("UILayout", qv::UiLayoutLoader::loader());
    library->registerNodeLoader("UIButton", qv::UiButtonLoader::loader());
    library->registerNodeLoader("UIText", qv::UiTextLoader::loader());
    library->registerNodeLoader(kClassName, createLoader());
    library->registerNodeLoader(MultilingualText::kClassName, MultilingualText::createLoader());
    library->registerNodeLoader(MultilingualButton::kClassName, MultilingualButton::createLoader());
    engine::LayoutReader* reader = engine::LayoutReader::create(library);
    engine::RefPtr<engine::LayoutReader> keep(reader);
    return dynamic_cast<AppRateDialog*>(reader->readNodeGraphFromFile(kLayoutFile));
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
    if (target != this || !selectorName) {
        return nullptr;
    }
    for (const SelectorEntry& entry : kSelectors) {
        if (layoutSelectorName(entry.qualifiedName) == selectorName) {
            const Handler handler = entry.handler;
            qv::detail::UiWidgetCallback::getInstance().setActiveClickCallback(
                [this, handler](engine::Ref*) { (this->*handler)(); });
            return static_cast<engine::SEL_MenuHandler>(&qv::detail::DummyRef::dummyFunction);
        }
    }
    return nullptr;
}

engine::SEL_CCControlHandler AppRateDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
