// A developer layer meant to hold a battle screen with reset and game-over buttons. No screen
// of the game builds one: the test list's "TestLayer" entry opens the empty scene scene()
// returns. Engine thread only.
#pragma once

#include "engine/scene/Scene.h"
#include "scenes/BaseLayer.h"

namespace fortara {

class TestLayer : public BaseLayer {
public:
    // A new, empty scene.
    static engine::Scene* scene();

protected:
    TestLayer() = default;
};

}  // namespace fortara
