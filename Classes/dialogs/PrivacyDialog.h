// The privacy-consent dialog the main menu opens until the player has accepted the policy: one
// button opens the policy page and leaves the dialog up, the other records the consent (saved
// item 30) and closes it. Neither a tap outside nor the back key dismisses it.
//
// Read from "interfaces/PrivacyDialog.ccbi" (root class "PrivacyDialog"). Pops out over a dark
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

class PrivacyDialog : public DialogBase,
                      public engine::NodeLoaderListener,
                      public engine::MemberVariableAssigner,
                      public engine::SelectorResolver {
public:
    using Loader = qv::GenericLoader<PrivacyDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "PrivacyDialog";
    static constexpr const char* kLayoutFile = "interfaces/PrivacyDialog.ccbi";
    // The policy page opens this long after the press, so the click is seen before the browser
    // takes the screen.
    static constexpr float kVisitDelaySeconds = 0.1f;
    // The analytics names of the dialog and its buttons.
    static constexpr const char* kTrackName = "dialog_privacy";
    static constexpr const char* kVisitLabel = "Visit button";
    static constexpr const char* kAcceptLabel = "Accept button";

    // building

    // A dialog read from the layout file; none when the file gives no PrivacyDialog root.
    static PrivacyDialog* openNode();
    // A bare dialog (set-up only), as the layout loader makes it.
    static PrivacyDialog* create();
    static Loader* createLoader();

    bool init() override;

    // presentation
    bool usePopOutTransition() const override { return true; }
    bool fadeBackground() const override { return true; }

    // handlers

    // Click sound and event, then the policy page a moment later; the dialog stays up.
    void onVisitClicked();
    // Click sound and event, the consent saved, then the dialog hides.
    void onAcceptClicked();

    // engine hooks

    void resume() override;

    // layout binding

    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    std::string getDescription() const override { return kClassName; }

protected:
    PrivacyDialog() = default;
};

}  // namespace fortara
