// The one director: the scene stack, the view, the frame loop and the engine's per-target
// services.
//
// One frame (`stepFrame(dt)`) runs in this order:
//   1. a pending `end` purges the director (scenes, actions, timers, view, the audio engine's
//      mixer) and the frame stops there;
//   2. a pending scene change takes effect (exit hooks of the old scene, enter hooks of the
//      new one), so a change asked for during frame N shows from frame N+1;
//   3. the scheduler's pass (see Scheduler.h): the engine's own updates (actions), the
//      game's per-frame updates by priority, the keyed timers, then the
//      perform-on-engine-thread queue;
//   4. drawing of the running scene, when the view has a drawing surface;
//   5. the autorelease pool is drained.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/director/TargetService.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class TextureCache;

class Director {
public:
    static Director* getInstance();

    // scenes (every change takes effect at the start of the next frame)

    void runWithScene(Scene* scene);
    // Covers the running scene; it exits but stays on the stack.
    void pushScene(Scene* scene);
    // Leaves the top scene (cleaned up) for the one below; popping the last one ends the director.
    void popScene();
    // Leaves every scene above the root.
    void popToRootScene();
    // Puts `scene` in place of the top scene, which is cleaned up.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    std::size_t getSceneStackSize() const { return scenesStack_.size(); }
    // Whether the scene being left is also cleaned up (replace and pop, not push).
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }

    // view and sizes

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_.get(); }
    // The design resolution in points (zero with no view).
    Size getWinSize() const;
    Size getWinSizeInPixels() const { return getWinSize() * contentScaleFactor_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return {getVisibleOrigin(), getVisibleSize()}; }
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return contentScaleFactor_; }

    // frame loop

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    // Ends the game at the start of the next frame: scenes exit and are cleaned up.
    void end();
    bool isEnded() const { return ended_; }

    // One frame with the given time step, in the order documented above.
    void stepFrame(float dt);
    // One frame timed by the clock, when animating; the desktop host calls it.
    void mainLoop();
    float getDeltaTime() const { return deltaTime_; }
    std::uint64_t getTotalFrames() const { return totalFrames_; }

    // services

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    // Services whose entries follow a node's pause, resume and clean-up.
    const std::vector<TargetService*>& getTargetServices() const { return targetServices_; }
    void addTargetService(TargetService* service);
    // Drawing of one frame in place of drawScene (tests, special hosts).
    void setDrawFunction(std::function<void(Scene*)> draw) { draw_ = std::move(draw); }

    // drawing

    // The custom event raised after each drawn frame, before the swap (screen capture).
    static constexpr const char* EVENT_AFTER_DRAW = "director_after_draw";
    Renderer* getRenderer() const { return renderer_; }
    // Made on first use.
    TextureCache* getTextureCache();
    // Draws the running scene into the view now: clear, visit, render, the after-draw event,
    // swap. Step 4 of a frame when the view can draw and no draw function is set.
    void drawScene();
    void setClearColor(const Color4F& color) { clearColor_ = color; }
    // The projection of the design space onto the view.
    Mat4 getProjection() const;

private:
    Director();
    void setNextScene();
    void purge();

    std::vector<RefPtr<Scene>> scenesStack_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    bool sendCleanupToScene_ = false;
    bool purgePending_ = false;
    bool ended_ = false;

    RefPtr<GLView> view_;
    float contentScaleFactor_ = 1.f;

    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = false;
    bool nextDeltaTimeZero_ = true;
    double lastFrameTime_ = 0.0;
    float deltaTime_ = 0.f;
    std::uint64_t totalFrames_ = 0;

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
    std::vector<TargetService*> targetServices_;
    std::function<void(Scene*)> draw_;
    Renderer* renderer_;
    TextureCache* textureCache_ = nullptr;
    Color4F clearColor_{0.f, 0.f, 0.f, 1.f};
};

}  // namespace engine
