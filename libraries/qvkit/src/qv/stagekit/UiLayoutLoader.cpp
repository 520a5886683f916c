/*
 * Creates layouts and clipping rectangles for a layout file and applies the properties that need
 * more than the base loaders do. Each handler matches the property name, sets the value on the
 * node and passes names it doesn't know to a base loader; the content size of a clipping rectangle
 * is both used here and passed on.
 */
#include "qv/stagekit/UiLayoutLoader.h"

#include <cstring>

#include "engine/scene/ClippingRectangleNode.h"
#include "engine/ui/Layout.h"

namespace qv {

using engine::ui::Layout;

engine::Node* UiLayoutLoader::createNode(engine::Node*, engine::LayoutReader*) {
    Layout* layout = Layout::create();
    if (layout) {
        // The solid type is set at creation, since the background colour and opacity handlers set
        // only their own values and never the type.
        layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    }
    return layout;
}

void UiLayoutLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* name,
                                          std::uint8_t value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "backgroundColorOpacity") == 0) {
        // The unchecked cast relies on createNode having made a Layout.
        static_cast<Layout*>(node)->setBackGroundColorOpacity(value);
    } else {
        UiWidgetLoader::onHandlePropTypeByte(node, parent, name, value, reader);
    }
}

void UiLayoutLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name,
                                            engine::Color3B value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "backgroundColor") == 0) {
        static_cast<Layout*>(node)->setBackGroundColor(value);
    } else {
        UiWidgetLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
    }
}

engine::Node* ClippingRectangleNodeLoader::createNode(engine::Node*, engine::LayoutReader*) {
    return engine::ClippingRectangleNode::create();
}

void ClippingRectangleNodeLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* name,
                                                       engine::Size value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "contentSize") == 0) {
        // A content size of 200 x 80 gives the region (0, 0, 200, 80), and a later value replaces
        // it.
        static_cast<engine::ClippingRectangleNode*>(node)->setClippingRegion(
            engine::Rect(0, 0, value.width, value.height));
    }
    // Passed on in every case: the engine's loader sets the content size as usual.
    engine::NodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void ClippingRectangleNodeLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name,
                                                        bool value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "clippingEnabled") == 0) {
        static_cast<engine::ClippingRectangleNode*>(node)->setClippingEnabled(value);
    } else {
        NodeV3Loader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

}  // namespace qv
