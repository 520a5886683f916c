// The booster picker of an online match, opened by the battle scene's booster button over the
// running match (which goes on under it): one button per bought booster. A tap applies that
// booster to the local player's tank as a bought one and tells the partner, so its copy of the
// tank gets it too; the booster leaves the saved list and the picker closes. With no live local
// tank the tap spends nothing and only closes the picker. Outside the online modes the first
// player's tank gets the booster and nothing is sent.
//
// Read from "ChooseItemCompanionDialog.ccbi" (root class "ChooseItemCompanionDialog"); without
// its row ("nodeItemLeft") the picker shows no button (one assertion line) and a tap outside
// still closes it. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "constants/BonusType.h"
#include "dialogs/BoosterButtonRow.h"
#include "dialogs/CustomDialog.h"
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

class ChooseItemCompanionDialog : public CustomDialog,
                                  public engine::MemberVariableAssigner,
                                  public engine::SelectorResolver,
                                  public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ChooseItemCompanionDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "ChooseItemCompanionDialog";
    static constexpr const char* kLayoutFile = "ChooseItemCompanionDialog.ccbi";
    static constexpr float kButtonScale = BoosterButtonRow::kButtonScale;

    // The picker read from the layout file for the battle screen; none when the file gives no
    // ChooseItemCompanionDialog root. The battle scene shows it at `CustomDialog::TopLevel`.
    static ChooseItemCompanionDialog* openNode(Game* game);
    static ChooseItemCompanionDialog* create(Game* game);
    static engine::NodeLoaderLibrary* createLoaderLibrary(Game* game);

    // The in-game dialog's set-up and the battle screen kept (not owned).
    virtual bool initWithParams(Game* game);

    // One button per listed record, in list order.
    void setupDialog();
    // A button with the booster's picture; none for an index outside the booster table.
    engine::ui::Button* createBonusButton(std::int32_t pictureIndex);
    // The booster to the local tank (online, and told to the partner) or to the first player's
    // tank (offline); false when there is no such live tank and nothing was applied.
    bool applyBonus(BonusType type);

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
    ChooseItemCompanionDialog() = default;

private:
    void onBoosterTapped(BonusType type, const std::string& itemId, engine::ui::Button* button);

    Game* game_ = nullptr;
    // One booster per opening: a second finger while the picker shrinks away spends nothing.
    bool tapped_ = false;
    // bound from the layout file; owned through the node tree
    engine::Node* _nodeItemLeft = nullptr;
};

}  // namespace fortara
