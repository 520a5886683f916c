// The root of a screen's tree; the director runs one scene at a time.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    // Sized to the director's design resolution, anchored in the middle.
    bool init() override;

protected:
    Scene() = default;
};

// A full-screen node, placed by its lower-left corner.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

}  // namespace engine
