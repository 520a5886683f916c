// The battlefield's per-step snapshot of the player's input: once a step it reads the on-screen
// controls and answers the commands for this step: a move when the stick's dominant direction
// changes, an idle when the stick is let go, a fire on every step the fire button is held. The
// same three command objects are handed out every step. It never reads touches itself.
// Engine thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "sprites/input/FireCommand.h"
#include "sprites/input/IdleCommand.h"
#include "sprites/input/MoveCommand.h"

namespace fortara {

class Tank;

class InputHandler : public engine::Ref {
public:
    // The last stick state acted on.
    enum State : std::int32_t {
        kNoState = 0,
        kLeft = 1,
        kRight = 2,
        kUp = 3,
        kDown = 4,
        kReleased = 5,
    };

    // A handler whose commands act on `actor` (not owned), reading `source` (not owned; only
    // the controls, a HUDLayer, give commands). Released to the pool; null when it cannot be made.
    static InputHandler* create(Tank* actor, engine::Ref* source);

    // This step's commands, in the order to execute them; the list holds no references.
    virtual std::vector<InputCommand*> handleInput();
    // Makes the three commands; no source yet, no state yet.
    virtual bool init();
    virtual engine::Ref* getInputSource() const { return inputSource_; }
    virtual void setInputSource(engine::Ref* source) { inputSource_ = source; }

    // Binds all three commands to another tank.
    void setActor(Tank* actor);
    // The stick state of a velocity: left, right, up or down by the dominant axis (a tie is
    // vertical); no state for (0, 0).
    static std::int32_t getState(const engine::Vec2& velocity);

    std::int32_t getLastState() const { return lastState_; }
    MoveCommand* getMoveCommand() const { return moveCommand_.get(); }
    FireCommand* getFireCommand() const { return fireCommand_.get(); }
    IdleCommand* getIdleCommand() const { return idleCommand_.get(); }

protected:
    InputHandler() = default;

private:
    engine::Ref* inputSource_ = nullptr;
    engine::RefPtr<MoveCommand> moveCommand_;
    engine::RefPtr<FireCommand> fireCommand_;
    engine::RefPtr<IdleCommand> idleCommand_;
    std::int32_t lastState_ = kNoState;
};

}  // namespace fortara
