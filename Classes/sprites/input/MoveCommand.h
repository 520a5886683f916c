// Asks the tank to head the way the stick pointed when its dominant direction last changed.
#pragma once

#include "engine/base/Geometry.h"
#include "sprites/input/InputCommand.h"

namespace fortara {

class MoveCommand : public InputCommand {
public:
    // Released to the pool; null when it cannot be made.
    static MoveCommand* create();

    // The stick's velocity at the last change of direction.
    virtual const engine::Vec2& getVector() const { return vector_; }
    virtual void setVector(const engine::Vec2& vector) { vector_ = vector; }

    // The actor's next move: the heading of the dominant axis of the vector; nothing on a zero one.
    void execute() override;

protected:
    MoveCommand() = default;

private:
    engine::Vec2 vector_;
};

}  // namespace fortara
