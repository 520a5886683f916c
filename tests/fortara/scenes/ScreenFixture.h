// The saved data of one launch (see PreferencesFixture) in a developer build with the console
// flag clear, and helpers that show a screen in a scene of its own and tap the window.
#pragma once

#include <optional>

#include "engine/base/RefPtr.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "fortara/managers/PreferencesFixture.h"
#include "managers/PlatformAgent.h"
#include "scenes/SceneBase.h"

namespace fortara_test {

class ScreenTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        launch();
        useReleaseBuild(false);
        fortara::SceneBase::setConsoleFlagForTesting(false);
    }
    void TearDown() override {
        fortara::SceneBase::setConsoleFlagForTesting(false);
        fortara::PlatformAgent::overrideReleaseForTesting(std::nullopt);
        PreferencesTest::TearDown();
    }

    static void useReleaseBuild(bool release) { fortara::PlatformAgent::overrideReleaseForTesting(release); }

    // A new scene holding the screen, run (or pushed over the running one) and entered.
    engine::Scene* show(fortara::SceneBase* screen, bool push = false) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        if (!director_->getRunningScene()) {
            director_->runWithScene(scene);
        } else if (push) {
            director_->pushScene(scene);
        } else {
            director_->replaceScene(scene);
        }
        frame();
        return scene;
    }

    // A touch that begins at one point and ends at another.
    void touch(const engine::Vec2& begin, const engine::Vec2& end) {
        engine::GLView* view = director_->getOpenGLView();
        view->injectTouchBegan(1, begin);
        view->injectTouchEnded(1, end);
    }
    void tap(const engine::Vec2& point) { touch(point, point); }

    // The hotspot centres of a screen made in the test window (480 x 320).
    static engine::Vec2 left() { return {25.f, 160.f}; }
    static engine::Vec2 right() { return {455.f, 160.f}; }
    static engine::Vec2 hotspot(std::uint64_t index) { return index == 0 ? left() : right(); }

    // Taps entries [from, to) of the access sequence on their hotspots.
    void tapSequence(std::size_t from = 0, std::size_t to = fortara::SceneBase::kAccessSequence.size()) {
        for (std::size_t i = from; i < to; ++i) {
            tap(hotspot(fortara::SceneBase::kAccessSequence[i]));
        }
    }
};

}  // namespace fortara_test
