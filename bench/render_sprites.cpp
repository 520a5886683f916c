// A 960 x 640 headless frame of 2,000 sprites from one atlas, against the floor: the same
// 2,000 quads drawn by one raw glDrawElements from a prebuilt buffer with the same program.
// Both clear the frame and wait for the rasteriser (glFinish), so the times compare whole
// frames. Target: scene frame at most 1.5 times the floor, in one draw call.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/render/EGLView.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace {

using namespace engine;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
// At four vertices a sprite the highest vertex number is 7,999, which fits the floor's 16-bit
// indices. They would run out past 16,384 sprites.
constexpr int kSprites = 2000;
// A 256 x 256 atlas of 64 frames of 32 x 32.
constexpr int kAtlasSize = 256;
constexpr int kFrameSize = 32;

// Built once and shared by both benchmarks, so scene and floor use the same atlas and placement.
// The flag ready is set at the very end: when no view can be made the constructor returns early,
// the flag stays false and the benchmarks skip themselves.
struct Fixture {
    RefPtr<Scene> scene;
    std::vector<V3F_C4B_T2F_Quad> worldQuads;
    RefPtr<Texture2D> atlas;
    bool ready = false;

    Fixture() {
        EGLView* view = EGLView::createWithFrameSize("bench", Size(kWidth, kHeight));
        if (!view) {
            return;
        }
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::SHOW_ALL);
        std::vector<std::uint8_t> px(kAtlasSize * kAtlasSize * 4);
        for (int i = 0; i < kAtlasSize * kAtlasSize; ++i) {
            // The casts wrap modulo 256, and one pixel in five is half transparent. Pixel 300, for
            // example, gets red 52 (2100 mod 256), green 100, blue 211 (255 - 300, wrapped) and
            // alpha 128.
            px[i * 4] = static_cast<std::uint8_t>(i * 7);
            px[i * 4 + 1] = static_cast<std::uint8_t>(i / 3);
            px[i * 4 + 2] = static_cast<std::uint8_t>(255 - i);
            px[i * 4 + 3] = (i % 5) ? 255 : 128;
        }
        RefPtr<Image> image(new Image());
        // The RefPtr keeps a reference of its own, so the one that came with new is given up here.
        image->release();
        image->initWithPixels(std::move(px), kAtlasSize, kAtlasSize, PixelFormat::RGBA8888, false);
        // The floor's blend takes the source colour as it is (GL_ONE), so alpha has to be
        // multiplied in beforehand.
        image->premultiplyAlpha();
        atlas = Texture2D::create();
        atlas->initWithImage(image.get());
        scene = Scene::create();
        // A fixed seed keeps positions and rotations, and so the overdraw, the same from run to
        // run.
        seedRandom(4);
        constexpr int perRow = kAtlasSize / kFrameSize;
        for (int i = 0; i < kSprites; ++i) {
            // The sprites cycle through the 64 frames, eight to a row: sprite 77 takes frame 13,
            // column 5 of row 1, so its rectangle starts at (160, 32).
            const int f = i % (perRow * perRow);
            const Rect rect(static_cast<float>((f % perRow) * kFrameSize), static_cast<float>((f / perRow) * kFrameSize),
                            kFrameSize, kFrameSize);
            Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(atlas.get(), rect));
            sprite->setPosition(static_cast<float>(random_int(0, kWidth)), static_cast<float>(random_int(0, kHeight)));
            sprite->setRotation(static_cast<float>(random_int(0, 359)));
            scene->addChild(sprite, i % 4);
        }
        director->runWithScene(scene.get());
        director->stepFrame(0.f);
        // The floor draws exactly the quads the scene draws, in world space.
        for (Node* child : scene->getChildren()) {
            auto* sprite = static_cast<Sprite*>(child);
            // The floor has no matrix per sprite, so position and rotation are worked into the
            // four corners here. The quad is a copy, which leaves the sprite's own vertices in
            // local space.
            const Mat4 m = Mat4::fromAffine(sprite->getNodeToWorldTransform());
            V3F_C4B_T2F_Quad q = sprite->getQuad();
            for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                const Vec2 p = m.transformPoint(Vec2(v->x, v->y));
                v->x = p.x;
                v->y = p.y;
            }
            worldQuads.push_back(q);
        }
        ready = true;
    }
};

// Made on the first call, by whichever benchmark runs first, and never deleted, so the scene and
// texture are not released at exit. A failed setup is not tried again.
Fixture& fixture() {
    static auto* f = new Fixture();
    return *f;
}

void BM_SceneFrame2000Sprites(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Director* director = Director::getInstance();
    std::size_t drawCalls = 0;
    for (auto _ : state) {
        // Resetting before the frame makes the counters read after the loop those of the last
        // frame, not a sum over the iterations.
        director->getRenderer()->resetStats();
        director->drawScene();
        drawCalls = director->getRenderer()->getDrawCallCount();
    }
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    state.counters["quads"] = static_cast<double>(director->getRenderer()->getDrawnQuadCount());
}
BENCHMARK(BM_SceneFrame2000Sprites)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Buffers, attributes and state are set up before the loop, so only the clear, the draw and the
// wait are timed.
void BM_RawDrawElementsFloor(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Director* director = Director::getInstance();
    GLProgramState* program =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    const std::size_t quads = f.worldQuads.size();
    std::vector<GLushort> indices(quads * 6);
    for (std::size_t i = 0; i < quads; ++i) {
        // Two triangles a quad share the edge between its second and third vertices: quad 1 gives
        // 4, 5, 6 and 6, 5, 7. This covers the quad only while those two are opposite corners in
        // V3F_C4B_T2F_Quad.
        const auto b = static_cast<GLushort>(i * 4);
        const GLushort q[6] = {b, static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 2),
                               static_cast<GLushort>(b + 2), static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 3)};
        std::copy(q, q + 6, &indices[i * 6]);
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * sizeof(V3F_C4B_T2F_Quad)), f.worldQuads.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    // With a vertex buffer bound, the last argument is a byte offset into it, so these calls must
    // come while buffers[0] is bound to GL_ARRAY_BUFFER.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, x)));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, color)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, u)));
    const Mat4 projection = director->getProjection();
    // The corners are already in world space, so the projection is the only matrix needed.
    program->apply(projection);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, f.atlas->getName());
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The null pointer means offset 0 in the bound element buffer; the count is 2,000 x 6 =
        // 12,000 indices.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        // GL calls may return before the drawing is done; without this wait the loop could time
        // little more than queueing the commands.
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    state.counters["draw_calls"] = 1;
}
BENCHMARK(BM_RawDrawElementsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
