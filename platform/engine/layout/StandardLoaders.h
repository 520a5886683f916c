// The engine's loaders for its own node classes, registered by default under their class
// names ("Node", "Layer", "Scene", "Sprite", "LayerColor", "ClippingRectangleNode").
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class NodeLoaderLibrary;

class LayerLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(LayerLoader)

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

class SceneLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(SceneLoader)

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "spriteFrame" / "displayFrame" (sprite frame), "flipX" and "flipY" (check).
class SpriteLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(SpriteLoader)
    void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                     LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

class LayerColorLoader : public LayerLoader {
public:
    ENGINE_NODE_LOADER_CREATE(LayerColorLoader)

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

class ClippingRectangleNodeLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(ClippingRectangleNodeLoader)

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// Registers every loader above under its class name.
void registerStandardLoaders(NodeLoaderLibrary& library);

}  // namespace engine
