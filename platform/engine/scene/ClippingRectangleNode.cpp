/*
 * Draws a node and its children through a clipped group, or as a plain node while clipping is off;
 * a hidden node draws nothing.
 */
#include "engine/scene/ClippingRectangleNode.h"

#include <algorithm>
#include <limits>

#include "engine/render/Renderer.h"

namespace engine {

ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect::ZERO); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = new ClippingRectangleNode();
    node->clippingRegion_ = clippingRegion;
    node->autorelease();
    return node;
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible()) {
        return;
    }
    if (!clippingEnabled_) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The region taken to the screen's axes (its bounding box under rotation).
    const Mat4 transform = parentTransform * Mat4::fromAffine(getNodeToParentTransform());
    // The lambda gets parentTransform, not the product computed above, because Node::visit applies
    // this node's own transform itself; passing the product would apply it twice.
    clipped_.visit(renderer, getGlobalZOrder(), transform.toAffine().applyToRect(clippingRegion_),
                   [&] { Node::visit(renderer, parentTransform, parentFlags); });
}

}  // namespace engine
