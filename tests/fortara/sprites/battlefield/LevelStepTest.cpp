// The level step: its order as small scenes (players and the out count, enemies and kamikaze
// tanks dropped, win and lose, bullets and pickups dropped, no step outside play), a busy step
// under the sanitizers, and a pickup's life on the field.
#include <functional>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/input/InputHandler.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara::testing {
namespace {

// Holds the fire button down: a fire command every step.
class FiringHandler : public InputHandler {
public:
    // The handler is autoreleased before init, so the caller gets it without owning it. Whoever
    // keeps it beyond the current pool has to hold its own reference.
    static FiringHandler* make(Tank* actor) {
        auto* handler = new FiringHandler();
        handler->autorelease();
        handler->init();
        handler->setActor(actor);
        return handler;
    }
    std::vector<InputCommand*> handleInput() override { return {getFireCommand()}; }
};

// Every test here starts from a level already in play with one tank waiting in the queue. The
// helpers put actors straight into the states a scene needs, so a single update shows what the
// step does with them, without waiting for a fight to produce them.
class LevelStepTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // A level is made in the state New, in which update does nothing, so the state is put to
        // Playing by hand before any step.
        level_->putState(Level::Playing);
        // One tank still to come keeps a scene from being won unless it means to be.
        level_->queue().push_back(kBasicKind);
    }

    // Each of its own kind: a level lists one tank per kind.
    Player* deadPlayer(int lives, std::int64_t kind) {
        // The tank is first brought up alive and then marked dead, so the step finds a death it
        // has not dealt with yet. The lives are those left at that moment: with 1 the step spends
        // it and the tank waits to spawn, with 0 the player is out.
        Player* player = alivePlayer({300, 40}, kind);
        player->setStateLive(TankState::Dead);
        player->setLives(lives);
        return player;
    }
    BoomTank* listedBoomTank(const engine::Vec2& position) {
        BoomTank* tank = BoomTank::create(level_, 60, 10);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_NE(tank, nullptr);
        tank->setPosition(position);
        // The tank goes both on the map and into the level's list. The step has to undo both, and
        // the scenes check the parent and the list separately.
        level_->getMap()->addChild(tank, 9);
        level_->addBoomTank(tank);
        return tank;
    }
    Bullet* listedBullet(Tank* owner, const engine::Vec2& position, Direction heading) {
        Bullet* bullet = Bullet::create(level_, owner, position, heading, BulletType::Tank, 1.f, 190.f, 0.f, 0.f);
        EXPECT_NE(bullet, nullptr);
        // Creating a bullet does not put it in the level's list. Without this line the step would
        // not walk it, and the checks on the list would have nothing to find.
        level_->getBullets().push_back(bullet);
        return bullet;
    }
};

