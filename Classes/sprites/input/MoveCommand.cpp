/*
 * Reduces the stored stick vector to one of four headings and gives it to the actor as its next
 * move. The vector has to be set before the command is executed, since execute reads nothing else
 * of the input.
 */
#include "sprites/input/MoveCommand.h"

#include <cmath>
#include <new>

#include "constants/Direction.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

MoveCommand* MoveCommand::create() {
    auto* command = new (std::nothrow) MoveCommand();
    if (!command) {
        return nullptr;
    }
    if (!command->init()) {
        delete command;
        return nullptr;
    }
    command->autorelease();
    return command;
}

void MoveCommand::execute() {
    Tank* actor = getActor();
    if (!actor) {
        return;
    }
    // The dominant axis decides, a tie going to the vertical one, as the handler's states do.
    Direction heading = Direction::None;
    // (-0.8, 0.3) gives Left; the tie (0.6, 0.6) fails this test and gives Up.
    if (std::fabs(vector_.x) > std::fabs(vector_.y)) {
        heading = vector_.x < 0.f ? Direction::Left : Direction::Right;
    } else if (vector_.y < 0.f) {
        heading = Direction::Down;
    } else if (vector_.y > 0.f) {
        heading = Direction::Up;
    }
    if (isHeading(heading)) {
        actor->setNextMove(heading);
    }
}

}  // namespace fortara
