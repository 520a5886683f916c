// The engine's loaders for its own node classes, registered by default under their class
// names ("Node", "Layer", "Scene", "Sprite", "LayerColor", "ClippingRectangleNode",
// "Scale9Sprite", "Label", "Menu", "MenuItem", "MenuItemImage"). Each handles the names
// listed with it and passes every other one to its base.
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

// "clippingEnabled" (check); "contentSize" (size) also sets the clipping region to it.
class ClippingRectangleNodeLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(ClippingRectangleNodeLoader)
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader) override;
    void onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value, LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "spriteFrame" (sprite frame), "preferredSize" (size), "insetLeft", "insetTop", "insetRight",
// "insetBottom" (float, points of the picture; applied with the picture, so give them after
// it or before it, each takes effect at once).
class Scale9SpriteLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(Scale9SpriteLoader)
    void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                     LayoutReader* reader) override;
    void onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value, LayoutReader* reader) override;
    void onHandlePropTypeFloat(Node* node, Node* parent, const char* name, float value,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;

private:
    void applyInsets(Node* node) const;
    // The node being read and its insets so far (left, top, right, bottom).
    Node* node_ = nullptr;
    float insets_[4] = {0.f, 0.f, 0.f, 0.f};
};

// "string" (text), "fontName" (font), "fontSize" (scaled float), "dimensions" (size),
// "horizontalAlignment", "verticalAlignment", "overflow" (labelled integers), "textColor"
// (colour, full alpha), "wordWrap" (check).
class LabelLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(LabelLoader)
    void onHandlePropTypeText(Node* node, Node* parent, const char* name, const char* value,
                              LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                 LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                    LayoutReader* reader) override;
    void onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value, LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                        LayoutReader* reader) override;
    void onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// A menu: "enabled" (check).
class MenuLoader : public LayerLoader {
public:
    ENGINE_NODE_LOADER_CREATE(MenuLoader)
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// A menu item: "block" (its callback: the resolved selector on its target), "isEnabled" (check).
class MenuItemLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(MenuItemLoader)
    void onHandlePropTypeBlock(Node* node, Node* parent, const char* name, BlockData* block,
                               LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// An image item: "normalSpriteFrame", "selectedSpriteFrame", "disabledSpriteFrame".
class MenuItemImageLoader : public MenuItemLoader {
public:
    ENGINE_NODE_LOADER_CREATE(MenuItemImageLoader)
    void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                     LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// Registers every loader above, the widget loaders (WidgetLoaders.h) and the control button
// loader under their class names.
void registerStandardLoaders(NodeLoaderLibrary& library);

}  // namespace engine
