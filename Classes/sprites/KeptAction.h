// An effect shown many times a stage (a hit flash) built once: the kept action runs again once
// it has ended, as an ended action has no target; one asked for while it runs gets one of its
// own, made anew.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace fortara {

template <typename Make>
void runKept(engine::Node& node, engine::RefPtr<engine::Action>& kept, Make&& make) {
    if (!kept || kept->getTarget() != nullptr) {
        kept = make();
    }
    node.runAction(kept.get());
}

}  // namespace fortara
