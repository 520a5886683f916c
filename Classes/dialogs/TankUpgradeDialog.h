// The tank-upgrade dialog: the 21 player tanks one at a time (picture, name, class badge), a
// buy button for a tank still to own (coins), and for each of the four stats a bar of pips up
// to its maximum, its level as text and a button that buys the next level (dollars). Arrows
// browse, wrapping at both ends; a button hands over to the tank collection in its upgrade mode,
// which reopens a new dialog on the tank picked. A shortage opens the matching message, whose OK
// opens the shop on its coin or dollar tab. It opens on the saved selected tank (item 36) and
// never writes that item.
//
// Read from "interfaces/TankUpgradeDialog.ccbi" (root class "TankUpgradeDialog"); the factory
// makes it cancellable. Every change goes through TankOwnership to the table as stored at that
// moment, and the dialog's copy follows every write of item 33, its own and other screens'.
// A new dialog is made for every opening. Engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "constants/UpgradeType.h"
#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace qv {
class DataHandler;
}

namespace engine {
class NodeLoaderLibrary;
class Sprite;
namespace ui {
class Button;
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class IAPManager;
class MultilingualText;

class TankUpgradeDialog : public DialogBase,
                          public engine::MemberVariableAssigner,
                          public engine::SelectorResolver,
                          public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<TankUpgradeDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "TankUpgradeDialog";
    static constexpr const char* kLayoutFile = "interfaces/TankUpgradeDialog.ccbi";
    static constexpr const char* kTrackScreen = "dialog_tank_upgrade";
    // The upgrade buttons carry 80 + the stat; the buy button's child 90 shows with the price.
    static constexpr int kFirstUpgradeTag = 80;
    static constexpr int kBuyPriceTag = 90;
    // The tank picture is drawn at battlefield size; the dialog shows it this much larger.
    static constexpr float kTankScale = 1.8f;
    // One pip per level, this far apart; the bars are this tall, and half a point longer than
    // the pips so the last one shows whole.
    static constexpr float kPipStep = 2.5f;
    static constexpr float kBarHeight = 6.f;
    static constexpr float kBarEnd = 0.5f;
    static constexpr const char* kPipFrame = "upgrade-process-children.png";
    // The title of a stat at its maximum.
    static constexpr const char* kMaxedTitle = "---";

    // building

    // The dialog read from the layout file; none when the file gives no such root.
    static TankUpgradeDialog* openNode();
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static TankUpgradeDialog* create();
    // A new library with the dialog's loader and the shared ones.
    static engine::NodeLoaderLibrary* createLoaderLibrary();
    ~TankUpgradeDialog() override;

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool fadeBlurBackground() const override { return false; }
    bool fadeBackground() const override { return true; }

    // The dialog base's set-up; true.
    virtual bool initWithParams();

    // showing

    // Shows the current tank from the dialog's copy of the table.
    void loadInfoTank();
    // The tank at `index` (tank 0 when it is no player tank), then shown.
    void loadInfoTank(int index);
    // One stat row of the current tank: `level` pips, the full bar at the maximum, the level
    // text and the upgrade button. `unused` is not read.
    void loadDetailTank(std::int32_t level, const std::vector<std::int32_t>& maximum,
                        const std::vector<std::int32_t>& unused, engine::Node* levelNode, engine::Sprite* fullBar,
                        engine::ui::Button* button, engine::ui::Text* levelText, std::int32_t stat);

    // handlers; each plays the click first

    void onNextTankClicked(engine::Ref* sender);
    void onPreviousTankClicked(engine::Ref* sender);
    // Buys the shown tank with coins, or opens the coin shortage message.
    void onButtonBuyClicked();
    // Buys one level of the stat named by the sender's tag, or opens the dollar shortage message.
    void onButtonUpgradeClicked(engine::Ref* sender);
    // Hides and opens the tank collection in its upgrade mode.
    void onButtonTankSelected();

    // affordability

    // True when some owned tank, walked in catalogue order, has the stat below its maximum and
    // the dollars cover the price of its next level. Reads the game's wallet and the saved
    // owned-tank table afresh; a value outside the four stats counts as hit points.
    static bool canUpgrade(UpgradeType type);
    // The same test over a given wallet and owned-tank table (as Preferences reads it).
    static bool canUpgrade(UpgradeType type, const IAPManager& wallet, const nlohmann::json& tankOwners);

    // The tank last picked in the collection opened from this dialog, for the life of the
    // process; 0 until one is picked.
    static int getLastPickedTank();
    static void setLastPickedTank(int tank);

    // engine and layout hooks

    void onEnter() override;
    void onExit() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests; the members may be null

    int getCurrentTank() const { return currentTank_; }
    std::int32_t getTankPrice() const { return tankPrice_; }
    std::int32_t getUpgradePrice(UpgradeType stat) const { return upgradePrices_[static_cast<std::size_t>(stat)]; }
    const nlohmann::json& getTankOwners() const { return tankOwners_; }
    engine::Sprite* getSpriteTank() const { return spriteTank_; }
    engine::Sprite* getSpriteTypeTank() const { return spriteTypeTank_; }
    engine::ui::Text* getNameTank() const { return nameTank_; }
    engine::ui::Text* getPriceTank() const { return priceTank_; }
    engine::ui::Button* getButtonBuy() const { return buttonBuy_; }
    MultilingualText* getTextBought() const { return textBought_; }
    engine::ui::Widget* getWidgetContent() const { return widgetContent_; }
    engine::ui::Button* getUpgradeButton(UpgradeType stat) const;
    engine::Sprite* getFullBar(UpgradeType stat) const;
    engine::Node* getLevelNode(UpgradeType stat) const;
    engine::ui::Text* getLevelText(UpgradeType stat) const;

    std::string getDescription() const override { return kClassName; }

protected:
    TankUpgradeDialog() = default;

private:
    // One stat's four members.
    struct StatRow {
        engine::ui::Button* button = nullptr;
        engine::Sprite* fullBar = nullptr;
        engine::Node* levelNode = nullptr;
        engine::ui::Text* levelText = nullptr;
    };

    // The shortage messages; their OK opens the shop on the tab.
    static void showNotEnoughCoin();
    static void showNotEnoughDollar();
    // Every write of item 33, this dialog's or another screen's: the copy follows it.
    void onTankOwnersWritten();
    // Item 35's upgrade-tanks row, one more, as stored now.
    static void countUpgradeAchievement();

    int currentTank_ = 0;
    std::array<std::int32_t, UpgradeTypeCount> upgradePrices_{};
    std::int32_t tankPrice_ = 0;
    nlohmann::json tankOwners_;
    nlohmann::json achievements_;

    // bound from the layout file; owned through the node tree
    engine::Sprite* spriteTypeTank_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::Sprite* spriteTank_ = nullptr;
    engine::ui::Text* nameTank_ = nullptr;
    engine::ui::Text* priceTank_ = nullptr;
    engine::ui::Button* buttonBuy_ = nullptr;
    MultilingualText* textBought_ = nullptr;
    std::array<StatRow, UpgradeTypeCount> rows_{};

    std::unique_ptr<qv::DataHandler> ownersHandler_;
    // The picker is asked for once; a second press during the hide would open two.
    bool choosing_ = false;
};

}  // namespace fortara
