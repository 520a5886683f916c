// The toolkit's loader for UI widgets: their flags, percent position and size, and the
// "block" property that attaches the handler a screen's resolver left pending.
#pragma once

#include "qv/stagekit/NodeV3Loader.h"

namespace qv {

class UiWidgetLoader : public NodeV3Loader {
public:
    ENGINE_NODE_LOADER_CREATE(UiWidgetLoader)

    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                               engine::LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent, const char* name, int value,
                                        engine::LayoutReader* reader) override;
    void onHandlePropTypeBlock(engine::Node* node, engine::Node* parent, const char* name, engine::BlockData* block,
                               engine::LayoutReader* reader) override;

protected:
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
};

}  // namespace qv
