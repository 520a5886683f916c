#include "sprites/input/IdleCommand.h"

#include <new>

#include "sprites/input/NoTankYet.h"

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
    if (getActor()) {
        tellNoTankYet();
    }
}

}  // namespace fortara
