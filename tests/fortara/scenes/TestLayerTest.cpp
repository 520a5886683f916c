// The developer test layer around a battle screen: reset and level adds under tag 1, the base
// and bonus sprites where they belong, the layout binding of "game" and of the two control
// selectors, the controls layer held for the layer's life, and the game-over move to a result
// scene without a battle screen that runs without writing anything.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "constants/BonusType.h"
#include "engine/director/Transition.h"
#include "fortara/scenes/DeveloperScenesFixture.h"
#include "managers/LanguageSwitcher.h"
#include "scenes/HUDLayer.h"
#include "scenes/ResultLayer.h"
#include "scenes/TestController.h"
#include "scenes/TestLayer.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/Game.h"

namespace fortara_test {
namespace {

using fortara::TestLayer;

// Counts direct children that carry the game tag and also are a Game. The conditional binds looser
// than && and ==, so both tests decide between 1 and 0. A game added under another tag, or nested
// deeper, would not be counted.
std::size_t taggedGames(engine::Node* layer) {
    std::size_t count = 0;
    for (engine::Node* child : layer->getChildren()) {
        count += child->getTag() == TestLayer::kGameTag && dynamic_cast<fortara::Game*>(child) ? 1 : 0;
    }
    return count;
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& folder) {
    // Keyed by path, so comparing two of these maps shows a file added, removed or changed in
    // content.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            // An empty file puts nothing into the stream and sets its fail bit, yet str() still
            // gives "", so the file keeps its entry.
            bytes << in.rdbuf();
            files[entry.path().string()] = bytes.str();
        }
    }
    return files;
}

// The HUD pointer is taken before the first reset and compared at the end, so neither the resets
// nor the added level may rebuild the controls layer.
TEST_F(DeveloperScenesTest, ResetKeepsOneBattleScreenAndALevelAddsAnother) {
    engine::Scene* scene = run(engine::Scene::create());
    engine::RefPtr<TestLayer> layer(TestLayer::create());
    ASSERT_NE(layer.get(), nullptr);
    scene->addChild(layer.get());
    fortara::HUDLayer* hud = layer->getHUDLayer();
    ASSERT_NE(hud, nullptr);

    // The handler is called directly with no sender and event 0, so the test needs no button from
    // a loaded layout.
    layer->onResetClicked(nullptr, 0);
    ASSERT_EQ(taggedGames(layer.get()), 1u);
    const engine::RefPtr<engine::Node> first = layer->getChildByTag(TestLayer::kGameTag);  // held: a new one cannot take a freed one's address
    EXPECT_EQ(first->getPosition(), engine::Vec2(layer->getContentSize().width * 0.5f,
                                                 layer->getContentSize().height * 0.5f));
    layer->onResetClicked(nullptr, 0);
    EXPECT_EQ(taggedGames(layer.get()), 1u);
    EXPECT_NE(layer->getChildByTag(TestLayer::kGameTag), first.get()) << "replaced";
    // Unlike a reset, this leaves the present battle screen in place, so the count goes from 1 to
    // 2 and both share the tag.
    layer->showGameLevel(7);
    EXPECT_EQ(taggedGames(layer.get()), 2u) << "added without removing";
    frames(3);
    EXPECT_EQ(layer->getHUDLayer(), hud) << "one controls layer for the layer's life";
}

TEST_F(DeveloperScenesTest, TheItemsShowTheBaseAndEightBonusesInTwoColumns) {
    ASSERT_TRUE(loadSheet("terrain-sheet"));
    ASSERT_TRUE(loadSheet("bonus-sheet"));
    engine::Scene* scene = run(engine::Scene::create());
    engine::RefPtr<TestLayer> layer(TestLayer::create());
    ASSERT_NE(layer.get(), nullptr);
    scene->addChild(layer.get());
    layer->showGameItems();
    const engine::Size window = director_->getWinSize();
    // Filled in child order. The loop below relies on this, since it expects the bonus at index i
    // to have the type with value i.
    std::vector<fortara::Bonus*> bonuses;
    fortara::Castle* base = nullptr;
    for (engine::Node* child : layer->getChildren()) {
        if (auto* bonus = dynamic_cast<fortara::Bonus*>(child)) {
            bonuses.push_back(bonus);
        } else if (auto* castle = dynamic_cast<fortara::Castle*>(child)) {
            base = castle;
        }
    }
    ASSERT_NE(base, nullptr);
    // Half the window's width across, and half the base's own height up, so the expected place
    // follows the size of the loaded sprite.
    EXPECT_EQ(base->getPosition(), engine::Vec2(window.width / 2.f, base->getContentSize().height / 2.f));
    ASSERT_EQ(bonuses.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        fortara::Bonus* bonus = bonuses[static_cast<std::size_t>(i)];
        EXPECT_EQ(bonus->getType(), static_cast<fortara::BonusType>(i));
        // Integer division picks the column and the remainder picks the row, four bonuses to a
        // column. For i = 5 the column is 1 and the row is 1, giving x = half the sprite's width +
        // 220 and y = 100.
        EXPECT_EQ(bonus->getPosition(), engine::Vec2(bonus->getContentSize().width / 2.f + 180.f + 40.f * (i / 4),
                                                     60.f + 40.f * (i % 4)));
    }
}

