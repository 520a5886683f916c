// One director frame over a 5,000-node scene with 1,000 keyed timers and 500 per-frame updates.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"

namespace {

class Ticking : public engine::Node {
public:
    static Ticking* create() {
        auto* node = new Ticking();
        node->autorelease();
        return node;
    }
    void update(float dt) override { elapsed_ += dt; }

private:
    float elapsed_ = 0.f;
};

void BM_FrameStep(benchmark::State& state) {
    using namespace engine;
    Director* director = Director::getInstance();
    director->setOpenGLView(GLView::createWithFrameSize("bench", Size(480, 320)));
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->stepFrame(0.f);

    // 50 branches of 100 nodes under the scene: the scene and 4,999 more.
    constexpr int kNodes = 4999;
    constexpr int kTimers = 1000;
    constexpr int kUpdates = 500;
    float counter = 0.f;
    Node* root = nullptr;
    int updates = 0;
    for (int made = 0; made < kNodes; ++made) {
        if (made % 100 == 0) {
            root = Node::create();
            scene->addChild(root);
            continue;
        }
        const bool ticking = updates < kUpdates && made % 2 == 0;
        Node* node = ticking ? static_cast<Node*>(Ticking::create()) : Node::create();
        root->addChild(node, made % 7);
        if (ticking) {
            node->scheduleUpdate();
            ++updates;
        }
    }
    // Timers on the first 1,000 leaves: a third every frame, the rest every 0.25 s.
    int timers = 0;
    for (Node* branch : scene->getChildren()) {
        for (Node* node : branch->getChildren()) {
            if (timers < kTimers) {
                node->schedule([&counter](float dt) { counter += dt; }, timers % 3 == 0 ? 0.f : 0.25f,
                               "timer" + std::to_string(timers));
                ++timers;
            }
        }
    }
    director->stepFrame(1.f / 60.f);
    state.counters["timers"] = static_cast<double>(director->getScheduler()->timerCount());
    state.counters["updates"] = static_cast<double>(director->getScheduler()->updateCount());
    for (auto _ : state) {
        director->stepFrame(1.f / 60.f);
    }
    benchmark::DoNotOptimize(counter);
    director->end();
    director->stepFrame(0.f);
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
