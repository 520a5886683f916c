/*
 * Builds a simple layer from three optional parts, each placed against the visible rectangle.
 * createScene wraps the layer that create makes, and init adds whichever parts could be made. A
 * missing picture is logged and the rest still appears, so init fails only when the base layer
 * does.
 */
#include "scenes/HelloWorld.h"

#include <new>

#include "constants/VisibleRect.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "qv/core/Logger.h"

HelloWorld* HelloWorld::create() {
    auto* layer = new (std::nothrow) HelloWorld();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// When the layer cannot be made, the caller still gets a scene, only an empty one.
engine::Scene* HelloWorld::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (HelloWorld* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

bool HelloWorld::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::Rect visible = VisibleRect::getVisibleRect();

    if (engine::MenuItemImage* close =
            engine::MenuItemImage::create(kCloseNormalPicture, kCloseSelectedPicture, "",
                                          [this](engine::Ref* sender) { menuCloseCallback(sender); })) {
        const engine::Size size = close->getContentSize();
        // Its bottom-right corner on the visible rectangle's, whatever its anchor.
        const engine::Vec2 anchor = close->getAnchorPoint();
        // For a 40 by 40 item with anchor (0.5, 0.5) in a visible rectangle from (0, 0) to (480,
        // 320), this gives (460, 20).
        close->setPosition(visible.getMaxX() - size.width * (1.f - anchor.x), visible.getMinY() + size.height * anchor.y);
        engine::Menu* menu = engine::Menu::create(close);
        // A menu is not at the origin by default; at zero, the item's position reads as layer
        // coordinates.
        menu->setPosition(0.f, 0.f);
        addChild(menu, kForegroundZOrder);
    } else {
        qv::core::Logger::getSystemLogger().error("HelloWorld: \"%s\" is missing; no quit button", kCloseNormalPicture);
    }

    if (engine::Label* greeting = engine::Label::createWithSystemFont(kGreeting, kGreetingFont, kGreetingFontSize)) {
        // One label height below the top: a centred label 28 high under a top edge of 320 sits at
        // 292, which leaves a gap of 14.
        greeting->setPosition(visible.getMidX(), visible.getMaxY() - greeting->getContentSize().height);
        addChild(greeting, kForegroundZOrder);
    }

    if (engine::Sprite* picture = engine::Sprite::create(kPicture)) {
        picture->setPosition(visible.getMidX(), visible.getMidY());
        addChild(picture, 0);
    } else {
        qv::core::Logger::getSystemLogger().error("HelloWorld: \"%s\" is missing", kPicture);
    }
    return true;
}

void HelloWorld::menuCloseCallback(engine::Ref*) { engine::Director::getInstance()->end(); }