TEST_F(LevelStepTest, OneStepRunsItsPhasesInOrder) {
    // Each scene: what the field holds, one step, and what the step must leave.
    const std::vector<std::pair<const char*, std::function<void()>>> scenes = {
        {"two players of which one has lives left go on",
         [this] {
             // One player with no lives is not a loss while the other can return. The second one's
             // life goes from 1 to 0 in this step and its state becomes NotSpawned, and the enemy
             // still moves because play goes on.
             Player* out = deadPlayer(0, 0);
             Player* back = deadPlayer(1, 1);
             Enemy* enemy = listedEnemy({200, 300}, Direction::Right);
             enemy->setNextMove(Direction::Right);
             level_->update(kStep);
             EXPECT_EQ(level_->getState(), Level::Playing);
             EXPECT_FALSE(out->isVisible()) << "out of lives: hidden";
             EXPECT_EQ(back->getLives(), 0);
             EXPECT_EQ(back->getStateLive(), TankState::NotSpawned);
             EXPECT_GT(enemy->getPositionX(), 200.f) << "the enemy took its step";
         }},
        {"both players without lives lose before any enemy moves",
         [this] {
             deadPlayer(0, 0);
             deadPlayer(0, 1);
             // The enemy has a move set and would drive if its turn came. Its position is compared
             // exactly, so a loss decided after the enemies' walk would show up here.
             Enemy* enemy = listedEnemy({200, 300}, Direction::Right);
             enemy->setNextMove(Direction::Right);
             level_->update(kStep);
             EXPECT_EQ(level_->getState(), Level::Ended);
             EXPECT_FALSE(level_->getDone());
             EXPECT_EQ(enemy->getPosition(), engine::Vec2(200, 300));
         }},
        {"no players at all lose",
         [this] {
             // An empty list of players counts like one in which everyone is out. Any scene meant
             // to stay in play therefore needs a player on the field.
             level_->update(kStep);
             EXPECT_EQ(level_->getState(), Level::Ended);
             EXPECT_FALSE(level_->getDone());
         }},
        {"a dead enemy and a dead kamikaze tank are dropped and leave the map",
         [this] {
             alivePlayer({40, 40});
             // The references keep the two dropped nodes alive after the list and the map let go
             // of them; otherwise asking for their parent afterwards would read freed memory. The
             // running tank needs none, as it stays listed.
             engine::RefPtr<Enemy> enemy(listedEnemy({200, 300}));
             enemy->setStateLive(TankState::Dead);
             engine::RefPtr<BoomTank> tank(listedBoomTank({100, 300}));
             tank->setState(TankState::Dead);
             BoomTank* running = listedBoomTank({300, 300});
             level_->update(kStep);
             EXPECT_TRUE(level_->getEnemies().empty());
             EXPECT_EQ(level_->getBoomTanks(), std::vector<BoomTank*>{running});
             EXPECT_EQ(enemy->getParent(), nullptr);
             EXPECT_EQ(tank->getParent(), nullptr);
             // No enemy is left on the field here, but the queue still holds the tank pushed
             // before the scene, so this is not a win.
             EXPECT_EQ(level_->getState(), Level::Playing);
         }},
        {"no enemy on the field, an empty queue and no boss win; bullets wait",
         [this] {
             Player* player = alivePlayer({40, 40});
             // Emptying the queue removes the last thing that holds back the win. The level ends
             // with getDone true, where the losing scenes end with it false.
             level_->queue().clear();
             Bullet* spent = listedBullet(player, {200, 200}, Direction::Up);
             // A spent bullet would be dropped by an ordinary step. Finding it still listed shows
             // that the win is decided, and the step left, before the bullets are walked.
             spent->destroy();
             level_->update(kStep);
             EXPECT_EQ(level_->getState(), Level::Ended);
             EXPECT_TRUE(level_->getDone());
             EXPECT_EQ(level_->getBullets(), std::vector<Bullet*>{spent}) << "not stepped in the ending step";
         }},
        {"a destroyed base loses",
         [this] {
             alivePlayer({40, 40});
             // A player is alive and a tank is still queued, so the destroyed base is the one
             // thing in this scene that can end the level.
             castleAt({208, 16})->setState(CastleState::Destroyed);
             level_->update(kStep);
             EXPECT_EQ(level_->getState(), Level::Ended);
             EXPECT_FALSE(level_->getDone());
         }},
        {"spent bullets and inactive pickups are dropped and removed",
         [this] {
             Player* player = alivePlayer({40, 40});
             engine::RefPtr<Bullet> spent(listedBullet(player, {200, 200}, Direction::Up));
             spent->destroy();
             Bullet* flying = listedBullet(player, {100, 100}, Direction::Up);
             engine::RefPtr<Bonus> retired(pickupAt(BonusType::Helmet, {300, 300}));
             retired->setActive(false);
             Bonus* live = pickupAt(BonusType::Tank, {300, 200});
             level_->update(kStep);
             EXPECT_EQ(level_->getBullets(), std::vector<Bullet*>{flying});
             EXPECT_GT(flying->getPositionY(), 100.f) << "the flying one stepped";
             EXPECT_EQ(spent->getParent(), nullptr);
             EXPECT_EQ(level_->getBonuses(), std::vector<Bonus*>{live});
             EXPECT_EQ(retired->getParent(), nullptr);
         }},
        {"a level that is not playing does not step",
         [this] {
             for (const std::int32_t state : {Level::New, Level::Paused, Level::Ended}) {
                 level_->putState(state);
                 engine::RefPtr<Enemy> enemy(listedEnemy({200, 300}));
                 // The dead enemy is the probe: a step in play would drop it. A list that still
                 // holds one enemy shows that the step did not get as far as the enemies.
                 enemy->setStateLive(TankState::Dead);
                 level_->update(kStep);
                 EXPECT_EQ(level_->getDuration(), 0.f) << state;
                 EXPECT_EQ(level_->getEnemies().size(), 1u) << state;
                 EXPECT_EQ(level_->getState(), state);
                 // The same level serves all three states, so the list is emptied between them;
                 // otherwise the second round would count 2 enemies where 1 is expected.
                 level_->getEnemies().clear();
             }
         }},
    };
    for (const auto& [name, scene] : scenes) {
        // The trace adds the scene's name to each failure, since the checks sit in lambdas that
        // would otherwise not say which row they belong to. The level is removed from the scene
        // before level_ is overwritten, while there is still a pointer to it.
        SCOPED_TRACE(name);
        // A fresh level for each scene, the way the fixture makes its own.
        level_->removeFromParent();
        level_ = OpenLevel::make(GameMode::Campaign);
        ASSERT_NE(level_, nullptr);
        scene_->addChild(level_);
        quieten(level_);
        // The new level has none of what SetUp gave the first one, so the state and the queued
        // tank are set again. An ASSERT above this point ends the whole test, not just one scene.
        level_->putState(Level::Playing);
        level_->queue().push_back(kBasicKind);
        scene();
    }
}

