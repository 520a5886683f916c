/*
 * Carries rotations and scales between a node's own space and that of the world or an ancestor,
 * and lengths between points, pixels and dp. The node functions walk the parent chain through
 * chainBelow, then apply its totals forwards or backwards. The length functions take their ratio
 * from the director on each call, so nothing is cached.
 */
#include "NodeConversions.h"

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Node.h"
#include "qv/core/Assert.h"

namespace fortara {

namespace {

// The rotations summed and the scales multiplied from the node up to, not including, `stop`.
struct Chain {
    float rotation = 0.f;
    float scale = 1.f;
};

Chain chainBelow(const engine::Node* node, const engine::Node* stop) {
    Chain chain;
    // The node itself counts, stop does not. Rotations 10 and 20 with scales 2 and 3 below stop
    // give 30 and 6; a null node gives 0 and 1.
    for (const engine::Node* n = node; n != nullptr && n != stop; n = n->getParent()) {
        chain.rotation += n->getRotation();
        chain.scale *= n->getScale();
    }
    return chain;
}

bool isSelfOrAncestor(const engine::Node* node, const engine::Node* ancestor) {
    for (const engine::Node* n = node; n != nullptr; n = n->getParent()) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

Chain chainToAncestor(const engine::Node* node, const engine::Node* ancestor) {
    // With an ancestor off the chain, the walk would run on to the root and give world figures.
    QV_ASSERT(isSelfOrAncestor(node, ancestor));
    return chainBelow(node, ancestor);
}

// Pixels per point across the screen's width; 1 without a view.
float pixelsPerPoint() {
    auto* director = engine::Director::getInstance();
    const float window = director->getWinSize().width;
    if (director->getOpenGLView() == nullptr || window <= 0.f) {
        return 1.f;
    }
    // A frame 960 wide over a window 480 wide gives 2.
    return director->getOpenGLView()->getFrameSize().width / window;
}

}  // namespace

float convertToWorldRotation(const engine::Node* node, float r) {
    return r + chainBelow(node, nullptr).rotation;
}

float convertToAncestorRotation(const engine::Node* node, const engine::Node* ancestor, float r) {
    return r + chainToAncestor(node, ancestor).rotation;
}

float convertToNodeRotation(const engine::Node* node, float r) {
    return r - chainBelow(node, nullptr).rotation;
}

float convertToWorldScale(const engine::Node* node, float s) {
    return s * chainBelow(node, nullptr).scale;
}

float convertToAncestorScale(const engine::Node* node, const engine::Node* ancestor, float s) {
    return s * chainToAncestor(node, ancestor).scale;
}

// Undoes convertToWorldScale by dividing by the chain's product, which must not be 0.
float convertToNodeScale(const engine::Node* node, float s) {
    return s / chainBelow(node, nullptr).scale;
}

float convertPointToPixel(float v) {
    return v * pixelsPerPoint();
}

float convertPointToDp(float v) {
    return v * pixelsPerPoint();
}

float convertPixelToPoint(float v) {
    return v / pixelsPerPoint();
}

float convertDpToPoint(float v) {
    return v / pixelsPerPoint();
}

// Pixels and dp are one unit here, which is why convertPointToDp uses the same ratio as
// convertPointToPixel.
float convertDpToPixel(float v) {
    return v;
}

float convertPixelToDp(float v) {
    return v;
}

}  // namespace fortara
