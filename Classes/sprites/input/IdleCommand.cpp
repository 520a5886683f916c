/*
 * Stops the bound tank by setting its next move to no direction; with no actor bound, executing it
 * does nothing, so a handler may exist before its tank.
 */
#include "sprites/input/IdleCommand.h"

#include <new>

#include "constants/Direction.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

IdleCommand* IdleCommand::create() {
    auto* command = new (std::nothrow) IdleCommand();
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

void IdleCommand::execute() {
    if (Tank* actor = getActor()) {
        actor->setNextMove(Direction::None);
    }
}

}  // namespace fortara
