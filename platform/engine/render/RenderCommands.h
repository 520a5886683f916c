// What nodes hand the renderer while they are visited: quads (batched), custom GL work and
// groups (a render texture's or a clipping node's children, drawn as one unit).
//
// Commands are owned by the nodes that add them and must live until the renderer has
// rendered; each is queued by pointer.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class GLProgramState;
class Renderer;
class Texture2D;

class RenderCommand {
public:
    enum class Type { QUAD, CUSTOM, GROUP };

    virtual ~RenderCommand() = default;
    Type getType() const { return type_; }
    // Commands draw by ascending global z; equal z keeps the order of the visit.
    float getGlobalOrder() const { return globalOrder_; }

protected:
    explicit RenderCommand(Type type) : type_(type) {}
    Type type_;
    float globalOrder_ = 0.f;
};

// Quads in node space with the transform to world space. Consecutive quad commands with the
// same texture, program state and blend function are drawn with one draw call.
class QuadCommand : public RenderCommand {
public:
    QuadCommand() : RenderCommand(Type::QUAD) {}

    void init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, std::size_t quadCount, const Mat4& modelView);

    Texture2D* getTexture() const { return texture_; }
    GLProgramState* getGLProgramState() const { return state_; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    const V3F_C4B_T2F_Quad* getQuads() const { return quads_; }
    std::size_t getQuadCount() const { return quadCount_; }
    const Mat4& getModelView() const { return modelView_; }
    // Whether the two can share a draw call.
    bool sameMaterial(const QuadCommand& other) const;

private:
    Texture2D* texture_ = nullptr;
    GLProgramState* state_ = nullptr;
    const void* materialProgram_ = nullptr;
    BlendFunc blend_;
    const V3F_C4B_T2F_Quad* quads_ = nullptr;
    std::size_t quadCount_ = 0;
    Mat4 modelView_;
};

// Runs a function at its place in the drawing order, with the renderer's state at that point.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM) {}
    void init(float globalOrder) { globalOrder_ = globalOrder; }

    std::function<void()> func;
};

// Draws the commands of its own render queue at its place in the drawing order.
class GroupCommand : public RenderCommand {
public:
    GroupCommand() : RenderCommand(Type::GROUP) {}
    // Takes a new render queue of the renderer for this frame.
    void init(float globalOrder, Renderer* renderer);
    int getRenderQueueID() const { return queueId_; }

private:
    int queueId_ = 0;
};

// Draws what a visit adds inside a scissor rectangle, as one group of its own: the scissor is
// pushed first and popped last in the group whatever global z the visited nodes use. The
// commands live in the object, so it belongs to the node that clips.
class ClippedGroup {
public:
    // `scissor` is in world points, upright.
    void visit(Renderer* renderer, float globalOrder, const Rect& scissor, const std::function<void()>& visitInside);

private:
    GroupCommand group_;
    CustomCommand push_;
    CustomCommand pop_;
};

}  // namespace engine
