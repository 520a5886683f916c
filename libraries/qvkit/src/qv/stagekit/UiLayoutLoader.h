// The toolkit's loader for UI layouts: a solid background whose colour and opacity the file
// gives; "color" and "opacity" still colour the node itself.
#pragma once

#include "qv/stagekit/UiWidgetLoader.h"

namespace qv {

class UiLayoutLoader : public UiWidgetLoader {
public:
    ENGINE_NODE_LOADER_CREATE(UiLayoutLoader)

    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* name, std::uint8_t value,
                              engine::LayoutReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name, engine::Color3B value,
                                engine::LayoutReader* reader) override;

protected:
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
};

// The toolkit's loader for clipping-rectangle nodes: "contentSize" also sets the clipping
// region, from (0, 0).
class ClippingRectangleNodeLoader : public NodeV3Loader {
public:
    ENGINE_NODE_LOADER_CREATE(ClippingRectangleNodeLoader)

    void onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* name, engine::Size value,
                              engine::LayoutReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                               engine::LayoutReader* reader) override;

protected:
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
};

}  // namespace qv
