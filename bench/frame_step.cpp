// What one frame costs the engine over a 5,000-node scene (50 branches of 99 sprites) with
// 1,000 keyed timers, 500 per-frame updates and 250 running actions, drawn headless.
//
// BM_FrameStepAndVisit: the scheduler's pass (actions, updates, timers, queue) and the visit
// that builds the render commands (transforms, one quad command per sprite); the commands
// are dropped, nothing reaches GL. Target: at most 0.5 ms median.
// BM_FrameRender: the GL part of the same frame, timed apart: batching the queued commands,
// uploading and drawing them on the software rasteriser, waited for with glFinish.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/render/EGLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr int kWidth = 480;
constexpr int kHeight = 320;

class Ticking : public Sprite {
public:
    static Ticking* createWithTexture(Texture2D* texture) {
        auto* node = new Ticking();
        node->initWithTexture(texture);
        node->autorelease();
        return node;
    }
    void update(float dt) override { elapsed_ += dt; }

private:
    float elapsed_ = 0.f;
};

struct Fixture {
    RefPtr<Scene> scene;
    RefPtr<Texture2D> texture;
    float counter = 0.f;
    bool ready = false;

    Fixture() {
        EGLView* view = EGLView::createWithFrameSize("bench", Size(kWidth, kHeight));
        if (!view) {
            return;
        }
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::SHOW_ALL);
        std::vector<std::uint8_t> px(16 * 16 * 4, 200);
        RefPtr<Image> image(new Image());
        image->release();
        image->initWithPixels(std::move(px), 16, 16, PixelFormat::RGBA8888, false);
        texture = Texture2D::create();
        texture->initWithImage(image.get());

        scene = Scene::create();
        director->runWithScene(scene.get());
        director->stepFrame(0.f);
        seedRandom(7);
        // The scene and 4,999 more: 50 plain branches of 99 sprites.
        constexpr int kNodes = 4999;
        constexpr int kTimers = 1000;
        constexpr int kUpdates = 500;
        constexpr int kMoving = 250;
        int updates = 0;
        Node* branch = nullptr;
        for (int made = 0; made < kNodes; ++made) {
            if (made % 100 == 0) {
                branch = Node::create();
                branch->setPosition(static_cast<float>(random_int(0, 40)), static_cast<float>(random_int(0, 40)));
                scene->addChild(branch);
                continue;
            }
            const bool ticking = updates < kUpdates && made % 2 == 0;
            Sprite* sprite = ticking ? Ticking::createWithTexture(texture.get()) : Sprite::createWithTexture(texture.get());
            sprite->setPosition(static_cast<float>(random_int(0, kWidth)), static_cast<float>(random_int(0, kHeight)));
            sprite->setRotation(static_cast<float>(random_int(0, 359)));
            branch->addChild(sprite, made % 7);
            if (ticking) {
                sprite->scheduleUpdate();
                ++updates;
            }
        }
        // Timers on the first 1,000 sprites (a third every frame, the rest every 0.25 s); the
        // next 250 turn for ever.
        int timers = 0;
        int moving = 0;
        for (Node* b : scene->getChildren()) {
            for (Node* node : b->getChildren()) {
                if (timers < kTimers) {
                    node->schedule([this](float dt) { counter += dt; }, timers % 3 == 0 ? 0.f : 0.25f,
                                   "timer" + std::to_string(timers));
                    ++timers;
                } else if (moving < kMoving) {
                    node->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
                    ++moving;
                }
            }
        }
        director->stepFrame(1.f / 60.f);
        ready = true;
    }

};

Fixture& fixture() {
    // Never torn down: the process ends with the GL context it was made in.
    static Fixture* f = new Fixture();
    return *f;
}

void BM_FrameStepAndVisit(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    std::size_t commands = 0;
    director->setDrawFunction([&](Scene* scene) {
        scene->visit(renderer, Mat4::IDENTITY, 0);
        commands = renderer->hasQueuedCommands() ? 1 : 0;
        renderer->clean();
    });
    for (auto _ : state) {
        director->stepFrame(1.f / 60.f);
    }
    director->setDrawFunction(nullptr);
    state.counters["timers"] = static_cast<double>(director->getScheduler()->timerCount());
    state.counters["updates"] = static_cast<double>(director->getScheduler()->updateCount());
    benchmark::DoNotOptimize(commands);
    benchmark::DoNotOptimize(f.counter);
}
BENCHMARK(BM_FrameStepAndVisit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameRender(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    double seconds = 0.0;
    director->setDrawFunction([&](Scene* scene) {
        GLView* view = director->getOpenGLView();
        renderer->beginFrame(view->getViewPortRect(), director->getProjection(), Color4F(0.f, 0.f, 0.f, 1.f));
        scene->visit(renderer, Mat4::IDENTITY, 0);
        const auto start = std::chrono::steady_clock::now();
        renderer->render();
        glFinish();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    renderer->resetStats();
    for (auto _ : state) {
        director->stepFrame(1.f / 60.f);
        state.SetIterationTime(seconds);
    }
    state.counters["draw_calls"] =
        benchmark::Counter(static_cast<double>(renderer->getDrawCallCount()), benchmark::Counter::kAvgIterations);
    state.counters["quads"] =
        benchmark::Counter(static_cast<double>(renderer->getDrawnQuadCount()), benchmark::Counter::kAvgIterations);
    director->setDrawFunction(nullptr);
}
BENCHMARK(BM_FrameRender)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
