/*
 * A feedback form: the player types into a text box and submits, and the text goes to the platform
 * as a mail. openNode reads the layout, which creates the dialog through its loader, binds the two
 * members and calls onNodeLoaded, where the text box is built over its container. The box reports
 * back to the dialog as its delegate, which switches the placeholder text. Submitting sends the
 * mail, hides the form and shows a thank-you once the hide is done.
 */
#include "dialogs/FeedbackDialog.h"

#include "dialogs/DialogFactory.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/layout/WidgetLoaders.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "managers/PlatformAgent.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

using ScrollViewLoader = qv::GenericLoader<engine::ui::ScrollView, engine::ScrollViewLoader>;

// These strings must match the names in the layout file exactly; a renamed handler needs its
// string changed only if the layout changes too.
constexpr LayoutSelector<FeedbackDialog> kSelectors[] = {
    {"FeedbackDialog::onButtonSubmitClicked", &FeedbackDialog::onButtonSubmitClicked},
    {"FeedbackDialog::onCancelClicked", &FeedbackDialog::onCancelClicked},
};

constexpr int kHideCallbackPriority = 0;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

}  // namespace

// ---- building

FeedbackDialog* FeedbackDialog::create() {
    auto* dialog = new FeedbackDialog();
    // Until autorelease is called nobody else owns the dialog, so a failed init has to delete it
    // here.
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->setCancellable(true);
    dialog->autorelease();
    return dialog;
}

FeedbackDialog::Loader* FeedbackDialog::createLoader() {
    return Loader::create([] { return FeedbackDialog::create(); });
}

FeedbackDialog* FeedbackDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The same loader is registered under two class names, so a layout that uses either one gets
    // this dialog.
    library->registerNodeLoader(kAliasClassName, createLoader());
    library->registerNodeLoader(kClassName, createLoader());
    library->registerNodeLoader("UIScrollView", ScrollViewLoader::loader());
    return readLayoutRoot<FeedbackDialog>(library, kLayoutFile);
}

FeedbackDialog::~FeedbackDialog() {
    // The box holds the dialog as a plain delegate pointer; clearing it keeps a late event from
    // reaching a destroyed dialog.
    if (editBox_) {
        editBox_->setDelegate(nullptr);
    }
}

// ---- the box

void FeedbackDialog::createEditbox() {
    // Both members must be bound before onNodeLoaded gets here. If both are absent, the log names
    // just the container. The form still opens without a box.
    if (!editboxContainer_ || !placeHolderText_) {
        logger().error("%s: the layout has no %s; the form gets no text box", __PRETTY_FUNCTION__,
                       !editboxContainer_ ? "text-box container" : "placeholder text");
        return;
    }
    // A background that draws nothing: the layout draws the field. (An empty sprite's frame has
    // no texture, which the nine-slice refuses; an empty nine-slice is the same picture.)
    engine::Scale9Sprite* background = engine::Scale9Sprite::create();
    const engine::Size size = editboxContainer_->getContentSize();
    engine::ui::EditBox* box = engine::ui::EditBox::create(size, background);
    if (!box) {
        logger().error("%s: the text box could not be made", __PRETTY_FUNCTION__);
        return;
    }
    box->setSwallowTouches(false);
    // Anchored at its top-left corner, which is why the position below is that corner and not the
    // centre.
    box->setAnchorPoint(engine::Vec2(0.f, 1.f));
    box->setInputMode(engine::ui::EditBox::InputMode::ANY);
    box->setInputFlag(engine::ui::EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS);
    box->setReturnType(engine::ui::EditBox::KeyboardReturnType::SEND);
    box->setFont(kFontName, kFontSize);
    box->setFontColor(kFontColor);
    // The container's top-left corner when the container is centred on its place.
    const engine::Vec2 at = editboxContainer_->getPosition();
    // For a container of 400 x 200 at (300, 250) this gives (300 - 200, 250 + 100) = (100, 350),
    // so the box spans x 100 to 500 and y 150 to 350.
    box->setPosition(engine::Vec2(at.x - size.width * 0.5f, at.y + size.height * 0.5f));
    box->setDelegate(this);
    addChild(box);
    editBox_ = box;
}

void FeedbackDialog::editBoxEditingDidBegin(engine::ui::EditBox*) {
    if (placeHolderText_) {
        placeHolderText_->setVisible(false);
    }
}

// The placeholder comes back only when nothing was typed; otherwise it would lie over the player's
// text.
void FeedbackDialog::editBoxReturn(engine::ui::EditBox* box) {
    if (placeHolderText_ && box && box->getText().empty()) {
        placeHolderText_->setVisible(true);
    }
}

// ---- handlers

void FeedbackDialog::onButtonSubmitClicked() {
    if (!canAct()) {
        return;  // a second tap while the hide runs would mail twice
    }
    playClick();
    // Without a box the text is empty and the mail carries the prefix alone.
    const std::string text = editBox_ ? editBox_->getText() : std::string();
    PlatformAgent::sendFeedback(kMailSubject, kMessagePrefix + text);
    // Registered before hide() so that it is in place when the hide ends. Waiting for that end
    // keeps the thank-you from opening over the closing form. The callback captures nothing, so it
    // does not depend on the form.
    addDialogDidHideCallback(
        [](qv::stagekit::Dialog*) {
            if (InfoDialog* thanks = DialogFactory::createInfoDialog(kThanksText)) {
                thanks->show(qv::stagekit::Dialog::TopLevel);
            }
        },
        kHideCallbackPriority);
    hide();
}

void FeedbackDialog::onCancelClicked() { playClick(); }

// ---- layout binding

void FeedbackDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) { createEditbox(); }

// Only members of this dialog are accepted. The || stops at the first name that matches; a result
// of false tells the reader the name was not taken here.
bool FeedbackDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "editboxContainer_", node, editboxContainer_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "placeHolderText_", node, placeHolderText_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler FeedbackDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                       const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// Submit and cancel are menu selectors, resolved above; the form has no control events to resolve.
engine::SEL_CCControlHandler FeedbackDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
