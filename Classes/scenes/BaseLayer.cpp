/*
 * Swaps in a fresh test list; the sender is ignored.
 */
#include "scenes/BaseLayer.h"

#include "scenes/TestController.h"

namespace fortara {

void BaseLayer::menuBackCallback(engine::Ref*) {
    TestController::replaceRunningScene(TestController::scene());
}

}  // namespace fortara
