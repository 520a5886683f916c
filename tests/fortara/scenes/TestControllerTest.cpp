// The developer test list over the build's pictures and fonts: its nine items, opening each
// entry's scene, dragging the list within its bounds and the saved position, the quit button;
// the developer layers' back operation and the placeholder HelloWorld scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "fortara/scenes/DeveloperScenesFixture.h"
#include "scenes/GameLayer.h"
#include "scenes/HelloWorld.h"
#include "scenes/HelpLayer.h"
#include "scenes/HighScoresLayer.h"
#include "scenes/ListLayer.h"
#include "scenes/MenuLayer.h"
#include "scenes/PauseLayer.h"
#include "scenes/ResultLayer.h"
#include "scenes/SettingsLayer.h"
#include "scenes/StageLayer.h"
#include "scenes/TestController.h"

namespace fortara_test {
namespace {

using fortara::TestController;

// The test window is 480 x 320 points, all of it visible.
constexpr float kWidth = 480.f;
constexpr float kHeight = 320.f;

// In list order. The positions, the kEntries check and the index of each case further down all
// rely on it.
const char* const kNames[] = {"GameLayer",   "HelpLayer",     "HighScoresLayer", "MenuLayer", "PauseLayer",
                              "ResultLayer", "SettingsLayer", "StageLayer",      "TestLayer"};

// The one menu item a menu holds.
engine::MenuItem* onlyItem(engine::Node* menu) {
    // A missing menu, an empty one and one with several items all give null, so the caller needs a
    // single check.
    if (!menu || menu->getChildren().size() != 1) {
        return nullptr;
    }
    return dynamic_cast<engine::MenuItem*>(menu->getChildren().front());
}

TEST_F(DeveloperScenesTest, ListShowsNineEntriesInOrderFortyPointsApartWithTheQuitButtonAbove) {
    TestController* list = runTestList();
    ASSERT_NE(list, nullptr);
    engine::Menu* menu = list->getListMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0.f, 0.f));
    // The content is 400 points high in a 320 point window, which leaves the 80 points of
    // scrolling that the drag test relies on.
    EXPECT_EQ(menu->getContentSize(), engine::Size(kWidth, 400.f));
    ASSERT_EQ(menu->getChildren().size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(kNames[i]);
        auto* item = dynamic_cast<engine::MenuItemLabel*>(menu->getChildren()[i]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getLocalZOrder(), 10000 + static_cast<int>(i));
        // Counted down from the top of the window: the first entry sits at 280 and the ninth at
        // 320 - 360, or -40, below the lower edge until the list is dragged.
        EXPECT_EQ(item->getPosition(), engine::Vec2(kWidth / 2.f, kHeight - 40.f * static_cast<float>(i + 1)));
        auto* label = dynamic_cast<engine::Label*>(item->getLabel());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), kNames[i]);
        EXPECT_EQ(label->getTTFConfig().fontFilePath, "Press Start.ttf");
        EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 20.f);
        EXPECT_FALSE(label->isUsingSystemFont()) << "the font is found through the fonts folder";
        EXPECT_STREQ(TestController::kEntries[i].name, kNames[i]);
    }

    // The quit button has a menu of its own, found as the menu child that is not the list. It
    // therefore stays in place while the list scrolls.
    engine::Node* quitMenu = nullptr;
    for (engine::Node* child : list->getChildren()) {
        if (child != menu && dynamic_cast<engine::Menu*>(child)) {
            quitMenu = child;
        }
    }
    ASSERT_NE(quitMenu, nullptr);
    EXPECT_EQ(quitMenu->getLocalZOrder(), 1);
    EXPECT_EQ(quitMenu->getPosition(), engine::Vec2(0.f, 0.f));
    // The cast passes a null from onlyItem on, so the check below catches a missing item as well
    // as one of another kind.
    auto* quit = dynamic_cast<engine::MenuItemImage*>(onlyItem(quitMenu));
    ASSERT_NE(quit, nullptr) << "the quit button's pictures are missing";
    EXPECT_EQ(quit->getPosition(), engine::Vec2(kWidth - 30.f, kHeight - 30.f));
}

