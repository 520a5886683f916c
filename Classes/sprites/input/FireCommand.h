// Asks the tank for a shot of the local player; the tank's fire interval decides whether it goes.
#pragma once

#include "sprites/input/InputCommand.h"

namespace fortara {

class FireCommand : public InputCommand {
public:
    // Released to the pool; null when it cannot be made.
    static FireCommand* create();
    void execute() override;

protected:
    FireCommand() = default;
};

}  // namespace fortara
