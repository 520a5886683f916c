/*
 * Fills in the commands that nodes hand the renderer. A quad command keeps pointers to its inputs
 * and a material key, which the renderer compares to merge neighbouring commands. A clipped group
 * queues its group command, opens that group's queue, and brackets whatever the visit adds with
 * two custom commands that set and drop the scissor.
 */
#include "engine/render/RenderCommands.h"

#include <limits>

#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"

namespace engine {

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};
const BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, std::size_t quadCount, const Mat4& modelView) {
    globalOrder_ = globalOrder;
    texture_ = texture;
    state_ = state;
    blend_ = blend;
    quads_ = quads;
    quadCount_ = quadCount;
    modelView_ = modelView;
    // States without uniforms of their own draw alike when their program is the same.
    if (state && !state->hasUniforms()) {
        // Two such states sharing a program get the same key, while a state with uniforms is its
        // own key and batches only with itself.
        materialProgram_ = state->getGLProgram();
    } else {
        materialProgram_ = state;
    }
}

bool QuadCommand::sameMaterial(const QuadCommand& other) const {
    return texture_ == other.texture_ && materialProgram_ == other.materialProgram_ && blend_ == other.blend_;
}

void GroupCommand::init(float globalOrder, Renderer* renderer) {
    globalOrder_ = globalOrder;
    queueId_ = renderer ? renderer->createRenderQueue() : 0;
}

void ClippedGroup::visit(Renderer* renderer, float globalOrder, const Rect& scissor,
                         const std::function<void()>& visitInside) {
    group_.init(globalOrder, renderer);
    renderer->addCommand(&group_);
    renderer->pushGroup(group_.getRenderQueueID());
    // The extreme z values, the order of adding and the stable sort keep push first and pop last,
    // even if a visited node uses the same extremes.
    push_.init(std::numeric_limits<float>::lowest());
    push_.func = [renderer, scissor] { renderer->pushScissor(scissor); };
    renderer->addCommand(&push_);
    visitInside();
    pop_.init(std::numeric_limits<float>::max());
    pop_.func = [renderer] { renderer->popScissor(); };
    renderer->addCommand(&pop_);
    renderer->popGroup();
}

}  // namespace engine
