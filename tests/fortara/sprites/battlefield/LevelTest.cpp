// The level's making: its size, state and map, the entry points from the map, a stage whose map
// cannot be read, and the counters of destroyed enemies with the achievement they advance.
#include <string>

#include "BattlefieldFixture.h"
#include "constants/Achievements.h"
#include "fortara/sprites/map/MapTestFixture.h"
#include "managers/Preferences.h"

namespace fortara::testing {
namespace {

using LevelTest = BattlefieldTest;

TEST_F(LevelTest, ALevelHoldsItsStageMapAndItsEntryPoints) {
    Level* level = Level::create(1, GameMode::Campaign, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLevelNo(), 1);
    EXPECT_EQ(level->getModeGame(), GameMode::Campaign);
    EXPECT_EQ(level->getContentSize(), engine::Size(416, 416));
    EXPECT_EQ(level->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(level->getState(), Level::New);
    EXPECT_EQ(level->getMaxActiveEnemies(), 4);
    EXPECT_FALSE(level->getDone());
    EXPECT_EQ(level->getDuration(), 0.f);
    ASSERT_NE(level->getMap(), nullptr);
    EXPECT_EQ(level->getMap()->getParent(), level);
    EXPECT_EQ(level->getCastle(), nullptr);
    EXPECT_EQ(level->getHUD(), nullptr);
    // A stage of the campaign has its composition from the start (more in LevelSetupTest).
    EXPECT_GT(level->getNumberOfEnemiesLeft(), 0u);
    EXPECT_EQ(level->getNumberOfEnemiesLeft(), level->getTotalEnemies());
    EXPECT_EQ(level->getRewardOfEnemyIndex(21), 100);
    EXPECT_EQ(level->getEntryPoints(), (std::vector<engine::Vec2>{{208, 400}, {16, 208}}));
}

TEST_F(LevelTest, AStageWithoutAReadableMapHasNoLevel) {
    ErrorLines errors;
    EXPECT_EQ(Level::create(77, GameMode::Campaign, nullptr), nullptr);
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines.back().find("77.tmx"), std::string::npos) << errors.lines.back();

    maps_.put("maps/78.tmx", "<map version=\"1.0\"");
    EXPECT_EQ(Level::create(78, GameMode::Campaign, nullptr), nullptr) << "a broken map";
}

TEST_F(LevelTest, EachDefeatedCountAdvancesTheTanksDestroyedAchievement) {
    const auto destroyed = [] {
        return Preferences::getInstance().getDataAchievements()[0][std::string(KeyProcessPresent)].get<int>();
    };
    const int before = destroyed();
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(22), 0);
    level_->setNumberOfDefeatedEnemies(22, level_->getNumberOfDefeatedEnemies(22) + 1);
    level_->setNumberOfDefeatedEnemies(22, level_->getNumberOfDefeatedEnemies(22) + 1);
    level_->setNumberOfDefeatedEnemies(23, 5);
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(22), 2);
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(23), 5);
    EXPECT_EQ(destroyed(), before + 3) << "stored with each count";

    // The online level keeps its own; the level's flagged forms do nothing.
    level_->setNumberOfDefeatedEnemies(22, 9, true);
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(22, true), 0);
    EXPECT_EQ(level_->getNumberOfDefeatedEnemies(22), 2);
    EXPECT_EQ(destroyed(), before + 3);
}

}  // namespace
}  // namespace fortara::testing
