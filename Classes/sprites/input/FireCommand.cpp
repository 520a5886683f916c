#include "sprites/input/FireCommand.h"

#include <new>

#include "constants/Direction.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

FireCommand* FireCommand::create() {
    auto* command = new (std::nothrow) FireCommand();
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

void FireCommand::execute() {
    if (Tank* actor = getActor()) {
        // A shot of the local player; the tank's fire interval may refuse it.
        actor->fire(false, true);
    }
}

}  // namespace fortara
