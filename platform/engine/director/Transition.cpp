/*
 * Plays a timed change between two scenes from within a third one. update() turns the elapsed time
 * into progress, a subclass poses the scenes in onProgress(), and finish() asks the director for
 * the incoming scene. Leaving the transition then completes the hooks of both scenes.
 */
#include "engine/director/Transition.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* inScene) {
    return initialized(new TransitionScene(), duration, inScene);
}

// On failure initialized() deletes the transition, so create() returns null.
bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (!inScene || !Scene::init()) {
        logError("TransitionScene: no incoming scene");
        return false;
    }
    duration_ = std::max(0.f, duration);
    inScene_ = inScene;
    outScene_ = Director::getInstance()->getRunningScene();
    if (!outScene_) {
        // Nothing to leave: an empty scene stands in for the outgoing one.
        outScene_ = Scene::create();
    }
    if (inScene_ == outScene_.get()) {
        logError("TransitionScene: the incoming scene is the running one");
        return false;
    }
    return true;
}

float TransitionScene::getProgress() const {
    // A duration of 0 counts as complete at once, which also avoids dividing by zero.
    return duration_ > 0.f ? std::min(1.f, elapsed_ / duration_) : 1.f;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // No taps reach either scene while they move.
    Director::getInstance()->getEventDispatcher()->setInputEnabled(false);
    outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    // Poses both scenes for the start, before the first update arrives.
    onProgress(0.f);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    // The director swaps scenes at the next frame start, so another update may still come after
    // finish().
    if (finished_) {
        return;
    }
    elapsed_ += dt;
    onProgress(getProgress());
    if (elapsed_ >= duration_) {
        finish();
    }
}

void TransitionScene::finish() {
    finished_ = true;
    // Undoes whatever pose the last onProgress() left, so the incoming scene is handed over
    // visible and at full size.
    inScene_->setVisible(true);
    inScene_->setScale(1.f);
    outScene_->setVisible(false);
    outScene_->setScale(1.f);
    // Whether the operation that brought this transition in leaves the old scene for good.
    cleanupOutScene_ = Director::getInstance()->isSendCleanupToScene();
    Director::getInstance()->replaceScene(inScene_.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getEventDispatcher()->setInputEnabled(true);
    // Shown again for when it comes back (a pushed scene's neighbour is popped to later).
    outScene_->setVisible(true);
    outScene_->onExit();
    inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // After a push the old scene is still needed, so it is not cleaned up.
    if (cleanupOutScene_) {
        outScene_->cleanup();
    }
}

TransitionProgressOutIn* TransitionProgressOutIn::create(float duration, Scene* inScene) {
    return initialized(new TransitionProgressOutIn(), duration, inScene);
}

void TransitionProgressOutIn::onProgress(float progress) {
    Scene* out = getOutScene();
    Scene* in = getInScene();
    // At 0.25 the outgoing scene is at scale 0.5; at 0.5 the incoming one takes over at scale 0
    // and reaches 0.5 at 0.75.
    if (progress < 0.5f) {
        out->setVisible(true);
        out->setScale(1.f - progress * 2.f);
        in->setVisible(false);
    } else {
        out->setVisible(false);
        in->setVisible(true);
        in->setScale((progress - 0.5f) * 2.f);
    }
}

}  // namespace engine
