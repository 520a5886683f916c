// Asks the tank to stand still (the stick was let go).
#pragma once

#include "sprites/input/InputCommand.h"

namespace fortara {

class IdleCommand : public InputCommand {
public:
    // Released to the pool; null when it cannot be made.
    static IdleCommand* create();
    void execute() override;

protected:
    IdleCommand() = default;
};

}  // namespace fortara
