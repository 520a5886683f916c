// The three commands acting on a tank of a level: the heading a move asks for, standing still,
// and shots through the tank's fire interval as a local player's; then the handler's commands
// run step by step as the player's tank runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortara/sprites/BattlefieldSpritesFixture.h"
#include "fortara/sprites/battlefield/BattlefieldFixture.h"
#include "online/ServerConnector.h"
#include "scenes/HUDLayer.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/input/InputHandler.h"

namespace fortara::testing {
namespace {

using engine::Vec2;
using Sfs2X::Util::ClientTestControl;

// Shots 100 ms apart at least.
constexpr int kShootRate = 100;

// Gives the commands an enemy tank as their actor, in the place of a player's. Some tests fetch a
// command from the handler and execute it directly; step() instead goes the whole way, from the
// input source through handleInput() to the tank. Results are read from the tank's next move and
// the level's bullets.
class CommandsTest : public BattlefieldTest {
protected:
    void SetUp() override {
        BattlefieldTest::SetUp();
        tank_ = aliveEnemy({100, 100}, Direction::Up);
        tank_->setShootRate(kShootRate);
        // There is no input source yet; the tests that execute commands directly need none, and
        // the step test sets a HUD later.
        handler_ = InputHandler::create(tank_, nullptr);
        ASSERT_NE(handler_.get(), nullptr);
    }
    // Every command of the step, in order, as the player's tank runs them.
    void step() {
        for (InputCommand* command : handler_->handleInput()) {
            command->execute();
        }
    }

    Enemy* tank_ = nullptr;
    engine::RefPtr<InputHandler> handler_;
};

TEST_F(CommandsTest, AMoveAsksForTheHeadingOfItsVectorsDominantAxis) {
    MoveCommand* move = handler_->getMoveCommand();
    ASSERT_EQ(move->getActor(), tank_);
    // The larger part of the vector decides the heading and its sign the direction. On a tie the
    // vertical wins: (0.6, 0.6) gives Up and (-0.6, -0.6) gives Down.
    const struct {
        Vec2 vector;
        Direction before, after;
    } cases[] = {
        {{0.6f, 0.6f}, Direction::None, Direction::Up},    {{-0.6f, -0.6f}, Direction::None, Direction::Down},
        {{-0.9f, 0.2f}, Direction::None, Direction::Left}, {{0.9f, 0.1f}, Direction::None, Direction::Right},
        {{0.5f, 0.8f}, Direction::None, Direction::Up},    {{0.1f, -0.7f}, Direction::None, Direction::Down},
        {{0.f, 0.f}, Direction::Left, Direction::Left},  // no axis: nothing is asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.vector.x << ", " << c.vector.y);
        // Sets the heading anew for each case, so a result cannot be left over from the case
        // before. The zero vector starts from Left to show that the heading is kept.
        tank_->setNextMove(c.before);
        move->setVector(c.vector);
        move->execute();
        EXPECT_EQ(tank_->getNextMove(), c.after);
    }

    handler_->getIdleCommand()->execute();
    EXPECT_EQ(tank_->getNextMove(), Direction::None) << "idle stands still";
}

TEST_F(CommandsTest, FireShootsThroughTheTanksFireInterval) {
    FireCommand* fire = handler_->getFireCommand();
    fire->execute();
    fire->execute();
    EXPECT_EQ(level_->getBullets().size(), 1u) << "the second within the interval is refused";
    // Exactly one interval later is late enough for the next shot.
    advanceMs(kShootRate);
    fire->execute();
    EXPECT_EQ(level_->getBullets().size(), 2u);

    // Clearing the handler's actor also reaches the fire command fetched earlier.
    handler_->setActor(nullptr);
    // Lets the interval pass, so that the missing tank and not the fire rate is what holds the
    // shot back.
    advanceMs(kShootRate);
    fire->execute();
    handler_->getMoveCommand()->execute();
    EXPECT_EQ(level_->getBullets().size(), 2u) << "a command without a tank does nothing";
}

TEST_F(CommandsTest, TheHandlersCommandsSteerAndShootTheTankStepByStep) {
    // The frames are added before the HUD is created, so that its pictures can be found by name.
    for (const char* set : {"dpad", "joystick"}) {
        fortara_test::addSolidFrame(std::string(set) + "-bg.png", 128, 128);
        fortara_test::addSolidFrame(std::string(set) + "-circle.png", 64, 64);
    }
    fortara_test::addSolidFrame("action1Up.png", 55, 55);
    auto* hud = HUDLayer::create();
    scene_->addChild(hud);
    handler_->setInputSource(hud);
    softjoystick::SneakyJoystick* stick = hud->getJoystick();
    // Taken from the button itself, so the touch still hits it if the layout moves.
    const Vec2 fireAt = hud->getButtonSkin()->getPosition();

    // The push is longer along x and points left, so the first step asks for Left.
    stick->updateVelocity(Vec2(-0.9f, 0.2f) * 64.f);
    step();
    EXPECT_EQ(tank_->getNextMove(), Direction::Left);
    tank_->setNextMove(Direction::Down);  // the tank changed it itself (a slide, a message)
    step();
    EXPECT_EQ(tank_->getNextMove(), Direction::Down) << "no new move while the direction holds";

    // Letting go of the stick and pressing fire fall into the same step, which must both stop the
    // tank and shoot.
    stick->updateVelocity(Vec2::ZERO);
    director_->getOpenGLView()->injectTouchBegan(2, fireAt);
    step();
    EXPECT_EQ(tank_->getNextMove(), Direction::None);
    EXPECT_EQ(level_->getBullets().size(), 1u);
    step();
    EXPECT_EQ(level_->getBullets().size(), 1u) << "held: the fire interval holds the next shot back";
    advanceMs(kShootRate);
    step();
    EXPECT_EQ(level_->getBullets().size(), 2u);
    director_->getOpenGLView()->injectTouchEnded(2, fireAt);
    // A full interval passes after the release, so a shot still asked for would get through and be
    // counted.
    advanceMs(kShootRate);
    step();
    EXPECT_EQ(level_->getBullets().size(), 2u) << "let go";
}

TEST_F(CommandsTest, OnlineAShotIsTheLocalPlayersAndKeepsItsBullet) {
    // Set before the connector is created, so that it is pointed at the local machine.
    ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
    ServerConnector::CreateInstance();
    DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
    DataManager::getInstance().master = false;  // an enemy's shot would then leave no bullet here

    // Recording starts after the setup and covers the one shot alone.
    ClientTestControl::StartRecording();
    handler_->getFireCommand()->execute();
    const auto sent = ClientTestControl::Recorded();
    ClientTestControl::StopRecording();
    ServerConnector::DestroyInstance();
    ClientTestControl::ClearEndpointOverride();

    // Checked after the connector and the override are cleared away, because a failed ASSERT
    // leaves the test at once and would skip that cleanup.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "cmd_player_fire");
    EXPECT_EQ(level_->getBullets().size(), 1u);
}

}  // namespace
}  // namespace fortara::testing