TEST_F(LevelStepTest, APreviewNeverSteps) {
    level_->removeFromParent();
    level_ = OpenLevel::make(GameMode::None);
    ASSERT_NE(level_, nullptr);
    scene_->addChild(level_);
    quieten(level_);
    // The state is Playing and there are no players, which ends a campaign level in one step. Here
    // the mode None is what keeps both the state and the duration as they were.
    level_->putState(Level::Playing);
    level_->update(kStep);
    EXPECT_EQ(level_->getDuration(), 0.f);
    EXPECT_EQ(level_->getState(), Level::Playing) << "no players, yet not lost";
}

TEST_F(LevelStepTest, EachStepAddsItsTimeToTheDuration) {
    // A living player keeps the level in play over both updates; without one the first would end
    // it and the second would add nothing.
    alivePlayer({40, 40});
    level_->update(0.25f);
    level_->update(0.5f);
    EXPECT_FLOAT_EQ(level_->getDuration(), 0.75f);
}

// An enemy dropped as it dies, a bullet dropped as it dies and a player's shot appended, all in
// the same steps: the sanitizers watch the walks and the freed nodes.
TEST_F(LevelStepTest, AStepWhereAnEnemyDiesABulletDiesAndAPlayerFires) {
    Player* player = spawnedPlayer({300, 40});
    player->setInputHandler(FiringHandler::make(player));
    Enemy* enemy = listedEnemy({200, 300});
    // The enemy's own shells outlive it: a flying one and a spent one.
    Bullet* orphan = listedBullet(enemy, {100, 100}, Direction::Up);
    // Three bullets are in play during the first step: the orphan, this spent one and the player's
    // shot. The spent one goes and the shot is appended at the back, which leaves 2 with the
    // orphan in front.
    listedBullet(enemy, {150, 100}, Direction::Up)->destroy();
    enemy->setStateLive(TankState::Dead);
    advanceMs(5000);

    level_->update(kStep);
    EXPECT_TRUE(level_->getEnemies().empty());
    ASSERT_EQ(level_->getBullets().size(), 2u) << "the orphan and the player's new shot";
    EXPECT_EQ(level_->getBullets().front(), orphan);
    EXPECT_EQ(level_->getBullets().back()->getOwner(), player);
    EXPECT_GT(level_->getBullets().back()->getPositionY(), player->getPositionY()) << "stepped on being appended";

    // Each round moves the clock, the level and the director on together. The firing handler keeps
    // asking for shots, so the list of bullets goes on changing over 120 further steps. Play lasts
    // with no enemy on the field because one tank is still queued.
    for (int i = 0; i < 120; ++i) {
        advanceMs(17);
        level_->update(kStep);
        director_->stepFrame(kStep);
    }
    EXPECT_EQ(level_->getState(), Level::Playing);
    for (Bullet* bullet : level_->getBullets()) {
        EXPECT_NE(bullet->getState(), BulletState::Dead) << "spent bullets leave at the next step";
    }
}

TEST_F(LevelStepTest, APickupStaysUntilRetiredThenLeavesAtTheNextStep) {
    alivePlayer({40, 40});
    Bonus* first = Bonus::create(BonusType::Helmet);
    ASSERT_NE(first, nullptr);
    first->setActive(true);
    first->setPosition(300, 300);
    // The extra reference lets the test ask the first pickup for its parent after the level has
    // dropped it.
    engine::RefPtr<Bonus> held(first);
    level_->addBonus(first);
    // A minute on the field: no time limit.
    for (int i = 0; i < 3600; ++i) {
        level_->update(kStep);
        director_->stepFrame(kStep);
    }
    ASSERT_EQ(level_->getBonuses(), std::vector<Bonus*>{first});
    EXPECT_TRUE(first->getActive());
    EXPECT_EQ(first->getParent(), level_->getMap());

    Bonus* second = Bonus::create(BonusType::Tank);
    ASSERT_NE(second, nullptr);
    second->setActive(true);
    second->setPosition(200, 300);
    // Adding a pickup clears the active flag of the earlier one at once, but the list and the map
    // are tidied in the level's next update. Hence the flag is checked before that update and the
    // list and the parent after it.
    level_->addBonus(second);
    EXPECT_FALSE(first->getActive()) << "retired by the next one";
    level_->update(kStep);
    EXPECT_EQ(level_->getBonuses(), std::vector<Bonus*>{second});
    EXPECT_EQ(first->getParent(), nullptr);
}

}  // namespace
}  // namespace fortara::testing
