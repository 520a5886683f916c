// Draws what a visit queued: commands sorted by global z (stable, so equal z keeps the visit
// order, which is local z order), quads batched into as few draw calls as their textures,
// programs and blend functions allow, custom commands run in place, groups drawn as a unit.
//
// The renderer also keeps the drawing state custom commands change: the projection, the
// render target stack (screen, render textures) and the scissor stack of clipping nodes.
// Engine thread only; a GL context must be current while rendering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/GL.h"
#include "engine/render/RenderCommands.h"

namespace engine {

class Image;

class Renderer {
public:
    // Raised after the GL context was made anew (GL objects had to be rebuilt).
    static constexpr const char* EVENT_RENDERER_RECREATED = "event_renderer_recreated";

    // Quads in one vertex upload; 16-bit indices address 65,536 vertices.
    static constexpr std::size_t kMaxQuadsPerFlush = 16384;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // queueing

    // Adds to the queue of the innermost open group (the main queue when none is open).
    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int queueId);
    void pushGroup(int queueId);
    void popGroup();
    // A new, empty queue for this frame's group commands.
    int createRenderQueue();
    bool hasQueuedCommands() const;

    // Draws every queued command, then empties the queues.
    void render();
    // Drops the queued commands without drawing.
    void clean();

    // drawing state (used by custom commands while rendering)

    const Mat4& getProjection() const { return projection_; }
    void setProjection(const Mat4& projection) { projection_ = projection; }
    // The viewport in pixels of the current target.
    const Rect& getViewport() const { return viewport_; }
    void setViewport(const Rect& viewport);
    // Starts a screen frame: target 0 with the viewport and projection given, cleared.
    void beginFrame(const Rect& viewport, const Mat4& projection, const Color4F& clearColor);
    // Draws into another frame buffer until the matching pop, which restores the previous
    // target, viewport, projection and scissor.
    void pushRenderTarget(GLuint framebuffer, const Rect& viewport, const Mat4& projection);
    void popRenderTarget();
    // Clips to a rectangle in world points (intersected with the clip already in force).
    void pushScissor(const Rect& worldRect);
    void popScissor();
    // The scissor rectangle in pixels of the current target; false when none is set.
    bool getScissorRect(Rect& out) const;

    // statistics (since the last reset)

    std::size_t getDrawCallCount() const { return drawCalls_; }
    std::size_t getDrawnQuadCount() const { return drawnQuads_; }
    void resetStats();

    // After a new GL context: forgets the renderer's buffers, rebuilds the built-in programs
    // in place, uploads the cached file textures again, then raises the renderer-recreated
    // event (listeners rebuild their own programs).
    void handleContextRecreated();

    // read-back

    // The pixels of the current target in the rectangle (pixels, origin bottom-left), as an
    // RGBA image with rows top to bottom when `topDown`, else in GL order. Autoreleased.
    Image* readPixels(const Rect& pixelRect, bool topDown = true);

private:
    struct Batch {
        const QuadCommand* command;
        std::size_t firstQuad;
        std::size_t quadCount;
    };
    struct Target {
        GLuint framebuffer;
        Rect viewport;
        Mat4 projection;
        std::vector<Rect> scissors;
    };

    void processQueue(int queueId);
    void appendQuads(const QuadCommand& command);
    void flush();
    void setupBuffers();
    void applyScissor();

    std::vector<std::vector<RenderCommand*>> queues_;
    std::vector<int> groupStack_;
    bool rendering_ = false;

    std::vector<V3F_C4B_T2F_Quad> quads_;
    std::vector<Batch> batches_;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;

    Mat4 projection_;
    Rect viewport_;
    GLuint framebuffer_ = 0;
    std::vector<Rect> scissors_;
    std::vector<Target> targets_;

    std::size_t drawCalls_ = 0;
    std::size_t drawnQuads_ = 0;
};

}  // namespace engine
