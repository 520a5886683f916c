// The toolkit's loader for plain nodes: colour, opacity, cascading, and a local z-order that
// applies only once a node of this loader has said "localZOrderOverridden". The flag stays
// in the loader from one node to the next, as layout files rely on.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace qv {

class NodeV3Loader : public engine::NodeLoader {
public:
    ENGINE_NODE_LOADER_CREATE(NodeV3Loader)

    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                               engine::LayoutReader* reader) override;
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* name, std::uint8_t value,
                              engine::LayoutReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name, engine::Color3B value,
                                engine::LayoutReader* reader) override;
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const char* name, int value,
                                 engine::LayoutReader* reader) override;

    bool isLocalZOrderOverridden() const { return localZOrderOverridden_; }

protected:
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;

private:
    bool localZOrderOverridden_ = false;
};

}  // namespace qv
