// The developer screens over the build's generated resources (pictures and fonts): a fresh
// saved list position for every test, helpers that run a scene, touch and drag the window.
#pragma once

#include <string>
#include <vector>

#include "engine/director/Transition.h"
#include "engine/scene/Scene.h"
#include "fortara/scenes/FrameScenesFixture.h"
#include "scenes/TestController.h"

namespace fortara_test {

class DeveloperScenesTest : public FrameScenesTest {
protected:
    void SetUp() override {
        FrameScenesTest::SetUp();
        fortara::TestController::resetSavedListPositionForTesting();
    }
    void TearDown() override {
        fortara::TestController::resetSavedListPositionForTesting();
        FrameScenesTest::TearDown();
    }

    // The scene runs (in place of the running one) from the next frame on.
    engine::Scene* run(engine::Scene* scene) {
        if (director_->getRunningScene()) {
            director_->replaceScene(scene);
        } else {
            director_->runWithScene(scene);
        }
        frame();
        return scene;
    }
    // The layer of type T a scene holds first, or none.
    template <class T>
    static T* firstLayer(engine::Scene* scene) {
        if (!scene) {
            return nullptr;
        }
        for (engine::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child)) {
                return layer;
            }
        }
        return nullptr;
    }
    // A new test list, running and entered.
    fortara::TestController* runTestList() { return firstLayer<fortara::TestController>(run(fortara::TestController::scene())); }

    void press(const engine::Vec2& point) { director_->getOpenGLView()->injectTouchBegan(1, point); }
    void moveTo(const engine::Vec2& point) { director_->getOpenGLView()->injectTouchMoved(1, point); }
    void release(const engine::Vec2& point) { director_->getOpenGLView()->injectTouchEnded(1, point); }

    // The scene the director moves to through the developer screens' transition, after one
    // frame; none (and a failure) when the running scene is no such transition.
    engine::Scene* sceneOpenedThroughTransition() {
        frame();
        auto* transition = dynamic_cast<engine::TransitionProgressOutIn*>(director_->getRunningScene());
        EXPECT_NE(transition, nullptr) << "no progress-out-in transition runs";
        if (!transition) {
            return nullptr;
        }
        EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
        return transition->getInScene();
    }
};

}  // namespace fortara_test
