// The level's states and what moves it between them: the start with its flash and music, pause,
// resume and end; the end's achievements, boosters and online enemy lists; respawning players;
// the revive; the duel's remaining time.
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "constants/Achievements.h"
#include "constants/Difficulty.h"
#include "engine/scene/LayerColor.h"
#include "managers/Preferences.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara::testing {
namespace {

// Notes the background music played (number, looping) and the stops.
class MusicAudio : public EffectsAudio {
public:
    // The notes go into containers that belong to the fixture, because the audio object itself is
    // handed over to the locator and the tests keep no pointer to it.
    MusicAudio(std::vector<int>& played, std::vector<std::pair<int, bool>>& music, int& stops)
        : EffectsAudio(played), music_(music), stops_(stops) {}
    void playBackgroundMusic(BackgroundMusic music, bool loop) override {
        music_.emplace_back(static_cast<int>(music), loop);
    }
    void stopBackgroundMusic() override { ++stops_; }

private:
    // References, so the fixture's members must outlive any call made on this object.
    std::vector<std::pair<int, bool>>& music_;
    int& stops_;
};

const std::string kProgress(KeyProcessPresent);

class LevelStateTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Registered after the base set-up, so that this audio is the one in place when the test
        // body runs.
        ServiceLocator::registerAudio(std::make_unique<MusicAudio>(played_, music_, musicStops_));
    }

    // The white flashes on the level.
    std::vector<engine::LayerColor*> flashes() const {
        // A flash is recognised by its type among the level's direct children. The pointers are
        // borrowed: once a frame has removed a flash, its pointer must not be used.
        std::vector<engine::LayerColor*> found;
        for (engine::Node* child : level_->getChildren()) {
            if (auto* layer = dynamic_cast<engine::LayerColor*>(child)) {
                found.push_back(layer);
            }
        }
        return found;
    }
    void frames(float seconds) {
        // The division is cut to whole steps, so the time run can fall short of the request by up
        // to one step. Waits near a limit need some margin.
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            director_->stepFrame(kStep);
        }
    }
    // In these tests row 1 is the highest stage passed and row 3 the number of stars.
    static int progress(std::size_t row) {
        return Preferences::getInstance().getDataAchievements()[row][kProgress].get<int>();
    }
    static void setProgress(std::size_t row, int value) {
        // The whole table is copied, changed in one cell and stored again as text, so the other
        // rows keep their values.
        nlohmann::json table = Preferences::getInstance().getDataAchievements();
        table[row][kProgress] = value;
        qv::set<saved::Achievements>(table.dump());
    }
    // A fresh level of that mode, made after the saved data the test set.
    void remake(GameMode mode) {
        level_->removeFromParent();
        level_ = OpenLevel::make(mode);
        // A failure here returns from this helper only; the calling test carries on after it.
        ASSERT_NE(level_, nullptr);
        scene_->addChild(level_);
        quieten(level_);
    }

    std::vector<std::pair<int, bool>> music_;
    int musicStops_ = 0;
};

