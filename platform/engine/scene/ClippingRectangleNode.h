// Clips its children to a rectangle of its own space with the scissor test. The rectangle is
// taken to the screen's axes: under rotation the clip is the rectangle's bounding box.
#pragma once

#include "engine/render/RenderCommands.h"
#include "engine/scene/Node.h"

namespace engine {

class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    const Rect& getClippingRegion() const { return clippingRegion_; }
    void setClippingRegion(const Rect& region) { clippingRegion_ = region; }
    bool isClippingEnabled() const { return clippingEnabled_; }
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    ClippingRectangleNode() = default;

private:
    Rect clippingRegion_;
    bool clippingEnabled_ = true;
    ClippedGroup clipped_;
};

}  // namespace engine
