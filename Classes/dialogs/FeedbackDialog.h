// The feedback form the rate dialog opens for fewer than five stars: a text box over the layout's
// container, a placeholder shown while the box is empty and not being edited, Submit (mails the
// text to the maker through the platform's composer, then hides and thanks) and Cancel (a click
// sound, nothing else). Neither a tap outside nor the back key closes it: only Submit does.
//
// Read from "interfaces/FeedbackDialog.ccbi" (root class "FeedbackDialog", or
// "CardStyleChooserDialog" as older files name it). A file without the container or the
// placeholder gives a form without a box (one error line); Submit then mails an empty text.
// Pops out over a dark backdrop. Engine thread only.
#pragma once

#include <string>

#include "dialogs/DialogBase.h"
#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/ui/EditBox.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace fortara {

class MultilingualText;

class FeedbackDialog : public DialogBase,
                       public engine::NodeLoaderListener,
                       public engine::MemberVariableAssigner,
                       public engine::SelectorResolver,
                       public engine::ui::EditBoxDelegate {
public:
    using Loader = qv::GenericLoader<FeedbackDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "FeedbackDialog";
    // The root class name of the card-style chooser's layout, which this dialog also reads.
    static constexpr const char* kAliasClassName = "CardStyleChooserDialog";
    static constexpr const char* kLayoutFile = "interfaces/FeedbackDialog.ccbi";

    // the mail
    static constexpr const char* kMailSubject = "Zorvane";
    // The box's text follows on a line of its own, under the platform's greeting.
    static constexpr const char* kMessagePrefix = "\n";
    static constexpr const char* kThanksText = "THANKS!";

    // the box
    static constexpr const char* kFontName = "Arial Bold.ttf";
    static constexpr float kFontSize = 14.f;
    // A light grey that reads on the form's dark field.
    static constexpr engine::Color4B kFontColor{200, 200, 200, 255};

    // building

    // A dialog read from the layout file; none when the file gives no FeedbackDialog root.
    static FeedbackDialog* openNode();
    // A bare dialog (DialogBase set-up, cancellable), as the layout loader makes it.
    static FeedbackDialog* create();
    static Loader* createLoader();

    ~FeedbackDialog() override;

    // presentation
    bool usePopOutTransition() const override { return true; }
    bool fadeBackground() const override { return true; }

    // Does nothing: the form closes only by Submit (the back key lands here too).
    void onClickedOutside() override {}
    // Nothing calls it.
    virtual void onBackButtonPressed() {}

    // Makes the text box over the container, once the layout has loaded.
    void createEditbox();

    // handlers

    void onButtonSubmitClicked();
    void onCancelClicked();

    // edit-box delegate

    void editBoxEditingDidBegin(engine::ui::EditBox* editBox) override;
    void editBoxReturn(engine::ui::EditBox* editBox) override;

    // layout binding

    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    engine::ui::EditBox* getEditBox() const { return editBox_.get(); }
    engine::Node* getEditboxContainer() const { return editboxContainer_; }
    MultilingualText* getPlaceholder() const { return placeHolderText_; }

    std::string getDescription() const override { return kClassName; }

protected:
    FeedbackDialog() = default;

private:
    // Whether a click may act: the dialog is shown and no hide has begun.
    bool canAct() const { return isActive() && !isLocked(); }

    // bound from the layout file; owned through the node tree
    engine::Node* editboxContainer_ = nullptr;
    MultilingualText* placeHolderText_ = nullptr;
    // Held, so the box is never told of a delegate that has gone.
    engine::RefPtr<engine::ui::EditBox> editBox_;
};

}  // namespace fortara
