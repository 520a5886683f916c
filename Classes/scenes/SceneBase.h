// The common base of the game's full-screen layers (menus, the stage map, the battle scene and
// its pause panel, the result scenes ...). Every screen gets from it, without further code:
//   - its side widgets' slide in and out (TransitionActionBuilder);
//   - the tiled screen background (renderBackground);
//   - in a developer build, the hidden developer console: ten taps on two hotspots at the
//     window's edges (the access sequence) toggle one process-wide console flag, and every
//     screen shows its console while the flag is set.
//
// Lifecycle: at creation saved item 24 (developer mode) takes the build's developer flag and
// the gesture is armed; when the enter transition finishes the children get the engine's enter
// notice, the touch listener is registered (once) and the console follows the flag; when the
// exit transition starts the listener is removed. A screen whose parent is not a scene (the
// pause panel inside the battle scene) registers no listener and shows no console of its own:
// the outer screen's serve it. Engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Scene.h"

namespace engine {
class FiniteTimeAction;
}

namespace qv {
class Console;
}

namespace fortara {

class GateLayer;

class SceneBase : public engine::Layer {
public:
    // The screen's side widgets: each registered node slides in from its side by its distance
    // when the screen shows and back out when it leaves, all at once, over one duration, with
    // an ease-out of rate 2. UI widgets are disabled while they slide. Node pointers do not own
    // their nodes; a null node is skipped.
    class TransitionActionBuilder {
    public:
        // registration (each returns the builder so calls chain)

        TransitionActionBuilder& addLeft(engine::Node* node, float distance);
        TransitionActionBuilder& addRight(engine::Node* node, float distance);
        TransitionActionBuilder& addTop(engine::Node* node, float distance);
        TransitionActionBuilder& addBottom(engine::Node* node, float distance);
        // Seconds, shared by every slide.
        TransitionActionBuilder& setDuration(float seconds);
        float getDuration() const { return duration_; }

        // Moves every node off its place: left x - d, right x + d, top y + d, bottom y - d.
        void prepare();
        // One action (autoreleased, never null) that slides every node back, then runs `then`
        // (may be null). It moves the registered nodes, whatever node runs it.
        engine::FiniteTimeAction* buildEnter(engine::FiniteTimeAction* then) const;
        // The mirror of buildEnter: every node slides out by its distance, then `then`.
        engine::FiniteTimeAction* buildExit(engine::FiniteTimeAction* then) const;

    private:
        using Entry = std::pair<engine::Node*, float>;

        std::vector<engine::FiniteTimeAction*> createActions(bool entering) const;
        engine::FiniteTimeAction* build(bool entering, engine::FiniteTimeAction* then) const;

        std::vector<Entry> left_;
        std::vector<Entry> right_;
        std::vector<Entry> top_;
        std::vector<Entry> bottom_;
        float duration_ = 0.f;
    };

    // Hotspot indices of the taps that toggle the console: 0 the left edge, 1 the right.
    static constexpr std::array<std::uint64_t, 10> kAccessSequence = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0};
    // The hotspot squares' side, centred this far in from the window's edges, in points.
    static constexpr float kHotspotSide = 50.f;
    static constexpr float kHotspotInset = 25.f;
    // The largest int: above everything else of the scene, dialogs included.
    static constexpr int kConsoleZOrder = 2147483647;
    // Under everything the node holds.
    static constexpr int kBackgroundZOrder = -1;

    static SceneBase* create();
    ~SceneBase() override;

    // engine hooks

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    // Tiles "background-1.png" over the node's content size into one picture, centred, at
    // z-order -1 under the node. A missing frame, a tile without width or a node of no area
    // gets one error line and no background.
    virtual void renderBackground(engine::Node* node);
    // The same tiling for a layer that is not a screen (the developer stage picker).
    static void renderTiledBackground(engine::Node* node);

    // developer console

    // addConsole while the console flag is set, removeConsole otherwise.
    void updateConsole();
    // Shows this screen's console in the scene holding the screen, building it with its two
    // command pools when the screen has none. Adds nothing in a release build.
    void addConsole();
    // Removes this screen's console from its parent and forgets it; nothing when there is none.
    void removeConsole();
    qv::Console* getConsole() const { return console_.get(); }

    // The process-wide console flag: false at start, inverted by a completed access sequence.
    static bool isConsoleFlagSet();
    // Test control: sets the flag without a tap.
    static void setConsoleFlagForTesting(bool set);

    // A new scene holding LAYER as its root, tagged ROOT_TAG; null for a null layer (its layout
    // could not be read).
    static engine::Scene* sceneHolding(engine::Node* layer, int rootTag);

    TransitionActionBuilder& getTransitionBuilder() { return transitionBuilder_; }
    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_.get(); }
    const std::vector<engine::Vec2>& getHotspots() const { return hotspots_; }

protected:
    SceneBase() = default;

    // For a screen read from a file authored at the design size: the screen spans the window,
    // the members the file placed by percent follow it, and the gate (may be null) is sized to
    // it. Answers the gate's inner area, empty without a gate.
    engine::Size spanWindow(GateLayer* gate);
    // Gives a side panel (may be null) the size (width, the gate's inner height) at x, level with
    // the gate's inner area. Placed in code rather than by percent: a percent place would undo
    // the slide's offset when the panel enters.
    void placeSidePanel(engine::Node* panel, float x, float width, const engine::Size& gate) const;
    // How a screen behind a gate is entered: its side panels slide in, then the gate (may be
    // null) opens over SECONDS.
    void slideInThenOpenGate(GateLayer* gate, float seconds);
    // How such a screen is left: the gate closes over SECONDS, the side panels slide out, then
    // DONE runs. The gate drops the request while it is closed or moving, and DONE with it;
    // without a gate only LEAVING keeps a second tap from running DONE twice.
    void closeGateThenSlideOut(GateLayer* gate, float seconds, bool& leaving, std::function<void()> done);

private:
    // The tap check: the end of a touch either advances the access sequence or restarts it.
    void onTapEnded(const engine::Vec2& location);
    // Whether the screen stands directly in a scene (not inside another screen).
    bool isTopLevelScreen() const;
    void registerTouchListener();
    void unregisterTouchListener();

    TransitionActionBuilder transitionBuilder_;
    std::vector<engine::Vec2> hotspots_;
    std::vector<std::uint64_t> accessSequence_;
    std::uint64_t tapProgress_ = 0;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    // The gesture works only in a developer build: the console changes progress and the wallet.
    bool armed_ = false;
    // Held by the scene it was added to; the screen keeps a reference so it never dangles.
    engine::RefPtr<qv::Console> console_;
};

}  // namespace fortara
