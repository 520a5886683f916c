/*
 * Each handler compares the property's name with the ones it knows, applies the value to the node,
 * and passes every other name on to the engine's loader. The z-order is the exception, as it also
 * depends on a flag kept in the loader, so the order in which properties arrive matters.
 */
#include "qv/stagekit/NodeV3Loader.h"

#include <cstring>

#include "engine/scene/Node.h"

namespace qv {

engine::Node* NodeV3Loader::createNode(engine::Node*, engine::LayoutReader*) { return engine::Node::create(); }

void NodeV3Loader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                                         engine::LayoutReader* reader) {
    // Touches the loader and not the node. It has to arrive before the "localZOrder" it is meant
    // to allow, and once true it holds for later nodes until a file sets it to false.
    if (std::strcmp(name, "localZOrderOverridden") == 0) {
        localZOrderOverridden_ = value;
    } else if (std::strcmp(name, "cascadeColorEnabled") == 0) {
        node->setCascadeColorEnabled(value);
    } else if (std::strcmp(name, "cascadeOpacityEnabled") == 0) {
        node->setCascadeOpacityEnabled(value);
    } else {
        // Without this hand-over the properties known to the base loader would be lost.
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

void NodeV3Loader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* name,
                                        std::uint8_t value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "opacity") == 0) {
        node->setOpacity(value);
    } else {
        NodeLoader::onHandlePropTypeByte(node, parent, name, value, reader);
    }
}

void NodeV3Loader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name,
                                          engine::Color3B value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "color") == 0) {
        node->setColor(value);
    } else {
        NodeLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
    }
}

void NodeV3Loader::onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const char* name, int value,
                                           engine::LayoutReader* reader) {
    // With the flag off the value is consumed here and does not reach the base loader either.
    if (std::strcmp(name, "localZOrder") == 0) {
        // Dropped unless this loader was told the file's z-orders are meant.
        if (localZOrderOverridden_) {
            node->setLocalZOrder(value);
        }
    } else {
        NodeLoader::onHandlePropTypeInteger(node, parent, name, value, reader);
    }
}

}  // namespace qv
