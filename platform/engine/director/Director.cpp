/*
 * Drives the game frame by frame and holds scene changes back until a frame boundary. A requested
 * change is recorded in nextScene_ and sendCleanupToScene_, and setNextScene acts on both when the
 * next stepFrame begins, so the last request made within a frame decides which scene comes up. In
 * the same way end only raises purgePending_, leaving the teardown to purge. mainLoop measures the
 * time step and hands it to stepFrame, which can also be called directly with any step.
 */
#include "engine/director/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Transition.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::getInstance() {
    // Lives for the whole process: nodes reach it from their destructors.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()),
      renderer_(new Renderer()) {
    targetServices_ = {scheduler_, actionManager_, eventDispatcher_};
    // Actions step ahead of every game update, so what an update starts steps next frame.
    scheduler_->scheduleUpdate(actionManager_, kPrioritySystem, false, [this](float dt) { actionManager_->update(dt); });
}

// Adding a service twice has no effect. The list keeps a plain pointer and takes no reference, so
// the service must outlive its use here.
void Director::addTargetService(TargetService* service) {
    if (std::find(targetServices_.begin(), targetServices_.end(), service) == targetServices_.end()) {
        targetServices_.push_back(service);
    }
}

// scenes

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("Director::runWithScene: no scene given");
        return;
    }
    if (runningScene_ || !scenesStack_.empty()) {
        logError("Director::runWithScene: a scene runs already; use replaceScene");
        return;
    }
    ended_ = false;
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logError("Director::pushScene: no scene given");
        return;
    }
    // The covered scene will come back, so it exits without the clean-up.
    sendCleanupToScene_ = false;
    scenesStack_.emplace_back(scene);
    nextScene_ = scene;
}

void Director::popScene() {
    if (scenesStack_.empty()) {
        logError("Director::popScene: no scene to pop");
        return;
    }
    // Drops only the stack's reference; runningScene_ keeps the scene on display alive until the
    // change takes effect.
    scenesStack_.pop_back();
    if (scenesStack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    nextScene_ = scenesStack_.back();
}

void Director::popToRootScene() {
    if (scenesStack_.size() <= 1) {
        return;
    }
    // Covered scenes have exited already; they only need their clean-up. The running
    // scene exits and is cleaned up by the scene change, like any popped scene.
    while (scenesStack_.size() > 1) {
        // Holds the scene across its cleanup(), since the stack's reference may have been the last
        // one.
        RefPtr<Scene> scene = scenesStack_.back();
        scenesStack_.pop_back();
        if (scene != runningScene_.get() && !scene->isRunning()) {
            scene->cleanup();
        }
    }
    sendCleanupToScene_ = true;
    nextScene_ = scenesStack_.back();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("Director::replaceScene: no scene given");
        return;
    }
    if (scenesStack_.empty()) {
        runWithScene(scene);
        return;
    }
    sendCleanupToScene_ = true;
    scenesStack_.back() = scene;
    nextScene_ = scene;
}

void Director::setNextScene() {
    // Moving empties nextScene_ before any hook runs, so a hook that asks for another scene has
    // its request kept for the following frame.
    RefPtr<Scene> next = std::move(nextScene_);
    // Keeps the old scene alive through its exit hooks and past the reassignment of runningScene_.
    RefPtr<Scene> previous = runningScene_;
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(previous.get()) != nullptr;
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;

    // A transition takes the old scene's exit on itself; without one the director does it.
    if (!nextIsTransition && previous) {
        previous->onExitTransitionDidStart();
        previous->onExit();
        if (sendCleanupToScene_) {
            previous->cleanup();
        }
    }
    runningScene_ = next;
    // The scene a transition brings in has entered already.
    if (!runningIsTransition && runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

// view and sizes

void Director::setOpenGLView(GLView* view) { view_ = view; }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size::ZERO; }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }

void Director::setContentScaleFactor(float scale) {
    if (scale > 0.f) {
        contentScaleFactor_ = scale;
    }
}

// frame loop

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0.0) {
        animationInterval_ = seconds;
    }
}

void Director::startAnimation() {
    animating_ = true;
    // The time spent stopped must not arrive as one huge frame.
    nextDeltaTimeZero_ = true;
}

void Director::stopAnimation() { animating_ = false; }

// Setting a flag makes this callable from a scene hook or timer, where tearing everything down at
// once would destroy objects still in use.
void Director::end() { purgePending_ = true; }

void Director::purge() {
    purgePending_ = false;
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    for (auto& scene : scenesStack_) {
        if (!scene->isRunning()) {
            scene->cleanup();
        }
    }
    scenesStack_.clear();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    scheduler_->removeAllFunctionsToBePerformedInEngineThread();
    if (view_) {
        view_->end();
        view_ = nullptr;
    }
    // stepFrame returns right after a purge and never reaches its own drain, so the pool is
    // emptied here.
    AutoreleasePool::current().clear();
    AudioEngine::getInstance()->end();
    stopAnimation();
    ended_ = true;
}

void Director::stepFrame(float dt) {
    if (purgePending_) {
        purge();
        return;
    }
    // A frame that purges returns above and is not counted.
    ++totalFrames_;
    deltaTime_ = dt;
    if (nextScene_) {
        setNextScene();
    }
    scheduler_->update(dt);
    if (runningScene_) {
        // A draw function replaces the built-in drawing and needs no view, so frames can be run
        // without a window.
        if (draw_) {
            draw_(runningScene_.get());
        } else if (view_ && view_->isOpenGLReady()) {
            drawScene();
        }
    }
    // Drained last, so objects autoreleased during the update are still alive while the scene is
    // drawn.
    AutoreleasePool::current().clear();
}

// drawing

TextureCache* Director::getTextureCache() {
    if (!textureCache_) {
        textureCache_ = new TextureCache();
    }
    return textureCache_;
}

Mat4 Director::getProjection() const {
    const Size size = getWinSize();
    // Depth room for z-positioned nodes; nothing in 2D uses more.
    constexpr float kDepth = 1024.f;
    return Mat4::orthographic(0.f, size.width, 0.f, size.height, -kDepth, kDepth);
}

void Director::drawScene() {
    if (!view_ || !view_->isOpenGLReady()) {
        return;
    }
    renderer_->beginFrame(view_->getViewPortRect(), getProjection(), clearColor_);
    if (runningScene_) {
        runningScene_->visit(renderer_, Mat4::IDENTITY, 0);
    }
    renderer_->render();
    eventDispatcher_->dispatchCustomEvent(EVENT_AFTER_DRAW);
    view_->swapBuffers();
}

void Director::mainLoop() {
    // A pending purge gets through even when animation is stopped; otherwise end() after
    // stopAnimation() would never take effect.
    if (!animating_ && !purgePending_) {
        return;
    }
    const double now = Clock::get().monotonicSeconds();
    float dt = 0.f;
    if (nextDeltaTimeZero_) {
        nextDeltaTimeZero_ = false;
    } else {
        // A clock reading earlier than the last one gives 0, not a negative step.
        dt = static_cast<float>(std::max(0.0, now - lastFrameTime_));
    }
    // Recorded on zero-step frames too, so the next step starts from here: after a restart, frames
    // at 10.00 s and 10.02 s get steps of 0 and 0.02.
    lastFrameTime_ = now;
    stepFrame(dt);
}

}  // namespace engine
