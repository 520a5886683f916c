// How a skin swaps one of its held pictures or controls.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace softjoystick {

// Takes `replacement` in place of `held` as a child of `skin` at `z`: the old child leaves with
// its clean-up and its reference goes, the new one is held and added.
template <class T>
void replaceSkinChild(engine::Node& skin, engine::RefPtr<T>& held, T* replacement, int z) {
    if (held.get() == replacement) {
        return;
    }
    if (held) {
        held->removeFromParentAndCleanup(true);
    }
    held = replacement;
    if (replacement) {
        skin.addChild(replacement, z);
    }
}

}  // namespace softjoystick
