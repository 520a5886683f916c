// The question whether to leave an online match, opened by the battle scene's pause button in
// an online game instead of pausing: the match goes on under it. OK hides it, makes the player
// idle in the lobby, sets the game mode to the campaign, leaves the game-server room and pops
// to the root scene; Cancel and an outside click only hide it. Each button acts once.
//
// Read from the information dialog's layout file ("interfaces/InfoDialog.ccbi"), whose root
// class is bound to this dialog's loader. Engine thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "dialogs/CustomDialog.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class Scale9Sprite;
}

namespace fortara {

class MultilingualButton;
class MultilingualText;

class ConfirmExitMatchDialog : public CustomDialog,
                               public engine::MemberVariableAssigner,
                               public engine::SelectorResolver,
                               public engine::NodeLoaderListener {
public:
    using ButtonCallback = std::function<void(ConfirmExitMatchDialog*)>;
    using Loader = qv::GenericLoader<ConfirmExitMatchDialog, qv::UiWidgetLoader>;

    static constexpr int kSlotCount = 2;
    // The panel's size, in points, and where its parts go (fractions of it).
    static constexpr float kWidth = 310.f;
    static constexpr float kHeight = 150.f;
    static constexpr float kContentX = 0.5f;
    static constexpr float kContentY = 0.55f;
    static constexpr float kCancelX = 0.5f;
    static constexpr float kOkX = 0.05f;

    // The dialog read from the layout file; none when the file gives no such root (or the
    // dialog could not be set up). The factory makes the root node; tests pass their own.
    static ConfirmExitMatchDialog* openNode(const Loader::Factory& factory = &ConfirmExitMatchDialog::create);
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static ConfirmExitMatchDialog* create();

    // The in-game dialog's set-up; its result decides whether the dialog is made.
    virtual bool initWithParams();

    // Text, sizes and the two buttons.
    void setupDialog();
    // Fills the next of the two slots; a third call is refused (assertion and crash-log line).
    void addButton(const std::string& titleKey, ButtonCallback callback);

    // layout binding

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // for tests

    int getButtonCount() const { return buttonCount_; }
    engine::Scale9Sprite* getBackgroundSprite() const { return backgroundSprite_; }
    MultilingualText* getContentText() const { return contentText_; }
    MultilingualButton* getSlotButton(int index) const;

    std::string getDescription() const override { return "fortara::ConfirmExitMatchDialog"; }

protected:
    ConfirmExitMatchDialog() = default;

private:
    void onSlotClicked(int index, const ButtonCallback& callback);
    // The OK button: out of the match and back to the menu.
    void leave();

    int buttonCount_ = 0;
    std::array<bool, kSlotCount> slotUsed_{};

    // bound from the layout file; owned through the node tree
    engine::Scale9Sprite* backgroundSprite_ = nullptr;
    MultilingualText* contentText_ = nullptr;
    MultilingualButton* leftButton = nullptr;
    MultilingualButton* rightButton = nullptr;
};

}  // namespace fortara