TEST_F(LevelStateTest, StartFromNewPlaysAppliesBoostersRespawnsAndStartsTheMusicOnce) {
    Player* player = newPlayer({40, 40});
    // Waiting, hidden and with two lives: the start has to change each of these, so none of the
    // checks below can pass on the values set here.
    player->setStateLive(TankState::NotSpawned);
    player->setVisible(false);
    player->setLives(2);
    Preferences::getInstance().saveBoughtBonus(BoughtBonus{"life", BonusType::Tank, false, 1});
    Preferences::getInstance().saveBoughtBonus(BoughtBonus{"grenade", BonusType::Grenade, true, 1});

    level_->startGame();
    EXPECT_EQ(level_->getState(), Level::Playing);
    EXPECT_EQ(player->getLives(), 3) << "the bought life applied";
    ASSERT_EQ(Preferences::getInstance().getBoughtBonuses().size(), 1u) << "the picker's kind stays listed";
    EXPECT_EQ(player->getPosition(), engine::Vec2(144, 16));
    EXPECT_EQ(player->getDirection(), Direction::Up);
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(music_, (std::vector<std::pair<int, bool>>{{2, false}}));

    ASSERT_EQ(flashes().size(), 1u);
    engine::LayerColor* flash = flashes().front();
    // Read before any frame has run, while the flash still has its starting opacity.
    EXPECT_EQ(flash->getOpacity(), 150);
    EXPECT_EQ(flash->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(flash->getLocalZOrder(), 100);
    EXPECT_EQ(flash->getContentSize(), level_->getContentSize());
    // The anchor point affects the position only while the ignore flag is off, so the two are
    // checked together.
    EXPECT_EQ(flash->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(flash->isIgnoreAnchorPointForPosition());
    frames(0.6f);
    EXPECT_TRUE(flashes().empty()) << "the flash removes itself";

    // From any other state only the flash.
    for (const std::int32_t state : {Level::Playing, Level::Paused, Level::Ended}) {
        level_->putState(state);
        // A life is bought again each time, so a start that wrongly applied boosters would show up
        // as four lives.
        Preferences::getInstance().saveBoughtBonus(BoughtBonus{"life", BonusType::Tank, false, 1});
        level_->startGame();
        EXPECT_EQ(level_->getState(), state);
        EXPECT_EQ(player->getLives(), 3) << state;
        EXPECT_EQ(flashes().size(), 1u) << state;
        EXPECT_EQ(music_.size(), 1u) << state;
        // The unused life is dropped so that purchases do not pile up, and the wait after it lets
        // this flash go; otherwise the next state would count two.
        Preferences::getInstance().clearBoughtBonuses();
        frames(0.6f);
    }
}

TEST_F(LevelStateTest, PauseEndAndResumeMoveOnlyFromTheirStates) {
    struct Case {
        const char* operation;
        std::int32_t from;
        std::int32_t to;
    };
    // All twelve pairs of three operations and four states. Pause and end act from Playing alone,
    // while resume acts from Paused and also from Ended, which leads straight back into play.
    const std::vector<Case> cases = {
        {"pause", Level::New, Level::New},         {"pause", Level::Playing, Level::Paused},
        {"pause", Level::Paused, Level::Paused},   {"pause", Level::Ended, Level::Ended},
        {"end", Level::New, Level::New},           {"end", Level::Playing, Level::Ended},
        {"end", Level::Paused, Level::Paused},     {"end", Level::Ended, Level::Ended},
        {"resume", Level::New, Level::New},        {"resume", Level::Playing, Level::Playing},
        {"resume", Level::Paused, Level::Playing}, {"resume", Level::Ended, Level::Playing},
    };
    for (const Case& c : cases) {
        // The state is set directly, so no case depends on where the one before it ended.
        level_->putState(c.from);
        const std::string operation(c.operation);
        if (operation == "pause") {
            level_->pauseGame();
        } else if (operation == "end") {
            level_->endGame(true);
        } else {
            level_->resumeGame();
        }
        EXPECT_EQ(level_->getState(), c.to) << c.operation << " from " << c.from;
    }
    EXPECT_EQ(musicStops_, 1) << "only the one real end stops the music";
}

TEST_F(LevelStateTest, EndGameAdvancesTheAchievementsByResultModeAndDifficulty) {
    struct Case {
        bool won;
        GameMode mode;
        Difficulty difficulty;
        int passedBefore;
        int passedAfter;
        int starsAdded;
    };
    // A win raises the passed stage to 1 but never lowers it: 0 becomes 1, 1 stays 1 and 7 stays
    // 7. Stars go by difficulty, one for Easy, two for Medium and three for Hard, and are added
    // even when the stage was passed before.
    const std::vector<Case> cases = {
        {true, GameMode::Campaign, Difficulty::Easy, 0, 1, 1},
        {true, GameMode::Campaign, Difficulty::Medium, 0, 1, 2},
        {true, GameMode::Campaign, Difficulty::Hard, 0, 1, 3},
        {true, GameMode::Campaign, Difficulty::Hard, 1, 1, 3},   // already passed: unchanged
        {true, GameMode::Campaign, Difficulty::Easy, 7, 7, 1},   // a later stage passed: kept
        {true, GameMode::InstantApp, Difficulty::Hard, 0, 1, 0},  // stars only in the campaign
        {true, GameMode::Companion, Difficulty::Hard, 0, 0, 0},   // online: neither
        {true, GameMode::PvP, Difficulty::Medium, 0, 0, 0},
        {false, GameMode::Campaign, Difficulty::Hard, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.won) + " mode " + std::to_string(static_cast<int>(c.mode)) + " difficulty " +
                     std::to_string(static_cast<int>(c.difficulty)) + " passed " + std::to_string(c.passedBefore));
        qv::set<saved::ChosenDifficulty>(c.difficulty);
        setProgress(1, c.passedBefore);
        // Stars are not reset between cases, so the count before the end is kept and only the
        // difference is checked.
        const int stars = progress(3);
        remake(c.mode);
        // Comes after remake(), because the player has to belong to the new level.
        alivePlayer({40, 40});
        qv::set<saved::SuperPowerLevel>(3);
        // The bought bonus and both enemy lists are filled so that their being empty afterwards is
        // the work of endGame(), after a loss as well as a win.
        Preferences::getInstance().saveBoughtBonus(BoughtBonus{"grenade", BonusType::Grenade, true, 1});
        DataManager::getInstance().setEnemiesType({21, 22});
        DataManager::getInstance().setEnemiesLeft({21});
        // Needed because endGame() does nothing from any state but Playing.
        level_->putState(Level::Playing);

        level_->endGame(c.won);
        EXPECT_EQ(level_->getState(), Level::Ended);
        EXPECT_EQ(level_->getDone(), c.won);
        EXPECT_EQ(progress(1), c.passedAfter) << "stored in its saved item";
        EXPECT_EQ(progress(3), stars + c.starsAdded);
        EXPECT_TRUE(Preferences::getInstance().getBoughtBonuses().empty());
        EXPECT_TRUE(DataManager::getInstance().isDataEmpty());
        EXPECT_EQ(qv::get<saved::SuperPowerLevel>(), c.won ? 3u : 0u) << "a loss takes the boosters";
    }
}

// A hand-edited star count at the 32-bit top stays there when a won stage adds its stars,
// rather than overflow into a negative count.
TEST_F(LevelStateTest, AStarCountSavedAtItsLargestStaysThereAfterAWin) {
    // Hard adds the most, three stars, so the sum would pass 2147483647 by the widest step.
    qv::set<saved::ChosenDifficulty>(Difficulty::Hard);
    setProgress(3, std::numeric_limits<std::int32_t>::max());
    remake(GameMode::Campaign);
    alivePlayer({40, 40});
    level_->putState(Level::Playing);
    level_->endGame(true);
    EXPECT_EQ(progress(3), std::numeric_limits<std::int32_t>::max());
}

TEST_F(LevelStateTest, RespawnTakesALifeAndPutsEveryWaitingPlayerAtTheStart) {
    Player* dead = alivePlayer({300, 200});
    // The normal speed is noted before it is spoilt with 1, so the check below can tell that
    // respawning restores it.
    const int speed = dead->getMoveSpeed();
    dead->setMoveSpeed(1);
    dead->setStateLive(TankState::Dead);
    dead->setLives(2);
    dead->setNextMoveWithoutSendPos(Direction::Left);
    dead->setDirection(Direction::Left);
    dead->setVisible(false);
    // Never passed to respawnPlayer(), yet it is moved to the start as well, because it has not
    // spawned either.
    Player* waiting = newPlayer({100, 300}, 1);
    waiting->setDirection(Direction::Down);
    Player* playing = alivePlayer({200, 200}, 2);

    level_->respawnPlayer(dead);
    EXPECT_EQ(dead->getLives(), 1);
    // The lives are written to the saved item too, not just to the tank.
    EXPECT_EQ(qv::get<saved::Lives>(), 1u);
    EXPECT_EQ(dead->getNextMove(), Direction::None);
    EXPECT_EQ(dead->getStateLive(), TankState::NotSpawned);
    EXPECT_EQ(dead->getMoveSpeed(), speed) << "its stats again";
    for (Player* player : {dead, waiting}) {
        EXPECT_EQ(player->getPosition(), engine::Vec2(144, 16));
        EXPECT_EQ(player->getDirection(), Direction::Up);
        EXPECT_TRUE(player->isVisible());
    }
    EXPECT_EQ(playing->getPosition(), engine::Vec2(200, 200)) << "a playing tank stays";

    // Without lives nothing is taken and the tank stays dead; a null player is nothing.
    dead->setStateLive(TankState::Dead);
    dead->setLives(0);
    level_->respawnPlayer(dead);
    EXPECT_EQ(dead->getStateLive(), TankState::Dead);
    // Still the 1 from the first respawn: a refused respawn does not save the tank's 0.
    EXPECT_EQ(qv::get<saved::Lives>(), 1u);
    level_->respawnPlayer(nullptr);

    // A respawned tank spawns by its own step.
    dead->setLives(1);
    level_->respawnPlayer(dead);
    level_->queue().push_back(kBasicKind);
    level_->putState(Level::Playing);
    // Respawning only leaves the tank in NotSpawned; one level update and one frame then carry it
    // to Alive.
    level_->update(kStep);
    director_->stepFrame(kStep);
    EXPECT_EQ(dead->getStateLive(), TankState::Alive);
}

TEST_F(LevelStateTest, ALevelLostByItsBaseIsRevived) {
    Player* player = spawnedPlayer({300, 40});
    // A score other than zero, so that both a reset and points for the cleared enemies would show.
    player->setScore(40);
    Castle* castle = castleAt({208, 16});
    Enemy* enemy = listedEnemy({200, 300});
    auto* tank = BoomTank::create(level_, 60, 10);
    ASSERT_NE(tank, nullptr);
    tank->setPosition(100, 300);
    level_->getMap()->addChild(tank, 9);
    level_->addBoomTank(tank);
    Bullet* bullet = Bullet::create(level_, enemy, {100, 100}, Direction::Up, BulletType::Tank, 1.f, 190.f, 0.f, 0.f);
    ASSERT_NE(bullet, nullptr);
    level_->getBullets().push_back(bullet);
    // Steel walls are put up first so that the return to brick can be seen; with brick already
    // standing the check would prove nothing.
    level_->buildFortress(TileType::Steel);
    level_->queue().push_back(kBasicKind);
    level_->putState(Level::Playing);

    EXPECT_FALSE(level_->reviveWithLives(3)) << "not ended yet";
    castle->setState(CastleState::Destroyed);
    // The level ends through its own step on finding the castle destroyed, not by a state set by
    // hand.
    level_->update(kStep);
    ASSERT_EQ(level_->getState(), Level::Ended);

    ASSERT_TRUE(level_->reviveWithLives(3));
    EXPECT_EQ(level_->getState(), Level::Playing);
    EXPECT_EQ(castle->getState(), CastleState::Standing);
    // Tile by tile, the wall must be back to the brick layout, with no steel left over.
    for (const FortressTile& tile : kBrickFortress) {
        EXPECT_EQ(wallGid(tile), static_cast<std::uint32_t>(tile.gid));
    }
    // The revive only starts the clearing: enemy and tank are exploding and the bullet is dead,
    // but they stay on their lists until later steps take them off.
    EXPECT_EQ(enemy->getStateLive(), TankState::Exploding);
    EXPECT_EQ(tank->getState(), TankState::Exploding);
    EXPECT_EQ(bullet->getState(), BulletState::Dead);
    EXPECT_EQ(player->getScore(), 40) << "no score for the cleared field";
    EXPECT_EQ(player->getLives(), 2) << "the given lives, one spent on coming back";
    EXPECT_EQ(player->getStateLive(), TankState::NotSpawned);
    EXPECT_EQ(player->getPosition(), engine::Vec2(144, 16));

    // The field empties over the next steps and play goes on.
    for (int i = 0; i < 60; ++i) {
        level_->update(kStep);
        director_->stepFrame(kStep);
    }
    EXPECT_TRUE(level_->getEnemies().empty());
    EXPECT_TRUE(level_->getBoomTanks().empty());
    EXPECT_TRUE(level_->getBullets().empty());
    EXPECT_EQ(player->getStateLive(), TankState::Alive);
    EXPECT_EQ(level_->getState(), Level::Playing);
}

TEST_F(LevelStateTest, ARevivingPlayerStillExplodingIsNotLostAgain) {
    Player* player = spawnedPlayer({300, 40});
    player->setLives(0);
    // The explosion is still running when the revive comes, so its end falls after the player has
    // been given new lives.
    player->explode(nullptr, true);
    level_->queue().push_back(kBasicKind);
    level_->putState(Level::Ended);
    ASSERT_TRUE(level_->reviveWithLives(2));
    frames(1.f);
    EXPECT_NE(player->getStateLive(), TankState::Dead) << "the old explosion's end marks nothing";
    // Two lives given and one spent on coming back; losing the tank again would show in this count
    // or in the state above.
    EXPECT_EQ(player->getLives(), 1);
}

TEST_F(LevelStateTest, WithoutPlayersThereIsNoRevive) {
    // An enemy on the field shows the order of work: the revive finds no player and refuses before
    // it clears anything.
    Enemy* enemy = listedEnemy({200, 300});
    level_->putState(Level::Ended);
    EXPECT_FALSE(level_->reviveWithLives(3));
    EXPECT_EQ(level_->getState(), Level::Ended);
    EXPECT_EQ(enemy->getStateLive(), TankState::Alive) << "nothing changed";
}

TEST_F(LevelStateTest, TheDuelCountsDownFrom180Seconds) {
    struct Case {
        GameMode mode;
        float duration;
        float remaining;
    };
    // The time left is 180 less the duration and never below zero: 100.5 leaves 79.5, and 250
    // gives 0 rather than -70. The other two modes have no countdown and give 0 even after ten
    // seconds.
    for (const Case& c : std::vector<Case>{{GameMode::PvP, 0.f, 180.f},
                                           {GameMode::PvP, 100.5f, 79.5f},
                                           {GameMode::PvP, 180.f, 0.f},
                                           {GameMode::PvP, 250.f, 0.f},
                                           {GameMode::Campaign, 10.f, 0.f},
                                           {GameMode::Companion, 10.f, 0.f}}) {
        // The mode is given when a level is made, so each case needs a new one.
        remake(c.mode);
        level_->setDuration(c.duration);
        EXPECT_FLOAT_EQ(level_->getRemainingTime(), c.remaining)
            << static_cast<int>(c.mode) << " after " << c.duration;
    }
}

}  // namespace
}  // namespace fortara::testing
