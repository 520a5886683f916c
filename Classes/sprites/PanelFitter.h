// Keeps the pieces of a side panel inside the panel's width, whatever width the frame leaves it
// (a 4:3 tablet leaves the battle's side panels a quarter of what a 3:2 phone does). The pieces
// are the panel's direct children (a text, a group of texts, a flag, a menu): each goes back to
// the place and scale the layout gave it, then one wider than the panel is scaled down about its
// place and one that reaches past an edge moves in. Pieces that fit stay where the layout put them.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine

namespace fortara {

class PanelFitter {
public:
    // Points kept free at each edge of the panel.
    static constexpr float kMarginPoints = 1.f;

    // Records the children's places and scales as the layout left them, and the panel's width
    // then; the panel and its children must outlive the fitter (they are not retained). With
    // `keepRightEdge` the pieces keep their distance from the panel's right edge when its width
    // changes (a panel at the frame's right side), else from its left edge.
    void remember(engine::Node* panel, bool keepRightEdge = false);
    // Points at the panel's top that something of the screen covers (a banner): the pieces all
    // move down together until none reaches into them.
    void setTopInset(float points) { topInset_ = points; }
    // Fits every visible piece into the panel's current width, and below the top inset.
    void fit() const;

    // The box of a node and every visible node under it, in the space of `space` (an ancestor).
    static engine::Rect boxIn(engine::Node* node, engine::Node* space);

private:
    struct Home {
        engine::Node* node = nullptr;
        engine::Vec2 position;
        float scaleX = 1.f;
        float scaleY = 1.f;
    };

    engine::Node* panel_ = nullptr;
    float authoredWidth_ = 0.f;
    float topInset_ = 0.f;
    bool keepRightEdge_ = false;
    std::vector<Home> homes_;
};

}  // namespace fortara
