// The input handler over the real controls: the commands of consecutive steps as the stick and
// the fire button change, and sources that are not the controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "fixtures/controls/ControlsFixture.h"
#include "scenes/HUDLayer.h"
#include "sprites/input/InputHandler.h"

namespace fortara_test {
namespace {

using engine::Vec2;
using fortara::HUDLayer;
using fortara::InputCommand;
using fortara::InputHandler;

// Drives the input handler through the real HUD controls and compares the commands it hands back
// with those expected. Each step moves the stick, presses or lifts the fire button, calls
// handleInput once and then lets a frame pass, so the handler sees the controls as a running
// sequence. What it returns depends on the state left by the call before, which makes the order of
// steps part of the test. The second test swaps the handler's source away from the controls and
// back.
class InputHandlerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        hud_ = onStage(HUDLayer::create());
        handler_ = InputHandler::create(nullptr, hud_);
        ASSERT_NE(handler_.get(), nullptr);
    }
    // The list as letters: "m"ove, "f"ire, "i"dle; and each must be the handler's own object.
    std::string letters(const std::vector<InputCommand*>& commands) const {
        // Compares by address, so a command of the right kind but from another object becomes '?'
        // and matches no expected text. The letters keep the list's order: "mf" means the move
        // came before the fire.
        std::string text;
        for (InputCommand* command : commands) {
            text += command == handler_->getMoveCommand()   ? 'm'
                    : command == handler_->getFireCommand() ? 'f'
                    : command == handler_->getIdleCommand() ? 'i'
                                                            : '?';
        }
        return text;
    }
    Vec2 fireButtonCentre() const { return hud_->getButtonSkin()->getPosition(); }

    HUDLayer* hud_ = nullptr;
    engine::RefPtr<InputHandler> handler_;
};

// The rows form one history and can't be reordered: "left held" expects nothing only because the
// row before it already left the state at kLeft.
TEST_F(InputHandlerTest, GivesAMoveOnEachChangeOfDirectionOneIdleOnReleaseAndFireWhileTheButtonIsHeld) {
    const struct Step {
        const char* name;
        Vec2 velocity;
        bool fireHeld;
        const char* commands;
        std::int32_t state;
    } steps[] = {
        {"first step at rest", {0, 0}, false, "i", InputHandler::kReleased},
        {"still at rest", {0, 0}, false, "", InputHandler::kReleased},
        {"a tie counts as up", {0.6f, 0.6f}, false, "m", InputHandler::kUp},
        {"left", {-0.9f, 0.2f}, false, "m", InputHandler::kLeft},
        {"left held", {-0.9f, 0.2f}, false, "", InputHandler::kLeft},
        {"left, pushed further", {-1.f, -0.1f}, false, "", InputHandler::kLeft},
        {"right", {0.9f, 0.1f}, false, "m", InputHandler::kRight},
        {"up-right leans up", {0.5f, 0.8f}, false, "m", InputHandler::kUp},
        {"released", {0, 0}, false, "i", InputHandler::kReleased},
        {"still released", {0, 0}, false, "", InputHandler::kReleased},
        {"the same way again", {0.5f, 0.8f}, false, "m", InputHandler::kUp},
        {"down", {0.1f, -0.7f}, false, "m", InputHandler::kDown},
        {"fire held while released", {0, 0}, true, "if", InputHandler::kReleased},
        {"fire held at rest", {0, 0}, true, "f", InputHandler::kReleased},
        {"fire held while moving", {-0.9f, 0.f}, true, "mf", InputHandler::kLeft},
        {"fire let go", {-0.9f, 0.f}, false, "", InputHandler::kLeft},
    };
    bool fireHeld = false;
    Vec2 lastMove;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The table gives the stick as a fraction of its radius, hence the scaling.
        hud_->getJoystick()->updateVelocity(step.velocity * hud_->getJoystick()->getJoystickRadius());
        // The touch changes only when the flag does, so one press stays down over the three fire
        // rows and is lifted at "fire let go".
        if (step.fireHeld != fireHeld) {
            step.fireHeld ? press(fireButtonCentre(), 2) : lift(fireButtonCentre(), 2);
            fireHeld = step.fireHeld;
        }
        const std::vector<InputCommand*> commands = handler_->handleInput();
        EXPECT_EQ(letters(commands), step.commands);
        EXPECT_EQ(handler_->getLastState(), step.state);
        // Only a row that gave a move sets the expected vector. "left, pushed further" gives none,
        // so the vector must stay (-0.9, 0.2) and not become (-1, -0.1).
        if (letters(commands).find('m') != std::string::npos) {
            lastMove = step.velocity;
        }
        EXPECT_TRUE(handler_->getMoveCommand()->getVector().fuzzyEquals(lastMove, 1e-5f))
            << "the vector of the last change of direction";
        frames(1);
    }
}

TEST_F(InputHandlerTest, ASourceThatIsNotTheControlsGivesNoCommands) {
    // The stick is already pushed, so the empty lists below come from the source and not from
    // controls at rest.
    hud_->getJoystick()->updateVelocity({40, 0});
    engine::RefPtr<engine::Node> other(engine::Node::create());
    for (engine::Ref* source : {static_cast<engine::Ref*>(other.get()), static_cast<engine::Ref*>(nullptr)}) {
        handler_->setInputSource(source);
        EXPECT_TRUE(handler_->handleInput().empty());
        EXPECT_EQ(handler_->getLastState(), InputHandler::kNoState);
    }
    handler_->setInputSource(hud_);
    // The stick has not moved since the start, yet it counts as a change because the other sources
    // left the state at kNoState.
    EXPECT_EQ(letters(handler_->handleInput()), "m");
}

}  // namespace
}  // namespace fortara_test
