// The main menu drawn at phone frame sizes after its entry: every part inside the visible area
// and drawing something, and a finger on each button giving its click and its effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/AchievementDialog.h"
#include "dialogs/LoginConfirmDialog.h"
#include "dialogs/TankUpgradeDialog.h"
#include "dialogs/UserInfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "fortara/scenes/MenuFixture.h"
#include "dialogs/TankUpgradeDialog.h"
#include "managers/PopupManager.h"
#include "scenes/AboutLayer.h"

namespace fortara_test {
namespace {

using fortara::MenuLayer;

// Runs the one test below once for each frame size, passing the parameter to the base fixture
// through frameSize().
class MenuScreenTest : public MenuTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }

    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Takes the place of the real launcher, so nothing is opened outside the test. The last
        // argument is noted as the address, and an empty list is noted as an empty string so that
        // the call still counts in opened_.size().
        engine::UrlOpener::setLauncherForTesting([this](const std::vector<std::string>& argv) {
            opened_.push_back(argv.empty() ? std::string() : argv.back());
            return true;
        });
    }

    void TearDown() override {
        // The launcher holds a pointer to this fixture, so it has to be removed before the fixture
        // is destroyed.
        engine::UrlOpener::setLauncherForTesting(nullptr);
        MenuTest::TearDown();
    }

    // The buttons of the menu's file, by the selector each was given.
    static void collectButtons(engine::Node* node, std::vector<engine::ui::Button*>& out) {
        for (engine::Node* child : node->getChildren()) {
            // Tests the button's own flag. The walk goes on below a hidden node, so a visible
            // button inside a hidden parent is collected as well.
            if (auto* button = dynamic_cast<engine::ui::Button*>(child); button && button->isVisible()) {
                out.push_back(button);
            }
            collectButtons(child, out);
        }
    }

    std::vector<std::string> opened_;
};

