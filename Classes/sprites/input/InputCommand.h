// One thing the player asks of a tank in a level step; the input handler hands the same command
// objects out step after step, and the player's tank executes them in order.
#pragma once

#include "engine/base/Ref.h"

namespace fortara {

class Tank;

class InputCommand : public engine::Ref {
public:
    // The tank the command acts on; not owned.
    virtual Tank* getActor() const { return actor_; }
    virtual void setActor(Tank* actor) { actor_ = actor; }
    virtual void execute() = 0;
    // The set-up step run at creation; nothing to set up.
    virtual bool init() { return true; }

protected:
    InputCommand() = default;

private:
    Tank* actor_ = nullptr;
};

}  // namespace fortara
