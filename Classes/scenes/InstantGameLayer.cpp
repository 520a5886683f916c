/*
 * Builds the battle scene with this class as its root, by handing the shared readScene a factory
 * that creates an InstantGameLayer, then checking the type of what comes back.
 */
#include "scenes/InstantGameLayer.h"

#include <new>

#include "qv/core/Logger.h"
// The screen base holds its console by reference count: its constructor needs the whole class.
#include "qv/stagekit/Console.h"

namespace fortara {

engine::Scene* InstantGameLayer::scene(int stage) {
    return sceneHolding(openNode(stage), kRootTag);
}

InstantGameLayer* InstantGameLayer::openNode(int stage) {
    GameLayer* root = readScene(kMode, stage, [](HUDLayer* hud) { return InstantGameLayer::create(hud, kMode); });
    auto* layer = dynamic_cast<InstantGameLayer*>(root);
    // A null root passes through without this line; it is logged here just when a battle scene was
    // read but is not of this class.
    if (root && !layer) {
        qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave a battle scene of another kind", __PRETTY_FUNCTION__,
                                                  kLayoutFile);
    }
    return layer;
}

InstantGameLayer* InstantGameLayer::create(HUDLayer* hud, GameMode mode) {
    auto* layer = new (std::nothrow) InstantGameLayer();
    if (!layer) {
        return nullptr;
    }
    if (!layer->initWithParams(hud, mode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

}  // namespace fortara
