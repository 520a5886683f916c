// The three-button prompt that asks the player to rate the game: rate (opens the store page),
// remind later, or decline. Each button records the answer through AppRateManager and closes
// the prompt; neither a tap outside nor the back key dismisses it.
//
// Read from "interfaces/AppRateDialog.ccbi" (root class "AppRateDialog"); its description text
// is the layout's own and nothing here writes to it. Pops out over a dark backdrop. Engine
// thread only.
#pragma once

#include <cstdint>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine::ui {
class Text;
}

namespace fortara {

enum class AppRate : std::int32_t;

class AppRateDialog : public DialogBase,
                      public engine::NodeLoaderListener,
                      public engine::MemberVariableAssigner,
                      public engine::SelectorResolver {
public:
    using Loader = qv::GenericLoader<AppRateDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "AppRateDialog";
    static constexpr const char* kLayoutFile = "interfaces/AppRateDialog.ccbi";

    // building

    // A prompt read from the layout file; none when the file gives no AppRateDialog root.
    static AppRateDialog* openNode();
    // A bare prompt (set-up only), as the layout loader makes it.
    static AppRateDialog* create();
    static Loader* createLoader();

    bool init() override;

    // presentation
    bool usePopOutTransition() const override { return true; }
    bool fadeBackground() const override { return true; }

    // handlers: the click sound, the answer, then the prompt hides

    void onRateButtonPressed();
    void onRemindButtonPressed();
    void onDeclineButtonPressed();

    // engine hooks

    void onEnter() override;
    void onExit() override;
    void resume() override;

    // layout binding

    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // The bound description, or null when the file gave none or another kind of node.
    engine::ui::Text* getDescriptionText() const { return _descriptionText; }

    std::string getDescription() const override { return kClassName; }

protected:
    AppRateDialog() = default;

private:
    void answer(AppRate rate);

    // bound from the layout file; owned through the node tree
    engine::ui::Text* _descriptionText = nullptr;
};

}  // namespace fortara
