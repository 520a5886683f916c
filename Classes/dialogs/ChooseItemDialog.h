// The battle's booster picker: one button per bought booster still listed (those kept for the
// battle), spread across its holder. A tap applies that booster to the player's tank as a
// bought one, removes its record and closes the picker; a tap outside or the back key closes
// it and changes nothing. While it is up the dialog manager pauses the battle under it.
//
// Read from "ChooseItemDialog.ccbi" (root class "ChooseItemDialog"); without its holder
// ("nodeItemLeft") the picker shows no button (one assertion line). Pops out over a dark
// backdrop. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "constants/BonusType.h"
#include "dialogs/BoosterButtonRow.h"
#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
namespace ui {
class Button;
}  // namespace ui
}  // namespace engine

namespace fortara {

class Game;

class ChooseItemDialog : public DialogBase,
                         public engine::MemberVariableAssigner,
                         public engine::SelectorResolver,
                         public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ChooseItemDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ChooseItemDialog";
    static constexpr const char* kLayoutFile = "ChooseItemDialog.ccbi";
    static constexpr float kButtonScale = BoosterButtonRow::kButtonScale;

    // The picker read from the layout file for the battle screen; none when the file gives no
    // ChooseItemDialog root.
    static ChooseItemDialog* openNode(Game* game);
    static ChooseItemDialog* create(Game* game);
    static engine::NodeLoaderLibrary* createLoaderLibrary(Game* game);

    // The dialog base's set-up and the game kept (not owned).
    virtual bool initWithParams(Game* game);

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // One button per listed record, in list order.
    void setupDialog();
    // A button with the booster's picture; none for an index outside the booster table.
    engine::ui::Button* createBonusButton(std::int32_t index);

    // engine and layout hooks

    void onDialogWillShow() override;
    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests

    Game* getGame() const { return game_; }
    engine::Node* getNodeItemLeft() const { return _nodeItemLeft; }

    std::string getDescription() const override { return kClassName; }

protected:
    ChooseItemDialog() = default;

private:
    // The record's booster to the level's first player, its record removed, the picker hidden.
    void onBoosterChosen(BonusType type, const std::string& itemId, engine::ui::Button* button);

    Game* game_ = nullptr;
    // bound from the layout file; owned through the node tree
    engine::Node* _nodeItemLeft = nullptr;
};

}  // namespace fortara
