/*
 * Collects commands in numbered queues, then sorts and draws them. While nodes are visited,
 * addCommand fills the queue on top of the group stack; render walks queue 0 and descends into a
 * group's queue where its command stands. Quads are moved to world space and gathered in quads_
 * and batches_ until flush uploads and draws them. Anything that changes the target, scissor or
 * other GL state has to flush first, or pending quads would be drawn under the new state. The
 * target and scissor stacks hold what the matching pops restore.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// Strictly less, so commands of equal z compare as equivalent and the stable sort leaves them in
// visit order.
bool drawsBefore(const RenderCommand* a, const RenderCommand* b) { return a->getGlobalOrder() < b->getGlobalOrder(); }

// Multiplies by a column-major matrix, with the translation in elements 12 to 14. The w row is
// left out, so the model view has to be affine; perspective belongs in the projection.
void transformVertex(const Mat4& m, const V3F_C4B_T2F& in, V3F_C4B_T2F& out) {
    out.x = m.m[0] * in.x + m.m[4] * in.y + m.m[8] * in.z + m.m[12];
    out.y = m.m[1] * in.x + m.m[5] * in.y + m.m[9] * in.z + m.m[13];
    out.z = m.m[2] * in.x + m.m[6] * in.y + m.m[10] * in.z + m.m[14];
    out.color = in.color;
    out.u = in.u;
    out.v = in.v;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that don't overlap give a zero size, not a negative one, which glScissor rejects:
    // spans 0 to 10 and 20 to 30 give x 20 and width 0. A zero-sized scissor lets no pixel
    // through.
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}
}  // namespace

Renderer::Renderer() : queues_(1), groupStack_{0} { quads_.reserve(1024); }

Renderer::~Renderer() {
    // Buffer names can only be deleted while a context is current; without one the GL calls are
    // skipped.
    if (GLContext::isCurrent()) {
        if (vertexBuffer_) {
            glDeleteBuffers(1, &vertexBuffer_);
        }
        if (indexBuffer_) {
            glDeleteBuffers(1, &indexBuffer_);
        }
    }
}

// queueing

void Renderer::addCommand(RenderCommand* command) { addCommand(command, groupStack_.back()); }

void Renderer::addCommand(RenderCommand* command, int queueId) {
    if (!command || queueId < 0 || static_cast<std::size_t>(queueId) >= queues_.size()) {
        logError("Renderer::addCommand: no command or no queue %d", queueId);
        return;
    }
    queues_[static_cast<std::size_t>(queueId)].push_back(command);
}

void Renderer::pushGroup(int queueId) {
    if (queueId < 0 || static_cast<std::size_t>(queueId) >= queues_.size()) {
        logError("Renderer::pushGroup: no queue %d", queueId);
        return;
    }
    groupStack_.push_back(queueId);
}

void Renderer::popGroup() {
    if (groupStack_.size() <= 1) {
        logError("Renderer::popGroup: no group is open");
        return;
    }
    groupStack_.pop_back();
}

int Renderer::createRenderQueue() {
    queues_.emplace_back();
    // The id is the queue's index, so the first group after a clean gets 1, as 0 is the main
    // queue. Adding a queue may move the others in memory, so hold ids rather than references.
    return static_cast<int>(queues_.size() - 1);
}

bool Renderer::hasQueuedCommands() const {
    for (const auto& queue : queues_) {
        if (!queue.empty()) {
            return true;
        }
    }
    return false;
}

void Renderer::clean() {
    // Removes the group queues, which makes their ids invalid, but keeps queue 0 and the 0 at the
    // bottom of the group stack, since addCommand reads the top of the stack without checking for
    // an empty one.
    queues_.resize(1);
    queues_[0].clear();
    groupStack_.assign(1, 0);
    quads_.clear();
    batches_.clear();
}

void Renderer::render() {
    // Stops a custom command from starting a second render while the queues are being walked.
    if (rendering_) {
        logError("Renderer::render: already rendering");
        return;
    }
    if (!GLContext::isCurrent()) {
        clean();
        return;
    }
    rendering_ = true;
    processQueue(0);
    // Draws the quads left pending after the last command; nothing else would send them.
    flush();
    rendering_ = false;
    // Group queues live for one render; commands queued into a group that is still open
    // (a render texture between begin and end) wait for the next render.
    if (groupStack_.size() == 1) {
        clean();
    } else {
        for (auto& queue : queues_) {
            queue.clear();
        }
    }
}

void Renderer::processQueue(int queueId) {
    // Copied: a custom command may queue more work for a later render.
    std::vector<RenderCommand*> queue = std::move(queues_[static_cast<std::size_t>(queueId)]);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before new
    // commands can land in it.
    queues_[static_cast<std::size_t>(queueId)].clear();
    // Queues often arrive in order already, and the check is cheaper than a stable sort, which may
    // allocate a buffer.
    if (!std::is_sorted(queue.begin(), queue.end(), drawsBefore)) {
        std::stable_sort(queue.begin(), queue.end(), drawsBefore);
    }
    for (RenderCommand* command : queue) {
        switch (command->getType()) {
            case RenderCommand::Type::QUAD:
                appendQuads(*static_cast<QuadCommand*>(command));
                break;
            case RenderCommand::Type::CUSTOM: {
                // The function may change any GL state, so the quads queued before it are drawn
                // first, under the state they were meant for.
                flush();
                auto* custom = static_cast<CustomCommand*>(command);
                if (custom->func) {
                    custom->func();
                }
                break;
            }
            case RenderCommand::Type::GROUP: {
                flush();
                const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
                // Skips id 0, which a group initialised without a renderer has, as well as ids
                // past the last queue and a group that names the queue it sits in, which would
                // recurse.
                if (id > 0 && static_cast<std::size_t>(id) < queues_.size() && id != queueId) {
                    processQueue(id);
                }
                break;
            }
        }
    }
}

void Renderer::appendQuads(const QuadCommand& command) {
    const V3F_C4B_T2F_Quad* source = command.getQuads();
    std::size_t remaining = command.getQuadCount();
    if (!source || remaining == 0) {
        return;
    }
    const Mat4& m = command.getModelView();
    // Splits a command that doesn't fit the space left. With 16,000 quads pending, a command of
    // 1,000 adds 384, flushes, then adds the other 616 as a new batch.
    while (remaining > 0) {
        if (quads_.size() >= kMaxQuadsPerFlush) {
            flush();
        }
        const std::size_t count = std::min(remaining, kMaxQuadsPerFlush - quads_.size());
        const std::size_t first = quads_.size();
        // Only the latest batch may grow, because joining an earlier one would change the drawing
        // order. Vertices are already in world space, so commands with different model views can
        // still share a batch. The batch points to its first command, which must stay alive until
        // the flush.
        if (!batches_.empty() && batches_.back().command->sameMaterial(command)) {
            batches_.back().quadCount += count;
        } else {
            batches_.push_back({&command, first, count});
        }
        quads_.resize(first + count);
        for (std::size_t i = 0; i < count; ++i) {
            const V3F_C4B_T2F_Quad& in = source[i];
            V3F_C4B_T2F_Quad& out = quads_[first + i];
            transformVertex(m, in.bl, out.bl);
            transformVertex(m, in.br, out.br);
            transformVertex(m, in.tl, out.tl);
            transformVertex(m, in.tr, out.tr);
        }
        source += count;
        remaining -= count;
    }
}

void Renderer::setupBuffers() {
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // The index pattern is the same for every quad, so it is built once for the largest flush.
    // Vertices lie in the order bl, br, tl, tr, giving 0, 1, 2 and 2, 1, 3. The last quad starts
    // at 16383 * 4 = 65532 and ends at 65535, the highest 16-bit index.
    std::vector<GLushort> indices(kMaxQuadsPerFlush * 6);
    for (std::size_t i = 0; i < kMaxQuadsPerFlush; ++i) {
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* q = &indices[i * 6];
        q[0] = base;
        q[1] = static_cast<GLushort>(base + 1);
        q[2] = static_cast<GLushort>(base + 2);
        q[3] = static_cast<GLushort>(base + 2);
        q[4] = static_cast<GLushort>(base + 1);
        q[5] = static_cast<GLushort>(base + 3);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
}

void Renderer::flush() {
    if (batches_.empty()) {
        quads_.clear();
        return;
    }
    // Made on first use, and again after a context loss has zeroed the name.
    if (!vertexBuffer_) {
        setupBuffers();
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(V3F_C4B_T2F_Quad)), quads_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, x)));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, color)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, u)));

    GLProgramState* lastState = nullptr;
    for (const Batch& batch : batches_) {
        const QuadCommand& command = *batch.command;
        GLProgramState* state = command.getGLProgramState();
        if (!state || !state->getGLProgram() || !state->getGLProgram()->isLinked()) {
            // A batch without a linked program is skipped and not counted; later batches keep
            // their own offsets, so they still draw the right quads.
            continue;
        }
        // A state with uniforms is applied for each batch, even when it was the last one used, as
        // its values may need sending again.
        if (state != lastState || state->hasUniforms()) {
            state->apply(projection_);
            lastState = state;
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, command.getTexture() ? command.getTexture()->getName() : 0);
        const BlendFunc& blend = command.getBlendFunc();
        if (blend == BlendFunc::DISABLE) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(blend.src, blend.dst);
        }
        // The last argument is a byte offset into the bound index buffer: a batch starting at quad
        // 10 begins at 10 * 6 * 2 = 120.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(batch.firstQuad * 6 * sizeof(GLushort)));
        ++drawCalls_;
        drawnQuads_ += batch.quadCount;
    }
    // With a buffer left bound, custom GL code that passes client-side arrays would have its
    // pointers read as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    quads_.clear();
    batches_.clear();
}

// drawing state

void Renderer::setViewport(const Rect& viewport) {
    // Kept unrounded and stored even without a context, since pushScissor maps through it.
    viewport_ = viewport;
    if (GLContext::isCurrent()) {
        glViewport(static_cast<GLint>(std::lround(viewport.origin.x)), static_cast<GLint>(std::lround(viewport.origin.y)),
                   static_cast<GLsizei>(std::lround(viewport.size.width)),
                   static_cast<GLsizei>(std::lround(viewport.size.height)));
    }
}

void Renderer::beginFrame(const Rect& viewport, const Mat4& projection, const Color4F& clearColor) {
    targets_.clear();
    scissors_.clear();
    framebuffer_ = 0;
    if (!GLContext::isCurrent()) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The scissor test also limits glClear, so it has to be off before the clear below.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    setViewport(viewport);
    projection_ = projection;
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::pushRenderTarget(GLuint framebuffer, const Rect& viewport, const Mat4& projection) {
    flush();
    GLint current = 0;
    // Asks GL for the binding to return to, so a framebuffer bound outside this class is restored
    // as well.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    targets_.push_back({static_cast<GLuint>(current), viewport_, projection_, scissors_});
    // The saved rectangles are in pixels of the old target and mean nothing in the new one.
    scissors_.clear();
    glDisable(GL_SCISSOR_TEST);
    framebuffer_ = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    setViewport(viewport);
    projection_ = projection;
}

void Renderer::popRenderTarget() {
    if (targets_.empty()) {
        logError("Renderer::popRenderTarget: no target to pop");
        return;
    }
    // Pending quads belong to the target being left, so they are drawn before the binding and
    // projection change.
    flush();
    Target target = std::move(targets_.back());
    targets_.pop_back();
    framebuffer_ = target.framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    setViewport(target.viewport);
    projection_ = target.projection;
    scissors_ = std::move(target.scissors);
    applyScissor();
}

void Renderer::pushScissor(const Rect& worldRect) {
    flush();
    // World points to pixels of the current target through the projection and viewport.
    const Vec2 a = projection_.transformPoint(worldRect.origin);
    const Vec2 b = projection_.transformPoint(Vec2(worldRect.getMaxX(), worldRect.getMaxY()));
    const auto toPixelX = [this](float ndc) { return viewport_.origin.x + (ndc + 1.f) * 0.5f * viewport_.size.width; };
    const auto toPixelY = [this](float ndc) { return viewport_.origin.y + (ndc + 1.f) * 0.5f * viewport_.size.height; };
    // Takes the smaller and larger corner because a projection may flip an axis. In a viewport 800
    // wide at 0, x of -0.5 and 0.5 become 200 and 600. Rounding the edges, not the size, lets
    // adjoining rectangles share an edge.
    const float x0 = std::round(toPixelX(std::min(a.x, b.x)));
    const float x1 = std::round(toPixelX(std::max(a.x, b.x)));
    const float y0 = std::round(toPixelY(std::min(a.y, b.y)));
    const float y1 = std::round(toPixelY(std::max(a.y, b.y)));
    Rect pixels(x0, y0, x1 - x0, y1 - y0);
    if (!scissors_.empty()) {
        // The top entry already includes every clip below it, so intersecting with that one is
        // enough.
        pixels = intersect(scissors_.back(), pixels);
    }
    scissors_.push_back(pixels);
    applyScissor();
}

void Renderer::popScissor() {
    flush();
    if (!scissors_.empty()) {
        scissors_.pop_back();
    }
    applyScissor();
}

bool Renderer::getScissorRect(Rect& out) const {
    if (scissors_.empty()) {
        return false;
    }
    out = scissors_.back();
    return true;
}

void Renderer::applyScissor() {
    if (!GLContext::isCurrent()) {
        return;
    }
    if (scissors_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = scissors_.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(r.origin.x), static_cast<GLint>(r.origin.y), static_cast<GLsizei>(r.size.width),
              static_cast<GLsizei>(r.size.height));
}

void Renderer::handleContextRecreated() {
    // Drops queued work first; the zeroed buffer names then make the next flush build new buffers.
    // Programs and textures are restored before the event, so listeners can use them.
    clean();
    // The old names died with the old context.
    vertexBuffer_ = indexBuffer_ = 0;
    GLProgramCache::getInstance()->reloadDefaultGLPrograms();
    Director::getInstance()->getTextureCache()->reloadAllTextures();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_RENDERER_RECREATED);
}

void Renderer::resetStats() {
    drawCalls_ = 0;
    drawnQuads_ = 0;
}

Image* Renderer::readPixels(const Rect& pixelRect, bool topDown) {
    const int x = static_cast<int>(pixelRect.origin.x);
    const int y = static_cast<int>(pixelRect.origin.y);
    const int width = static_cast<int>(pixelRect.size.width);
    const int height = static_cast<int>(pixelRect.size.height);
    if (!GLContext::isCurrent() || width <= 0 || height <= 0) {
        logError("Renderer::readPixels: no GL context or an empty rectangle");
        return nullptr;
    }
    // Draws pending quads so that the pixels read include them.
    flush();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto* image = new Image();
    image->initWithPixels(std::move(pixels), width, height, PixelFormat::RGBA8888, true);
    if (topDown) {
        // GL returns the bottom row first, hence the flip for top-down callers.
        image->flipVertically();
    }
    image->autorelease();
    return image;
}

}  // namespace engine