TEST_F(DeveloperScenesTest, TappingAnEntryOpensItsSceneThroughTheTransition) {
    // The entries do not all open a layer of their own name: TestLayer gives an empty scene, and
    // the result panel comes up with no game. The enum names what to look for, apart from the
    // entry's label.
    enum class Opens { EmptyScene, Menu, PausePanel, InstantBattle, ResultWithoutBattle, HighScores, Help, Settings,
                       StagePicker };
    const struct {
        std::size_t index;
        Opens opens;
    } cases[] = {
        {0, Opens::InstantBattle}, {1, Opens::Help}, {2, Opens::HighScores}, {3, Opens::Menu},
        {4, Opens::PausePanel}, {5, Opens::ResultWithoutBattle}, {6, Opens::Settings}, {7, Opens::StagePicker},
        {8, Opens::EmptyScene},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kNames[c.index]);
        TestController* list = runTestList();
        ASSERT_NE(list, nullptr);
        // The last entries show once the list is dragged to its end.
        if (c.index >= 6) {
            // Moves the list up by its whole range of 80 points, which lifts the last entry from
            // -40 to 40. The saved position carries over to the next case, but a list already at
            // its end is held at 80, so every case from index 6 on sees the same layout.
            press({20.f, 100.f});
            moveTo({20.f, 180.f});
            release({20.f, 180.f});
        }
        engine::Menu* menu = list->getListMenu();
        // Item positions are relative to the menu, which the drag has moved, so they are converted
        // before being used as touch points. The last entry at -40 becomes 40.
        const engine::Vec2 item = menu->convertToWorldSpace(menu->getChildren()[c.index]->getPosition());
        // A touch outside the window would reach no item, so a wrong position fails here and not
        // later as a scene that never opened.
        ASSERT_GT(item.y, 0.f);
        ASSERT_LT(item.y, kHeight);
        press(item);
        release(item);
        engine::Scene* opened = sceneOpenedThroughTransition();
        ASSERT_NE(opened, nullptr);
        switch (c.opens) {
            case Opens::EmptyScene:
                EXPECT_TRUE(opened->getChildren().empty());
                break;
            case Opens::Menu:
                EXPECT_NE(firstLayer<fortara::MenuLayer>(opened), nullptr);
                break;
            case Opens::HighScores:
                EXPECT_NE(firstLayer<fortara::HighScoresLayer>(opened), nullptr);
                break;
            case Opens::Help:
                EXPECT_NE(firstLayer<fortara::HelpLayer>(opened), nullptr);
                break;
            case Opens::Settings:
                EXPECT_NE(firstLayer<fortara::SettingsLayer>(opened), nullptr);
                break;
            case Opens::StagePicker:
                EXPECT_NE(firstLayer<fortara::StageLayer>(opened), nullptr);
                break;
            case Opens::PausePanel:
                EXPECT_NE(firstLayer<fortara::PauseLayer>(opened), nullptr);
                break;
            case Opens::ResultWithoutBattle: {
                // The layer is looked up first, so that the null game below means a result without
                // a battle and not a missing layer.
                const auto* result = firstLayer<fortara::ResultLayer>(opened);
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result->getGame(), nullptr);
                break;
            }
            case Opens::InstantBattle: {
                const auto* battle = firstLayer<fortara::GameLayer>(opened);
                ASSERT_NE(battle, nullptr);
                EXPECT_EQ(battle->getGameMode(), fortara::GameMode::InstantApp);
                break;
            }
        }
        frames(40);  // the transition ends and the opened scene runs
        // During the transition the running scene is the transition itself. Once it is over, the
        // scene found inside it must be the one that runs.
        EXPECT_EQ(director_->getRunningScene(), opened);
    }
}