// Covers the three answers of the member binding (right type, wrong type, unknown name), then the
// selector lookups.
TEST_F(DeveloperScenesTest, TheLayoutBindsAGameOnlyAndResolvesBothControlSelectors) {
    engine::RefPtr<TestLayer> layer(TestLayer::create());
    ASSERT_NE(layer.get(), nullptr);
    engine::RefPtr<fortara::Game> game(fortara::Game::create(layer->getHUDLayer(), director_->getWinSize()));
    ASSERT_NE(game.get(), nullptr);
    EXPECT_TRUE(layer->onAssignCCBMemberVariable(layer.get(), "game", game.get()));
    EXPECT_EQ(layer->getGame(), game.get());

    // Started only after the successful binding, so the single error expected below belongs to the
    // wrong-typed node.
    android::ScopedLogCapture capture(false);
    engine::RefPtr<engine::Node> other(engine::Node::create());
    // The name alone decides the return value: a plain node under "game" is still reported as
    // handled. The game bound before is not kept but replaced by null, and one error is logged.
    EXPECT_TRUE(layer->onAssignCCBMemberVariable(layer.get(), "game", other.get()));
    EXPECT_EQ(layer->getGame(), nullptr);
    const auto errors = capture.entries(ANDROID_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().text.find("TestLayer"), std::string::npos) << errors.front().text;
    EXPECT_NE(errors.front().text.find("onAssignCCBMemberVariable"), std::string::npos) << errors.front().text;
    // The text is matched literally, so this expectation has to change along with the line number
    // that the logged message carries.
    EXPECT_NE(errors.front().text.find("line:51"), std::string::npos) << errors.front().text;
    EXPECT_FALSE(layer->onAssignCCBMemberVariable(layer.get(), "hud", other.get()));

    // The cast brings the member pointer to the handler type that the lookup returns, so the two
    // can be compared.
    EXPECT_EQ(layer->onResolveCCBCCControlSelector(layer.get(), "onResetClicked"),
              static_cast<engine::SEL_CCControlHandler>(&TestLayer::onResetClicked));
    EXPECT_EQ(layer->onResolveCCBCCControlSelector(layer.get(), "onOverClicked"),
              static_cast<engine::SEL_CCControlHandler>(&TestLayer::onOverClicked));
    EXPECT_EQ(layer->onResolveCCBCCControlSelector(layer.get(), "onBackClicked"), nullptr);
    // The same name that resolves as a control selector gives null here, because the menu item
    // lookup is a separate one.
    EXPECT_EQ(layer->onResolveCCBCCMenuItemSelector(layer.get(), "onResetClicked"), nullptr);
    EXPECT_TRUE(TestLayer::scene()->getChildren().empty());
}

TEST_F(DeveloperScenesTest, GameOverShowsAResultSceneWithoutABattleThatRunsAndWritesNothing) {
    engine::Scene* scene = run(engine::Scene::create());
    engine::RefPtr<TestLayer> layer(TestLayer::create());
    ASSERT_NE(layer.get(), nullptr);
    scene->addChild(layer.get());
    // What the launch writes first (the language switcher stores its language once made).
    fortara::LanguageSwitcher::getInstance();
    frames(2);
    // Taken after the launch has written its files, so a later difference can only come from the
    // game-over move or the scenes it opens.
    const auto before = filesUnder(folder_);
    layer->onOverClicked(nullptr, 0);
    engine::Scene* opened = sceneOpenedThroughTransition();
    ASSERT_NE(opened, nullptr);
    const auto* result = firstLayer<fortara::ResultLayer>(opened);
    ASSERT_NE(result, nullptr);
    // The result layer has to cope with a null game for the whole run below, not just while it is
    // being built.
    EXPECT_EQ(result->getGame(), nullptr);
    // A long run, so that writes or scene changes that come late in the result scene would show up
    // in the two checks that follow.
    frames(600);
    EXPECT_EQ(director_->getRunningScene(), opened);
    EXPECT_EQ(filesUnder(folder_), before) << "no saved data and no wallet written";

    // The test list's entry builds the same scene.
    const auto& entry = fortara::TestController::kEntries[5];
    // The entry is picked by its fixed index, so this stops the test if the list is reordered,
    // before another entry's scene is built.
    ASSERT_STREQ(entry.name, "ResultLayer");
    engine::Scene* fromList = entry.makeScene();
    ASSERT_NE(firstLayer<fortara::ResultLayer>(fromList), nullptr);
    director_->replaceScene(fromList);
    frames(600);
    EXPECT_EQ(director_->getRunningScene(), fromList);
    // Compared with the same first snapshot, so it covers both the game-over scene and the one
    // from the list.
    EXPECT_EQ(filesUnder(folder_), before) << "no saved data and no wallet written";
}

}  // namespace
}  // namespace fortara_test
