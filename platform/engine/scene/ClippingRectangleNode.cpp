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
    const Mat4 transform = parentTransform * Mat4::fromAffine(getNodeToParentTransform());
    const Rect& r = clippingRegion_;
    const Vec2 corners[4] = {transform.transformPoint(r.origin),
                             transform.transformPoint(Vec2(r.getMaxX(), r.getMinY())),
                             transform.transformPoint(Vec2(r.getMinX(), r.getMaxY())),
                             transform.transformPoint(Vec2(r.getMaxX(), r.getMaxY()))};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    const Rect world(x0, y0, x1 - x0, y1 - y0);

    group_.init(getGlobalZOrder(), renderer);
    renderer->addCommand(&group_);
    renderer->pushGroup(group_.getRenderQueueID());
    // First and last in the group whatever global z the children use.
    beforeVisit_.init(std::numeric_limits<float>::lowest());
    beforeVisit_.func = [renderer, world] { renderer->pushScissor(world); };
    renderer->addCommand(&beforeVisit_);
    Node::visit(renderer, parentTransform, parentFlags);
    afterVisit_.init(std::numeric_limits<float>::max());
    afterVisit_.func = [renderer] { renderer->popScissor(); };
    renderer->addCommand(&afterVisit_);
    renderer->popGroup();
}

}  // namespace engine
