#include "sprites/input/FireCommand.h"

#include <new>

#include "sprites/input/NoTankYet.h"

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
    if (getActor()) {
        tellNoTankYet();
    }
}

}  // namespace fortara
