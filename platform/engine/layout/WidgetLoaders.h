// The engine's loaders for its UI widgets and its control button, registered by default
// under the class names layout files use: "UIWidget", "UILayout", "UIText", "UIButton",
// "UIImageView", "UILoadingBar", "UIScrollView", "UIPageView" and "ControlButton" (see
// README.md for their properties). Each handles the names listed with it and passes every
// other one to its base, down to the node loader.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class NodeLoaderLibrary;

// Any widget: checks "enabled", "bright", "highlighted", "touchEnabled", "swallowTouches",
// "propagateTouchEvents", "ignoreContentAdaptWithSize", "focusEnabled"; labelled integers
// "positionType", "sizeType" (1, percent, also takes the percent from the current position or
// size within the container); points "positionPercent", "sizePercent"; "block" (a click
// listener calling the resolved selector on its target).
class WidgetLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(WidgetLoader)
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                        LayoutReader* reader) override;
    void onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                               LayoutReader* reader) override;
    void onHandlePropTypeBlock(Node* node, Node* parent, const char* name, BlockData* block,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "backgroundColorType" (labelled integer: 0 none, 1 solid, 2 gradient), "backgroundColor",
// "backgroundStartColor", "backgroundEndColor" (colours), "backgroundColorOpacity" (byte),
// "backgroundColorVector" (point), "clippingEnabled" (check).
class LayoutLoader : public WidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(LayoutLoader)
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                        LayoutReader* reader) override;
    void onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                               LayoutReader* reader) override;
    void onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                LayoutReader* reader) override;
    void onHandlePropTypeByte(Node* node, Node* parent, const char* name, std::uint8_t value,
                              LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "string" (text), "fontName" (font), "fontSize" (scaled float), "textColor" (colour, full
// alpha), "textAreaSize" (size), "textHorizontalAlignment", "textVerticalAlignment",
// "overflow" (labelled integers), "touchScaleChangeEnabled", "wordWrap" (checks).
class TextLoader : public WidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(TextLoader)
    void onHandlePropTypeText(Node* node, Node* parent, const char* name, const char* value,
                              LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                 LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                    LayoutReader* reader) override;
    void onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                LayoutReader* reader) override;
    void onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                              LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                        LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "scale9Enabled", "pressedActionEnabled" (checks); "normalSpriteFrame", "pressedSpriteFrame",
// "disabledSpriteFrame" (sprite frames); "titleText" (text or string), "titleFontName" (font),
// "titleFontSize" (scaled float), "titleColor" (colour), "titleAnchorPoint" (point),
// "zoomScale" (float).
class ButtonLoader : public WidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(ButtonLoader)
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;
    void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                     LayoutReader* reader) override;
    void onHandlePropTypeText(Node* node, Node* parent, const char* name, const char* value,
                              LayoutReader* reader) override;
    void onHandlePropTypeString(Node* node, Node* parent, const char* name, const char* value,
                                LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                 LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                    LayoutReader* reader) override;
    void onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                LayoutReader* reader) override;
    void onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                               LayoutReader* reader) override;
    void onHandlePropTypeFloat(Node* node, Node* parent, const char* name, float value,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "spriteFrame" (sprite frame), "scale9Enabled" (check).
class ImageViewLoader : public WidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(ImageViewLoader)
    void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                     LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "spriteFrame" (sprite frame), "percent" (float), "direction" (labelled integer: 0 from the
// left, 1 from the right), "scale9Enabled" (check).
class LoadingBarLoader : public WidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(LoadingBarLoader)
    void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                     LayoutReader* reader) override;
    void onHandlePropTypeFloat(Node* node, Node* parent, const char* name, float value,
                               LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                        LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "direction" (labelled integer: 0 none, 1 vertical, 2 horizontal, 3 both), "bounceEnabled",
// "scrollBarEnabled" (checks), "innerContainerSize" (size), "scrollBarPositionFromCorner"
// (point); the layout's properties too. Children go into the inner container.
class ScrollViewLoader : public LayoutLoader {
public:
    ENGINE_NODE_LOADER_CREATE(ScrollViewLoader)
    void onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                        LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;
    void onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                              LayoutReader* reader) override;
    void onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "indicatorEnabled" (check); the layout's properties too. Widget children become pages.
class PageViewLoader : public LayoutLoader {
public:
    ENGINE_NODE_LOADER_CREATE(PageViewLoader)
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "titleNormal", "titleHighlighted", "titleDisabled", "titleSelected" (strings);
// "titleFontName" (font); "titleFontSize" (scaled float); "titleColorNormal",
// "titleColorHighlighted", "titleColorDisabled" (colours); "backgroundSpriteFrameNormal",
// "backgroundSpriteFrameHighlighted", "backgroundSpriteFrameDisabled" (sprite frames);
// "preferredSize" (size); "labelAnchorPoint" (point); "zoomOnTouchDown", "enabled",
// "selected" (checks); "ccControl" (control block: the resolved selector on its target for
// the block's events).
class ControlButtonLoader : public NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(ControlButtonLoader)
    void onHandlePropTypeString(Node* node, Node* parent, const char* name, const char* value,
                                LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                 LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                    LayoutReader* reader) override;
    void onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                LayoutReader* reader) override;
    void onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                     LayoutReader* reader) override;
    void onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                              LayoutReader* reader) override;
    void onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                               LayoutReader* reader) override;
    void onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                               LayoutReader* reader) override;
    void onHandlePropTypeBlockControl(Node* node, Node* parent, const char* name, BlockControlData* block,
                                      LayoutReader* reader) override;

protected:
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// Registers the loaders above under their class names.
void registerWidgetLoaders(NodeLoaderLibrary& library);

}  // namespace engine
