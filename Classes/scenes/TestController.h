// The developer test list: nine of the game's scenes by their class names, each opened by a
// tap, and a button that quits the application. Reached through the console's "OPEN TEST
// SCENE" and the developer layers' back operation; not part of the player's flow. A plain
// layer, not a screen, so it carries no console of its own.
//
// The list scrolls by dragging outside its items, between showing its top and its end; where a
// drag within those bounds left it is kept for the process, and every new list starts there.
// Engine thread only.
#pragma once

#include <array>
#include <cstddef>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace engine {
class Event;
class Menu;
class Touch;
}  // namespace engine

namespace fortara {

class TestController : public engine::Layer {
public:
    using SceneMaker = engine::Scene* (*)();
    struct Entry {
        const char* name;
        // A new scene, never none.
        SceneMaker makeScene;
    };

    static constexpr std::size_t kEntryCount = 9;
    static const std::array<Entry, kEntryCount> kEntries;

    // An item's z-order is this plus its entry's index: the tap finds its entry by it.
    static constexpr int kFirstItemZOrder = 10000;
    // Points between the items, the first one this far below the top.
    static constexpr float kLineSpacing = 40.f;
    // One line more than the entries, so the last item clears the bottom.
    static constexpr float kListHeight = kLineSpacing * (kEntryCount + 1);
    static constexpr const char* kFontFile = "Press Start.ttf";
    static constexpr float kFontSize = 20.f;
    static constexpr const char* kQuitNormalPicture = "CloseNormal.png";
    static constexpr const char* kQuitPressedPicture = "CloseSelected.png";
    // The quit button's centre, in from the visible top-right corner on both axes.
    static constexpr float kQuitInset = 30.f;
    static constexpr int kQuitMenuZOrder = 1;
    static constexpr float kTransitionSeconds = 0.5f;

    static TestController* create();
    // A new scene holding a new test list.
    static engine::Scene* scene();
    // The running scene gives way to `next` through the developer screens' 0.5 s
    // progress-out-in; nothing but one error line when there is no `next`.
    static void replaceRunningScene(engine::Scene* next);

    bool init() override;

    // An entry's item was tapped: its scene replaces the running one.
    void menuCallback(engine::Ref* sender);
    // The quit button: the engine ends the application.
    void closeCallback(engine::Ref* sender);

    engine::Menu* getListMenu() const { return listMenu_; }
    // Where the current drag is measured from.
    const engine::Vec2& getDragStart() const { return dragStart_; }

    // Where the last drag within bounds left the list: (0, 0) at start.
    static engine::Vec2 getSavedListPosition();
    // Test control: back to (0, 0), as at the start of the process.
    static void resetSavedListPositionForTesting();

protected:
    TestController() = default;

private:
    void addQuitButton();
    void addListMenu();
    void listenToDrags();
    void scrollTo(const engine::Vec2& touchLocation);

    // A child of the layer.
    engine::Menu* listMenu_ = nullptr;
    engine::Vec2 dragStart_;
};

}  // namespace fortara
