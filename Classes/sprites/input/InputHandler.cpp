/*
 * Turns the HUD's stick and fire button into a short command list per call. Moves and idles come
 * on a change: lastState_ holds the last direction or release acted on, so a stick held one way
 * yields a single move, while a held fire button yields a shot request on every call. The three
 * command objects are made in init and must exist before setActor can bind them.
 */
#include "sprites/input/InputHandler.h"

#include <cmath>
#include <new>

#include "scenes/HUDLayer.h"

namespace fortara {

InputHandler* InputHandler::create(Tank* actor, engine::Ref* source) {
    auto* handler = new (std::nothrow) InputHandler();
    if (!handler) {
        return nullptr;
    }
    if (!handler->init()) {
        delete handler;
        return nullptr;
    }
    // Has to follow init: setActor passes over null commands, so an earlier call would bind
    // nothing.
    handler->setActor(actor);
    handler->setInputSource(source);
    handler->autorelease();
    return handler;
}

bool InputHandler::init() {
    moveCommand_ = MoveCommand::create();
    fireCommand_ = FireCommand::create();
    idleCommand_ = IdleCommand::create();
    inputSource_ = nullptr;
    lastState_ = kNoState;
    return moveCommand_ && fireCommand_ && idleCommand_;
}

void InputHandler::setActor(Tank* actor) {
    for (InputCommand* command :
         {static_cast<InputCommand*>(moveCommand_.get()), static_cast<InputCommand*>(fireCommand_.get()),
          static_cast<InputCommand*>(idleCommand_.get())}) {
        if (command) {
            command->setActor(actor);
        }
    }
}

std::int32_t InputHandler::getState(const engine::Vec2& velocity) {
    // The comparison is strict, so (0.5, -0.5) is no horizontal case and falls through to kDown.
    const bool horizontal = std::fabs(velocity.x) > std::fabs(velocity.y);
    if (horizontal) {
        return velocity.x < 0.f ? kLeft : kRight;
    }
    if (velocity.y > 0.f) {
        return kUp;
    }
    if (velocity.y < 0.f) {
        return kDown;
    }
    return kNoState;
}

std::vector<InputCommand*> InputHandler::handleInput() {
    std::vector<InputCommand*> commands;
    auto* controls = dynamic_cast<HUDLayer*>(inputSource_);
    if (!controls) {
        return commands;
    }
    const softjoystick::SneakyJoystick* stick = controls->getJoystick();
    const engine::Vec2 velocity = stick ? stick->getVelocity() : engine::Vec2::ZERO;
    if (velocity == engine::Vec2::ZERO) {
        // A fresh handler holds kNoState, so a stick at rest gives one idle on the first call too.
        if (lastState_ != kReleased) {
            lastState_ = kReleased;
            commands.push_back(idleCommand_.get());
        }
    } else {
        // A velocity no direction fits (not-a-number) changes nothing.
        const std::int32_t candidate = getState(velocity);
        // From (0.9, 0.1) to (0.7, 0.3) the state stays kRight: no command, and the stored vector
        // keeps its old value.
        if (candidate != kNoState && candidate != lastState_) {
            moveCommand_->setVector(velocity);
            commands.push_back(moveCommand_.get());
            lastState_ = candidate;
        }
    }
    const softjoystick::SneakyButton* fire = controls->getButtonFire();
    if (fire && fire->getIsActive()) {
        commands.push_back(fireCommand_.get());
    }
    return commands;
}

}  // namespace fortara
