// The main menu's way into the tank-upgrade dialog: its button pressed by a finger on the menu
// as the device draws it, with the build's sheets and layouts.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/TankUpgradeDialog.h"
#include "engine/ui/Button.h"
#include "iap/IAPManager.h"
#include "fortara/scenes/MenuFixture.h"

namespace fortara_test {
namespace {

using fortara::TankUpgradeDialog;
using fortara::UpgradeType;

// Searches depth first: a child is compared, then its whole subtree, before the next sibling. The
// starting node itself is not compared, the first match wins when a name occurs twice, and null
// means no descendant has the name. The node passed in must not be null.
engine::Node* findNamed(engine::Node* node, const std::string& name) {
    for (engine::Node* child : node->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
        if (engine::Node* found = findNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

constexpr const char* kDollarItem = "dollar_currency_item_id_key";

// Counts log entries, not occurrences: an entry that holds the words twice adds one. The match is
// case-sensitive.
std::size_t assertionLines(const android::ScopedLogCapture& log) {
    std::size_t count = 0;
    for (const auto& entry : log.entries()) {
        count += entry.text.find("assertion failed") != std::string::npos ? 1 : 0;
    }
    return count;
}

// Opens the dialog by a tap and then asks for each member it binds from its layout, so a renamed
// or missing node fails here by its getter.
TEST_F(MenuTest, TheUpgradeButtonShowsTheDialogOnTopWithEveryMemberAndReportsTheOpening) {
    fortara::MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    engine::Node* button = findNamed(menu, "onTankUpgradeClicked");
    ASSERT_NE(button, nullptr);

    // Capturing starts after the menu has opened, so the zero expected below speaks of the
    // dialog's loading and not of the menu's.
    android::ScopedLogCapture log(false);
    // Opening the menu may already have added clicks, so the tap is measured as one more than
    // this.
    const std::size_t before = clicks();
    tapNode(button);
    run(0.5f);
    EXPECT_EQ(assertionLines(log), 0u);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(opened("dialog_tank_upgrade"), 1u);
    auto* dialog = top<TankUpgradeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getCancellable());
    EXPECT_NE(dialog->getWidgetContent(), nullptr);
    EXPECT_NE(dialog->getSpriteTank(), nullptr);
    EXPECT_NE(dialog->getSpriteTypeTank(), nullptr);
    EXPECT_NE(dialog->getNameTank(), nullptr);
    EXPECT_NE(dialog->getPriceTank(), nullptr);
    EXPECT_NE(dialog->getButtonBuy(), nullptr);
    EXPECT_NE(dialog->getTextBought(), nullptr);
    for (const UpgradeType stat :
         {UpgradeType::HitPoint, UpgradeType::Power, UpgradeType::ShootRate, UpgradeType::Speed}) {
        SCOPED_TRACE(static_cast<int>(stat));
        ASSERT_NE(dialog->getUpgradeButton(stat), nullptr);
        // The tag is 80 plus the stat's enum value, so the stat with value 2 must carry 82.
        // Reordering the enum without the layout's tags breaks this.
        EXPECT_EQ(dialog->getUpgradeButton(stat)->getTag(), 80 + static_cast<int>(stat));
        EXPECT_NE(dialog->getFullBar(stat), nullptr);
        EXPECT_NE(dialog->getLevelNode(stat), nullptr);
        EXPECT_NE(dialog->getLevelText(stat), nullptr);
    }
    // The back key closes it and leaves the menu as it was.
    pressBack();
    run(0.5f);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_FALSE(menu->areWidgetsOut());
}

// Finds the badge's threshold from both sides, then spends exactly that sum in the dialog and
// expects the badge to go without being asked.
TEST_F(MenuTest, TheUpgradeBadgeFollowsTheCheapestUpgradeAndALevelBoughtInTheDialog) {
    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    wallet.initialize();
    // Takes the whole balance before giving the new one, so the result is the exact amount
    // whatever was there before.
    const auto setDollars = [&](std::int32_t dollars) {
        wallet.takeItemBalance(kDollarItem, wallet.getItemBalance(kDollarItem));
        wallet.giveItemBalance(kDollarItem, dollars);
    };
    setDollars(0);
    fortara::MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    ASSERT_NE(menu->getUpgradeNotification(), nullptr);
    // A fresh install: the cheapest next level is 800 dollars.
    for (const auto& [dollars, shown] : {std::pair{799, false}, std::pair{800, true}}) {
        SCOPED_TRACE(dollars);
        setDollars(dollars);
        menu->updateNotification();
        EXPECT_EQ(menu->getUpgradeNotification()->isVisible(), shown);
    }
    // Spent on hit points in the dialog, the 800 are gone, and the level's count in the
    // achievements redraws the badges.
    tapNode(findNamed(menu, "onTankUpgradeClicked"));
    run(0.5f);
    auto* dialog = top<TankUpgradeDialog>();
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->getUpgradeButton(UpgradeType::HitPoint));
    frames(1);
    // The purchase takes 800 from 800. The line after it expects the badge hidden with no call to
    // updateNotification here, unlike in the loop, so the purchase itself has to redraw it.
    EXPECT_EQ(wallet.getItemBalance(kDollarItem), 0);
    EXPECT_FALSE(menu->getUpgradeNotification()->isVisible());
    // The wallet is a singleton that outlives this test, so the balance is left at zero.
    setDollars(0);
}

}  // namespace
}  // namespace fortara_test
