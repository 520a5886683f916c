/*
 * Keeps the pieces of a panel inside its margins when their size or the panel's changes. remember
 * records each child's place and scale as laid out and must come before fit, which starts from
 * those records each time, then shrinks, shifts and finally lowers the pieces. Boxes are measured
 * over a piece's whole visible subtree, in the panel's space.
 */
#include "sprites/PanelFitter.h"

#include <algorithm>
#include <limits>

#include "engine/scene/Node.h"

namespace fortara {

namespace {

struct Extent {
    // Starts inside out, so the first corner sets all four sides and an extent without corners
    // reads as empty.
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();
    bool empty() const { return minX > maxX; }
};

// `toSpace` is the space's world-to-node transform. Each transform is taken once (the HUD fits
// its panels whenever a text changes); applied as the node's own conversions apply them.
void addBoxes(engine::Node* node, const engine::AffineTransform& toSpace, Extent& extent) {
    // Hides the whole subtree from the measure, as children of a hidden node are not drawn.
    if (!node->isVisible()) {
        return;
    }
    const engine::Size size = node->getContentSize();
    if (size.width > 0.f && size.height > 0.f) {
        const engine::AffineTransform toWorld = node->getNodeToWorldTransform();
        // All four corners are needed: under a rotation any of them can be the outermost.
        const engine::Vec2 corners[] = {{0.f, 0.f}, {size.width, 0.f}, {0.f, size.height}, {size.width, size.height}};
        for (const engine::Vec2& corner : corners) {
            const engine::Vec2 at = toSpace.apply(toWorld.apply(corner));
            extent.minX = std::min(extent.minX, at.x);
            extent.maxX = std::max(extent.maxX, at.x);
            extent.minY = std::min(extent.minY, at.y);
            extent.maxY = std::max(extent.maxY, at.y);
        }
    }
    for (engine::Node* child : node->getChildren()) {
        addBoxes(child, toSpace, extent);
    }
}

}  // namespace

// A null argument or nothing visible with a size gives a zero rectangle.
engine::Rect PanelFitter::boxIn(engine::Node* node, engine::Node* space) {
    Extent extent;
    if (node && space) {
        addBoxes(node, space->getWorldToNodeTransform(), extent);
    }
    if (extent.empty()) {
        return {};
    }
    return {extent.minX, extent.minY, extent.maxX - extent.minX, extent.maxY - extent.minY};
}

void PanelFitter::remember(engine::Node* panel, bool keepRightEdge) {
    panel_ = panel;
    keepRightEdge_ = keepRightEdge;
    // Children added later are not fitted until remember is called again.
    homes_.clear();
    if (!panel) {
        return;
    }
    authoredWidth_ = panel->getContentSize().width;
    for (engine::Node* child : panel->getChildren()) {
        homes_.push_back({child, child->getPosition(), child->getScaleX(), child->getScaleY()});
    }
}

void PanelFitter::fit() const {
    if (!panel_) {
        return;
    }
    const float width = panel_->getContentSize().width;
    const float room = width - 2.f * kMarginPoints;
    // A panel authored 200 wide and now 240 moves each piece 40 to the right, keeping its distance
    // from the right edge.
    const float edgeShift = keepRightEdge_ ? width - authoredWidth_ : 0.f;
    for (const Home& home : homes_) {
        engine::Node* piece = home.node;
        // Back to the recorded state first, so repeated fits do not pile up shifts and shrinks.
        piece->setPosition(home.position + engine::Vec2(edgeShift, 0.f));
        piece->setScaleX(home.scaleX);
        piece->setScaleY(home.scaleY);
        if (!piece->isVisible() || room <= 0.f) {
            continue;
        }
        engine::Rect box = boxIn(piece, panel_);
        if (box.size.width <= 0.f) {
            continue;
        }
        if (box.size.width > room) {
            // About its own place: the piece's origin stays where the layout put it.
            const float shrink = room / box.size.width;
            piece->setScaleX(home.scaleX * shrink);
            piece->setScaleY(home.scaleY * shrink);
            // Measured again, because scaling about the piece's origin moves the box's edges.
            box = boxIn(piece, panel_);
        }
        float shift = 0.f;
        // With a margin of 4, a box starting at -6 is shifted by 10.
        if (box.getMinX() < kMarginPoints) {
            shift = kMarginPoints - box.getMinX();
        } else if (box.getMaxX() > width - kMarginPoints) {
            shift = width - kMarginPoints - box.getMaxX();
        }
        if (shift != 0.f) {
            // The shift is in the panel's space; the piece moves in its parent's, the panel's.
            piece->setPositionX(piece->getPositionX() + shift);
        }
    }
    if (topInset_ <= 0.f) {
        return;
    }
    // One drop for all, so the pieces keep their order and their spacing.
    const float top = panel_->getContentSize().height - topInset_;
    float overflow = 0.f;
    // Finds the piece that reaches highest: with a height of 100 and an inset of 10, a top at 96
    // lowers all pieces by 6, hidden ones included.
    for (const Home& home : homes_) {
        if (home.node->isVisible()) {
            overflow = std::max(overflow, boxIn(home.node, panel_).getMaxY() - top);
        }
    }
    if (overflow > 0.f) {
        for (const Home& home : homes_) {
            home.node->setPositionY(home.node->getPositionY() - overflow);
        }
    }
}

}  // namespace fortara
