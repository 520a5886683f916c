#include "engine/layout/StandardLoaders.h"

#include <string>

#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {

Node* LayerLoader::createNode(Node*, LayoutReader*) { return Layer::create(); }

Node* SceneLoader::createNode(Node*, LayoutReader*) { return Scene::create(); }

Node* SpriteLoader::createNode(Node*, LayoutReader*) { return Sprite::create(); }

void SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                               LayoutReader* reader) {
    const std::string n = name;
    if (n == "spriteFrame" || n == "displayFrame") {
        if (value) {
            static_cast<Sprite*>(node)->setSpriteFrame(value);
        }
        return;
    }
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
}

void SpriteLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                         LayoutReader* reader) {
    const std::string n = name;
    if (n == "flipX") {
        static_cast<Sprite*>(node)->setFlippedX(value);
    } else if (n == "flipY") {
        static_cast<Sprite*>(node)->setFlippedY(value);
    } else {
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

Node* LayerColorLoader::createNode(Node*, LayoutReader*) { return LayerColor::create(); }

Node* ClippingRectangleNodeLoader::createNode(Node*, LayoutReader*) { return ClippingRectangleNode::create(); }

void registerStandardLoaders(NodeLoaderLibrary& library) {
    library.registerNodeLoader("Node", NodeLoader::loader());
    library.registerNodeLoader("Layer", LayerLoader::loader());
    library.registerNodeLoader("Scene", SceneLoader::loader());
    library.registerNodeLoader("Sprite", SpriteLoader::loader());
    library.registerNodeLoader("LayerColor", LayerColorLoader::loader());
    library.registerNodeLoader("ClippingRectangleNode", ClippingRectangleNodeLoader::loader());
}

}  // namespace engine
