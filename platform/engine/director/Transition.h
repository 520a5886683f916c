// Timed scene transitions. A transition is a scene of its own that holds the outgoing and
// the incoming scene while it runs and then hands the director the incoming one.
//
// Hook order for a replace of A by B through a transition T (tested):
//   frame start:      A.onExitTransitionDidStart, B.onEnter
//   duration later:   T calls replaceScene(B); at the next frame start
//                     A.onExit, B.onEnterTransitionDidFinish, then A.cleanup (not after a push).
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(float durationSeconds, Scene* inScene);
    bool initWithDuration(float durationSeconds, Scene* inScene);

    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // 0 at the start, 1 at the end.
    float getProgress() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

protected:
    TransitionScene() = default;
    // Called each frame with the progress; subclasses move or show the two scenes.
    virtual void onProgress(float progress) {}
    // Hands the incoming scene to the director.
    void finish();
    // Initializes a new transition and hands it to the pool; deletes it when that fails.
    template <class T>
    static T* initialized(T* transition, float durationSeconds, Scene* inScene) {
        if (!transition->initWithDuration(durationSeconds, inScene)) {
            delete transition;
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }

private:
    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0.f;
    float elapsed_ = 0.f;
    bool finished_ = false;
    bool cleanupOutScene_ = false;
};

// The outgoing scene shrinks away, then the incoming one grows in its place.
class TransitionProgressOutIn : public TransitionScene {
public:
    static TransitionProgressOutIn* create(float durationSeconds, Scene* inScene);

protected:
    TransitionProgressOutIn() = default;
    void onProgress(float progress) override;
};

}  // namespace engine
