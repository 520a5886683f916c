#include "sprites/input/MoveCommand.h"

#include <new>

#include "sprites/input/NoTankYet.h"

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
    if (getActor()) {
        tellNoTankYet();
    }
}

}  // namespace fortara
