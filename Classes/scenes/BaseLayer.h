// The base of the developer layers beside the test list: a plain engine layer (no screen base,
// so no console of its own) with a back operation that returns to the test list.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace fortara {

class BaseLayer : public engine::Layer {
public:
    // Replaces the running scene with a new test list through the list's transition.
    virtual void menuBackCallback(engine::Ref* sender);

protected:
    BaseLayer() = default;
};

}  // namespace fortara