TEST_F(DeveloperScenesTest, DraggingScrollsWithinTheListsBoundsAndKeepsWhereADragWithinThemLeftIt) {
    // Drags begin left of the items, where only the list's own listener takes them. With the
    // 320-point window the list scrolls between 0 (its top shows) and 400 - 320.
    const float x = 20.f;
    // A move within the bounds updates all three values. A clamped move changes only listY: with
    // the list at 30 and the finger at 130, a move to 200 asks for 100, so the list stops at 80
    // while the touch stays at 130 and the saved position at 30.
    struct Expected {
        float listY;
        float touchY;  // where the drag is measured from
        float savedY;
    };
    // Both limits are inclusive, as the two exact cases show: reaching 80 or 0 is saved like any
    // other move. In the last case the list is held at 80 with the start still at 100, so moving
    // to 90 takes off 10 and gives 70.
    const struct {
        const char* name;
        std::vector<float> moves;  // touch y of each move, the drag beginning at y 100
        Expected expected;
    } cases[] = {
        {"within bounds", {130.f}, {30.f, 130.f, 30.f}},
        {"exactly to the end", {180.f}, {80.f, 180.f, 80.f}},
        {"back to the top exactly", {130.f, 100.f}, {0.f, 100.f, 0.f}},
        {"past the top", {130.f, 60.f}, {0.f, 130.f, 30.f}},
        {"past the end", {130.f, 200.f}, {80.f, 130.f, 30.f}},
        // A clamped move keeps the drag's start, so the next move counts from there.
        {"past the top, then down again", {60.f, 110.f}, {10.f, 110.f, 10.f}},
        {"past the end, then back", {300.f, 90.f}, {70.f, 90.f, 70.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The saved position is static and outlives each list, so without this a case would start
        // where the previous one ended.
        TestController::resetSavedListPositionForTesting();
        TestController* list = runTestList();
        ASSERT_NE(list, nullptr);
        press({x, 100.f});
        for (float y : c.moves) {
            moveTo({x, y});
        }
        // Checked while the finger is still down: the position is saved by the moves themselves
        // and does not wait for the release.
        EXPECT_EQ(list->getListMenu()->getPosition(), engine::Vec2(0.f, c.expected.listY));
        EXPECT_EQ(list->getDragStart(), engine::Vec2(x, c.expected.touchY));
        EXPECT_EQ(TestController::getSavedListPosition(), engine::Vec2(0.f, c.expected.savedY));
        release({x, c.moves.back()});

        // The next list starts where the last drag within bounds left the list.
        TestController* next = runTestList();
        ASSERT_NE(next, nullptr);
        // After a clamped drag the new list does not open at the limit. In the case past the end
        // the old list stood at 80 and the next one opens at 30.
        EXPECT_EQ(next->getListMenu()->getPosition(), engine::Vec2(0.f, c.expected.savedY));
    }
}

TEST_F(DeveloperScenesTest, QuitButtonEndsTheApplication) {
    // The returned list is not needed, because the button's place follows from the window size: 30
    // points in from the top right corner, at 450, 290.
    runTestList();
    const engine::Vec2 quit(kWidth - 30.f, kHeight - 30.f);
    press(quit);
    release(quit);
    frame();
    EXPECT_TRUE(director_->isEnded());
}

TEST_F(DeveloperScenesTest, BackOperationOfADeveloperLayerOpensANewTestList) {
    // The layer gets an otherwise empty running scene, so a test list found afterwards can only
    // come from the back operation.
    engine::Scene* scene = run(engine::Scene::create());
    fortara::ListLayer* layer = fortara::ListLayer::create();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    // Called directly with no sender, so this covers the operation itself and not the item that
    // would trigger it.
    layer->menuBackCallback(nullptr);
    engine::Scene* opened = sceneOpenedThroughTransition();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(firstLayer<TestController>(opened), nullptr);
}

TEST_F(DeveloperScenesTest, HelloWorldPlacesItsButtonGreetingAndPictureAndItsButtonEndsTheApplication) {
    HelloWorld* layer = firstLayer<HelloWorld>(run(HelloWorld::createScene()));
    ASSERT_NE(layer, nullptr);
    engine::MenuItem* close = nullptr;
    engine::Label* greeting = nullptr;
    engine::Sprite* picture = nullptr;
    // The children are told apart by type and not by order, so the layer may add them in any
    // sequence. The pointers stay null for a kind that is missing, and the checks after the loop
    // report it.
    for (engine::Node* child : layer->getChildren()) {
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) {
            EXPECT_EQ(menu->getLocalZOrder(), 1);
            EXPECT_EQ(menu->getPosition(), engine::Vec2(0.f, 0.f));
            close = onlyItem(menu);
        } else if (auto* label = dynamic_cast<engine::Label*>(child)) {
            greeting = label;
        } else if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
            picture = sprite;
        }
    }
    ASSERT_NE(close, nullptr) << "the button's pictures are missing";
    // The right edge at 480 and the lower edge at 0 put the button flush in the bottom right
    // corner, whatever the size of its picture.
    EXPECT_FLOAT_EQ(close->rect().getMaxX(), kWidth);
    EXPECT_FLOAT_EQ(close->rect().getMinY(), 0.f);

    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->getString(), "Hello World");
    EXPECT_EQ(greeting->getSystemFontName(), "Arial");
    EXPECT_FLOAT_EQ(greeting->getSystemFontSize(), 24.f);
    EXPECT_EQ(greeting->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(greeting->getPositionX(), kWidth / 2.f);
    // The offset from the top is the label's own height, so the expected value follows the font's
    // measurements: a label 28 points high would sit at 292.
    EXPECT_FLOAT_EQ(greeting->getPositionY(), kHeight - greeting->getContentSize().height);

    ASSERT_NE(picture, nullptr) << "the picture is missing";
    EXPECT_EQ(picture->getLocalZOrder(), 0);
    EXPECT_EQ(picture->getPosition(), engine::Vec2(kWidth / 2.f, kHeight / 2.f));
    // Half the window in each direction, and centred by the check above, so the picture leaves a
    // quarter of the window free on every side.
    EXPECT_EQ(picture->getContentSize(), engine::Size(240.f, 160.f));

    // The item's rectangle is relative to its menu. The menu sits at 0, 0, as checked in the loop,
    // so the centre can be used as a touch point without conversion.
    const engine::Vec2 button(close->rect().getMidX(), close->rect().getMidY());
    press(button);
    release(button);
    frame();
    EXPECT_TRUE(director_->isEnded());
}

}  // namespace
}  // namespace fortara_test
