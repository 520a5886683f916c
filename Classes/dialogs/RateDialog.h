// The star rating the main menu asks for. Five stars mark the game as rated, open the store page
// a moment later and thank the player once the dialog has gone; fewer stars mark it as rated and
// open the feedback form once the dialog has gone. A tap outside or the back key only hides it.
// Which buttons stand for five stars is the layout file's choice: it binds them to the handlers.
//
// Read from "interfaces/RateDialog.ccbi" (root class "RateDialog"). Pops out over a dark
// backdrop. Engine thread only.
#pragma once

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
}

namespace fortara {

class RateDialog : public DialogBase,
                   public engine::NodeLoaderListener,
                   public engine::MemberVariableAssigner,
                   public engine::SelectorResolver {
public:
    using Loader = qv::GenericLoader<RateDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "RateDialog";
    static constexpr const char* kLayoutFile = "interfaces/RateDialog.ccbi";
    // The store page opens this long after five stars, while the dialog hides (0.2 s).
    static constexpr float kStorePageDelaySeconds = 0.1f;
    // The thanks shown after either happy path, as it stands (untranslated).
    static constexpr const char* kThanksText = "THANKS!";

    // building

    // A dialog read from the layout file; none when the file gives no RateDialog root.
    static RateDialog* openNode();
    // A bare dialog (DialogBase set-up only, cancellable), as the layout loader makes it.
    static RateDialog* create();
    static Loader* createLoader();

    // presentation
    bool usePopOutTransition() const override { return true; }
    bool fadeBackground() const override { return true; }

    // handlers; each acts only while the dialog is up and not already going

    void onButtonFiveStarClicked();
    void onButtonBelowFiveStarClicked();
    // Nothing calls it; the back key goes through the base's outside-tap path.
    virtual void onBackButtonPressed() {}

    // layout binding

    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    std::string getDescription() const override { return kClassName; }

protected:
    RateDialog() = default;

private:
    // Whether a star click may act: the dialog is shown and no hide has begun.
    bool canAct() const { return isActive() && !isLocked(); }
};

}  // namespace fortara
