#include "scenes/InstantGameLayer.h"

#include <new>

// The screen base holds its console by reference count: its constructor needs the whole class.
#include "qv/stagekit/Console.h"

#include "scenes/InterimTitle.h"

namespace fortara {

InstantGameLayer* InstantGameLayer::create(int stage) {
    auto* layer = new (std::nothrow) InstantGameLayer();
    if (!layer) {
        return nullptr;
    }
    layer->stage_ = stage;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::Scene* InstantGameLayer::scene(int stage) {
    engine::Scene* scene = engine::Scene::create();
    if (InstantGameLayer* layer = create(stage)) {
        layer->setTag(kRootTag);
        scene->addChild(layer);
    }
    return scene;
}

bool InstantGameLayer::init() {
    if (!SceneBase::init()) {
        return false;
    }
    renderBackground(this);
    addInterimTitle(this, kTitleKey);
    return true;
}

}  // namespace fortara
