// The battle screen over the battlefield fixture: its layout read from the build's
// "interfaces/Game" with a "Game" loader as the battle scene registers it, the controls in the
// scene, the pictures it asks the frame cache for, a recording analytics back-end, and a screen
// whose levels are counting stand-ins when a test wants the fixed step alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "LevelSetupFixture.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "scenes/GateLayer.h"
#include "scenes/HUDLayer.h"
#include "scenes/LayoutLoaders.h"
#include "services/AnalyticsInterface.h"
#include "services/AnalyticsKeys.h"
#include "services/Bundle.h"
#include "services/ServiceLocator.h"
#include "sprites/Game.h"

namespace fortara::testing {

// Notes each event as "category / result / level".
class PlayEvents : public AnalyticsInterface {
public:
    explicit PlayEvents(std::vector<std::string>& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const Bundle& bundle) override {
        using Key = config::analytics::defaultvalue::KEYS;
        events_.push_back(bundle.getDataByKey(Key::Category) + " / " + bundle.getDataByKey(Key::Result) + " / " +
                          bundle.getDataByKey(Key::Level));
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    std::vector<std::string>& events_;
};

// A level whose step only counts (and runs a test's hook); its counters and state are the test's.
class CountingLevel : public SetupLevel {
public:
    static CountingLevel* make(std::int32_t number, GameMode mode) {
        auto* level = new CountingLevel();
        level->autorelease();
        return level->initWithParams(number, mode, nullptr) ? level : nullptr;
    }
    void update(float dt) override {
        ++steps;
        if (onStep) {
            onStep(this);
        }
        lastDt = dt;  // after the hook: a level freed by it is caught here
    }
    void setState(std::int32_t state) { state_ = state; }
    void setEnemies(std::size_t left, std::uint64_t total) {
        enemyQueue_.assign(left, 21);
        totalEnemies_ = total;
    }

    int steps = 0;
    float lastDt = 0.f;
    std::function<void(CountingLevel*)> onStep;
};

// A battle screen whose stages open as counting levels (none when `openNothing`).
class CountingGame : public Game {
public:
    static CountingGame* make(HUDLayer* hud, GameMode mode, std::int32_t stage) {
        auto* game = new CountingGame();
        game->autorelease();
        game->initWithParams(hud, mode, stage);
        return game;
    }
    CountingLevel* counting() const { return dynamic_cast<CountingLevel*>(getLevel()); }
    std::vector<CountingLevel*> made;
    bool openNothing = false;

protected:
    Level* createLevel(std::int32_t stage) override {
        if (openNothing) {
            return nullptr;
        }
        CountingLevel* level = CountingLevel::make(stage, getGameMode());
        made.push_back(level);
        return level;
    }
};

class GameTest : public LevelSetupTest {
protected:
    void SetUp() override {
        LevelSetupTest::SetUp();
        for (const char* frame : {Game::kCheckFrame, Game::kUncheckFrame}) {
            fortara_test::addSolidFrame(frame, 16, 16);
        }
        fortara_test::addSolidFrame(Game::kGameOverFrame, 128, 64);
        ServiceLocator::registerAnalytics(std::make_unique<PlayEvents>(events_));
        hud_ = HUDLayer::create();
        scene_->addChild(hud_);
    }
    void TearDown() override {
        ServiceLocator::deregisterAnalytics();
        LevelSetupTest::TearDown();
    }

    // The screen from "interfaces/Game" as the battle scene reads it, in the scene.
    Game* readGame(GameMode mode, std::int32_t stage, const char* file = Game::kLayoutFile) {
        engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
        Game::registerLayoutLoaders(library);
        library->registerNodeLoader(Game::kClassName, Game::createLoader(hud_, mode, stage));
        Game* game = readLayoutRoot<Game>(library, file);
        if (game) {
            scene_->addChild(game);
        }
        return game;
    }
    // The build's own stage maps ahead of the fixture's, on the easy difficulty.
    void useGeneratedMaps() {
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), std::string(FORTARA_GENERATED_RESOURCES) + "map/");
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
        qv::set<saved::ChosenDifficulty>(Difficulty::Easy);
    }
    // A screen of the stage from the layout, started, auto-play switched on by its box.
    Game* startedAutoPlay(std::int32_t stage) {
        Game* game = readGame(GameMode::Campaign, stage);
        if (game == nullptr || game->getLevel() == nullptr) {
            ADD_FAILURE() << "stage " << stage << " cannot be opened";
            return nullptr;
        }
        game->startGame();
        if (engine::MenuItemToggle* toggle = autoToggle(game)) {
            toggle->activate();
        }
        EXPECT_TRUE(game->isAutoPlay());
        return game;
    }
    // Frames of 1/60 s, the manual clock moved on with each.
    void playFrames(int count) {
        for (int i = 0; i < count; ++i) {
            clock_.advance(kFrame);
            director_->stepFrame(kFrame);
        }
    }
    // A counting screen at the stage, its level installed, in the scene.
    CountingGame* countingGame(GameMode mode = GameMode::Campaign, std::int32_t stage = 1) {
        CountingGame* game = CountingGame::make(hud_, mode, stage);
        game->openLevel(stage);
        scene_->addChild(game);
        return game;
    }
    // A player's tank in the level's list, with those counters.
    Player* addPlayer(Level* level, int lives, int score) {
        Player* player = Player::create(level->getMap(), level, 0, engine::Vec2(144, 16), Direction::Up);
        EXPECT_NE(player, nullptr);
        level->getMap()->addChild(player, Level::kPlayerZOrder);
        player->setLives(lives);
        player->setScore(score);
        level->getPlayers().push_back(player);
        return player;
    }
    // The first node of that name under `root`, depth first.
    static engine::Node* findNamed(engine::Node* root, const std::string& name) {
        for (engine::Node* child : root->getChildren()) {
            if (child->getName() == name) {
                return child;
            }
            if (engine::Node* found = findNamed(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    static engine::MenuItemToggle* autoToggle(Game* game) {
        if (!game->getAutoMenu() || game->getAutoMenu()->getChildren().empty()) {
            return nullptr;
        }
        return dynamic_cast<engine::MenuItemToggle*>(game->getAutoMenu()->getChildren().front());
    }

    HUDLayer* hud_ = nullptr;
    std::vector<std::string> events_;
};

}  // namespace fortara::testing
