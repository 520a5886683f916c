// Small helpers the lobby object's source files share: its logger, the window centre its
// toasts stand at, running a slot from a copy, and the guard of its boundaries.
#pragma once

#include <exception>
#include <utility>

#include "engine/director/Director.h"
#include "qv/core/Logger.h"

namespace fortara::lobby_support {

inline const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

inline engine::Vec2 windowCentre() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    return {size.width / 2.f, size.height / 2.f};
}

// Runs a slot from a copy: the function may replace its own slot while it runs.
template <typename Function, typename... Arguments>
void runSlot(const Function& slot, Arguments&&... arguments) {
    if (slot) {
        const Function copy = slot;
        copy(std::forward<Arguments>(arguments)...);
    }
}

// Server event handlers and engine-queue tasks end here: nothing thrown leaves them.
template <typename Body>
void guarded(const char* signature, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        logger().error("%s threw: %s", signature, e.what());
    } catch (...) {
        logger().error("%s threw", signature);
    }
}

}  // namespace fortara::lobby_support