TEST_P(MenuScreenTest, EveryPartStandsInsideTheFrameAndEveryButtonAnswersAFinger) {
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The slide has to be over before the positions are measured, since the parts are still on
    // their way in until then.
    runEntry();
    drawFrame();
    const std::string size = std::to_string(static_cast<int>(GetParam().width)) + "x" +
                             std::to_string(static_cast<int>(GetParam().height));
    saveShot("menu-" + size);

    for (engine::Node* part : std::vector<engine::Node*>{menu->getLogo(), menu->getLeftWidget(),
                                                         menu->getRightWidget(), menu->getMenuWidget()}) {
        ASSERT_NE(part, nullptr);
        const engine::Rect ink = inkBox(part);
        EXPECT_TRUE(insideVisibleArea(ink)) << "a part at " << ink.getMinX() << ", " << ink.getMinY();
    }
    std::vector<engine::ui::Button*> buttons;
    collectButtons(menu, buttons);
    // Equal to the number of rows in the tap table below, so no button goes without a tap. A
    // button added to the menu needs both this number and a row there.
    ASSERT_EQ(buttons.size(), 15u);
    for (engine::ui::Button* button : buttons) {
        EXPECT_TRUE(insideVisibleArea(worldRect(button))) << button->getName();
        EXPECT_FALSE(inkBox(button).size.width <= 0.f) << "draws nothing";
    }

    // Each button by what its tap does here; the stage button last, as it leaves the menu.
    const std::string crumb = "void fortara::MenuLayer::";
    struct Tap {
        const char* handler;
        std::function<bool()> effect;
    };
    // Counts over the whole crash log, which keeps growing, so callers compare a value from before
    // the tap with one from after it. Adding "()" matches the full handler name, as in "void
    // fortara::MenuLayer::onExitClicked()".
    const auto crumbCount = [&](const char* handler) {
        const auto lines = javaSide().sent(kCrashLogTag);
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(crumb + handler + "()") != std::string::npos;
        }));
    };
    // Hides the top dialog, if there is one, and gives it half a second to leave, so that it does
    // not cover the button of the next row.
    auto closeTop = [&] {
        if (qv::stagekit::Dialog* dialog = topDialog()) {
            dialog->hide();
            run(0.5f);
        }
    };
    // The shop shown on that tab with its open event; closed again by its back button.
    const auto shopOn = [&](int tab, const char* screen) {
        auto* shop = top<fortara::ShopDialog>();
        // Judged before the shop is closed, since the shop is not to be used afterwards. The open
        // event must have been noted exactly once in the whole test, so each tab can have one row
        // in the table.
        const bool ok = shop != nullptr && shop->isActive() && shop->getCurrentTab() == tab && opened(screen) == 1;
        if (shop) {
            shop->onButtonBackClicked();
            run(0.5f);
        }
        return ok && topDialog() == nullptr;
    };
    // The rows run in this order on one menu, and the events are not cleared in between. Every
    // effect but the last therefore has to leave the menu on screen with no dialog over it, and
    // each open event is expected once over the whole run.
    const std::vector<Tap> taps = {
        {"onExitClicked", [&] { bool ok = opened("dialog_exit") == 1 && topDialog(); closeTop(); return ok; }},
        {"onLeaderboardClicked", [&] { return count("track_click / scene_menu / Leaderboard button", events_) == 1; }},
        {"onRateClicked", [&] { return opened_.size() == 1 && opened_[0] == fortara::settings::FORTARA_STORE_PAGE; }},
        {"onDailyGiftClicked",
         [&] { return fortara::PopupManager::getInstance().getPopupText(MenuLayer::kGiftToastTag) != nullptr; }},
        {"onMultiplayerClicked",
         [&] {
             // Logged out of the social network: the log-in confirmation first.
             const bool ok = top<fortara::LoginConfirmDialog>() != nullptr;
             closeTop();
             return ok;
         }},
        {"onAboutClicked",
         [&] {
             // The about screen pushed; home brings the menu back with its widgets in place.
             auto* about = dynamic_cast<fortara::AboutLayer*>(
                 director_->getRunningScene()->getChildByTag(fortara::AboutLayer::kRootTag));
             // Read before going home, as the about screen may be gone once its scene has been
             // left.
             const bool pushed = about != nullptr && opened("scene_about") == 1;
             if (about) {
                 run(1.f);
                 about->onHomeClicked();
                 run(1.f);
                 // Coming back starts the menu's entry again, so the slide has to finish before
                 // the next button is tapped at its place.
                 runEntry();
             }
             return pushed && director_->getRunningScene() == menuScene_.get();
         }},
        {"onCoinShopClicked", [&] { return shopOn(fortara::ShopDialog::kTabCoin, "dialog_shop_coin"); }},
        {"onDollarShopClicked", [&] { return shopOn(fortara::ShopDialog::kTabDollar, "dialog_shop_dollar"); }},
        {"onHelpClicked",
         [&] {
             // The help screen pushed over the menu; popping it brings the menu's widgets back.
             const bool ok = opened("scene_help") == 1 && director_->getRunningScene() != menuScene_.get();
             // The result above is taken before this pop, because afterwards the menu is the
             // running scene again and the comparison would fail.
             director_->popScene();
             run(1.f);
             return ok;
         }},
        {"onSettingClicked",
         [&] {
             // The settings screen slid in over the menu; popping it brings the menu's widgets back.
             const bool ok = opened("scene_setting") == 1 && director_->getRunningScene() != menuScene_.get();
             director_->popScene();
             run(1.f);
             return ok;
         }},
        {"onAchievementClicked",
         [&] {
             const bool ok = opened("dialog_achievement") == 1 && top<fortara::AchievementDialog>() != nullptr;
             closeTop();
             return ok;
         }},
        {"onTankUpgradeClicked",
         [&] {
             const bool ok = opened("dialog_tank_upgrade") == 1 && top<fortara::TankUpgradeDialog>();
             closeTop();
             return ok;
         }},
        {"onUserInfoClicked",
         [&] {
             auto* profile = top<fortara::UserInfoDialog>();
             // Also checks that the profile dialog was given this very menu, not merely that it
             // opened.
             const bool ok = opened("dialog_user_info") == 1 && profile && profile->getMenuLayer() == menu;
             closeTop();
             return ok;
         }},
        {"onCrateClicked",
         [&] {
             // The crate screen pushed over the menu; popping it brings the menu's widgets back.
             const bool ok = opened("scene_crate") == 1 && director_->getRunningScene() != menuScene_.get();
             director_->popScene();
             run(1.f);
             return ok;
         }},
        {"onStageClicked", [&] { return opened("scene_map") == 1; }},
    };
    for (const Tap& tap : taps) {
        SCOPED_TRACE(tap.handler);
        const auto button = std::find_if(buttons.begin(), buttons.end(),
                                         [&](engine::ui::Button* b) { return b->getName() == tap.handler; });
        // Stops the test here, since the end iterator must not be dereferenced by the tap below.
        ASSERT_NE(button, buttons.end()) << "no button for it";
        // Both counts are taken anew for each row, because earlier effects add clicks and
        // breadcrumbs of their own, such as those from closing a shop.
        const std::size_t crumbs = crumbCount(tap.handler);
        const std::size_t before = clicks();
        tapNode(*button);
        // Checked before further time is run, so the click and the breadcrumb have to come from
        // the tap itself and not from the screen or dialog it opens.
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(crumbCount(tap.handler), crumbs + 1);
        // Half a second, 30 frames, for a dialog or a pushed scene to come up before the effect is
        // judged.
        run(0.5f);
        EXPECT_TRUE(tap.effect());
    }
}

// Covers three shapes: 480 by 320 is 3:2, 320 by 240 is 4:3, and 2400 by 1080 is a wide 20:9.
INSTANTIATE_TEST_SUITE_P(PhoneFrames, MenuScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(2400, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             // The casts matter: std::to_string on a float would give
                             // "480.000000", and GoogleTest does not accept a dot in a parameter
                             // name. The result is "480x320", which also has to differ between the
                             // sizes.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace fortara_test
