#include "scenes/MenuLayer.h"

#include <new>

// The screen base holds its console by reference count: its constructor needs the whole class.
#include "qv/stagekit/Console.h"

#include "scenes/InterimTitle.h"

namespace fortara {

MenuLayer* MenuLayer::create() {
    auto* layer = new (std::nothrow) MenuLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

engine::Scene* MenuLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (MenuLayer* layer = create()) {
        layer->setTag(kRootTag);
        scene->addChild(layer);
    }
    return scene;
}

bool MenuLayer::init() {
    if (!SceneBase::init()) {
        return false;
    }
    renderBackground(this);
    addInterimTitle(this, kTitleKey);
    return true;
}

}  // namespace fortara
