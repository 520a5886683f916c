// The main menu's status row drawn at phone frame sizes after the entry: every part inside the
// visible area and drawing something, and the resized shop buttons still taking a finger.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fortara/scenes/MenuStatusFixture.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::MenuLayer;

// Opens the menu at several frame sizes, sets balances and rank through the status fixture, and
// measures where the row's parts land on the screen. The first test checks what each part draws
// and then taps the shop buttons; the second changes the balances on an open menu and checks that
// each value keeps clear of its neighbours. Both run the entry to its end before measuring,
// because the widgets are still moving until then. The frame size comes from the test's parameter
// and also names the saved pictures.
class MenuStatusScreenTest : public MenuStatusTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    // The base fixture asks for this size when it sets up the screen, so each parameter gives a
    // whole run at its own size.
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(MenuStatusScreenTest, StatusRowStandsInsideTheFrameAndTheShopButtonsAnswerAFinger) {
    // A rank part-way to the next and balances of four and three characters.
    setStars(30);
    setRank(2);
    setBalance(kCoins, 1500);
    setBalance(kDollars, 999);
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    drawFrame();
    // The size in the name keeps the runs for different frames from overwriting each other's
    // picture.
    saveShot("menu-status-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));

    const std::vector<std::pair<const char*, engine::Node*>> parts = {
        {"rank badge", menu->getRankSprite()},       {"rank name", menu->getRankText()},
        {"progress text", menu->getProgressText()},  {"progress bar", menu->getProgressBar()},
        {"coins", menu->getCoinValue()},             {"coin shop button", menu->getCoinShopButton()},
        {"dollars", menu->getDollarValue()},         {"dollar shop button", menu->getDollarShopButton()},
        {"picture", menu->getAvatar()},
    };
    for (const auto& [name, part] : parts) {
        SCOPED_TRACE(name);
        // Stops before a null part is measured. Below, the box covers what the part really draws,
        // so a part that exists but shows nothing fails on its zero width.
        ASSERT_NE(part, nullptr);
        const engine::Rect ink = inkBox(part);
        EXPECT_GT(ink.size.width, 0.f) << "draws nothing";
        EXPECT_TRUE(insideVisibleArea(ink)) << "at " << ink.getMinX() << ", " << ink.getMinY() << " size "
                                            << ink.size.width << " x " << ink.size.height;
    }
    // The bar draws 28 of its 70 points.
    EXPECT_NEAR(inkBox(menu->getProgressBar()).size.width, 28.f, 1.5f);
    // The two buttons, as wide as their texts, side by side.
    const engine::Rect coin = worldRect(menu->getCoinShopButton());
    // The buttons grow with their texts, so a long coin balance could push the first into the
    // second. They may touch but not overlap.
    const engine::Rect dollar = worldRect(menu->getDollarShopButton());
    EXPECT_LE(coin.getMaxX(), dollar.getMinX());

    // The handler's name is also what ran() looks for in the breadcrumbs, so it must match the
    // menu's method exactly. A tap has to add one click and one breadcrumb.
    for (const auto& [handler, button] : {std::pair{"onCoinShopClicked", menu->getCoinShopButton()},
                                          std::pair{"onDollarShopClicked", menu->getDollarShopButton()}}) {
        SCOPED_TRACE(handler);
        const std::size_t crumbs = ran(handler);
        const std::size_t before = clicks();
        tapNode(button);
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(ran(handler), crumbs + 1);
        run(0.5f);
        // Whatever the first button opened must be closed, or it would take the tap meant for the
        // second.
        if (qv::stagekit::Dialog* dialog = topDialog()) {
            dialog->hide();
            run(0.5f);
        }
    }
}

// Balances of one to five characters: each value lies on its button between the currency sign
// and the frame's "+" circle (12 points in from the button's right end, 7 across), over neither.
TEST_P(MenuStatusScreenTest, EveryBalanceLiesBetweenItsSignAndThePlus) {
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    for (const std::int32_t amount : {0, 7, 42, 999, 1500, 2000000}) {
        setBalance(kCoins, amount);
        setBalance(kDollars, amount);
        // The open menu picks up the new balances within this frame; measuring before it would
        // read the old text.
        frames(1);
        for (const auto& [name, value, button] :
             {std::tuple{"coins", menu->getCoinValue(), menu->getCoinShopButton()},
              std::tuple{"dollars", menu->getDollarValue(), menu->getDollarShopButton()}}) {
            SCOPED_TRACE(std::string(name) + " " + value->getString());
            const engine::Rect text = worldRect(value);
            const engine::Rect frame = worldRect(button);
            // World units per layout point: a button 60 points wide that covers 120 units gives 2.
            const float scale = frame.size.width / button->getContentSize().width;
            // 12 points in plus the circle's 7 make 19, so 20 leaves one point clear. At a scale
            // of 2 the text must end 40 units before the button's right edge.
            const float plusLeft = frame.getMaxX() - (12.f + 8.f) * scale;
            EXPECT_LE(text.getMaxX(), plusLeft) << "over the +";
            EXPECT_GE(text.getMinX(), frame.getMinX());
            // Any other visible child with a width has to end where the value begins, with half a
            // unit allowed for rounding. Hidden and empty ones cannot be covered and are passed
            // over.
            for (engine::Node* sibling : button->getChildren()) {
                if (sibling != value && sibling->isVisible() && sibling->getContentSize().width > 0.f) {
                    EXPECT_LE(worldRect(sibling).getMaxX(), text.getMinX() + 0.5f) << "over the currency sign";
                }
            }
        }
        drawFrame();
        saveShot("menu-balances-" + std::to_string(amount) + "-" + std::to_string(static_cast<int>(GetParam().width)) +
                 "x" + std::to_string(static_cast<int>(GetParam().height)));
    }
}

// The shapes run from 4:3 (320x240, 1024x768) over 3:2 and 16:9 to the long 20:9 of 2400x1080, and
// from very small to large.
INSTANTIATE_TEST_SUITE_P(PhoneFrames, MenuStatusScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(1024, 768),
                                           engine::Size(1280, 720), engine::Size(2400, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the float sizes are cast to whole numbers to lose the
                             // decimal point.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace fortara_test
