// The frame both online result scenes (the duel's and the co-op's) stand in: pushed over the
// battle scene at the end of a match, each is read from its own layout file with the same shared
// loaders, holds the gate and the left side panel, records a lost stage's high score and resets
// the run while its layout loads, slides the panel in and opens the gate on its first entry only,
// and answers the back key only while back is on offer.
//
// A screen built on it calls, from its own hooks (so each hook's breadcrumb names the screen):
// initFrame from initWithParams, bindFrameMember from its member hook, setUpFrame from its
// layout-loaded hook, and enterFrame from its entry hook, running its result when that answers
// true. Engine thread only.
#pragma once

#include <functional>

#include "scenes/SceneBase.h"

namespace engine {
class Node;
class NodeLoaderLibrary;
namespace ui {
class Button;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class Game;
class GateLayer;
class Level;
class Player;

class OnlineResultLayer : public SceneBase {
public:
    // Every screen's root layer carries this tag inside its scene.
    static constexpr int kRootTag = 255;
    // The side panel's slide and the gate's doors, as on every gated screen.
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kGateSeconds = 0.5f;

    // The two sides of the played level, found by id (the list's order is not the sides' once
    // a resynchronisation rebuilt it from the partner's state): the tank carrying the local
    // user's id, and the first tank carrying another. Null when the level or the tank is missing.
    static Player* localTank(const Level* level);
    static Player* partnerTank(const Level* level);

    // for tests; each may be null
    Game* getGame() const { return game_; }
    GateLayer* getGateLayer() const { return layerGate_; }
    engine::ui::Widget* getLeftWidget() const { return widgetLeft_; }
    engine::ui::Widget* getContentWidget() const { return widgetContent_; }
    engine::ui::Button* getBackButton() const { return buttonBack_; }
    // Whether the first entry has run the result.
    bool isSetUp() const { return setUp_; }

protected:
    OnlineResultLayer() = default;

    // A new (autoreleased) library with the loaders both layouts use: the engine's standard set
    // (its TTF label as "Label"), the toolkit's "UIButton", "UIText" and "UIWidget", "ButtonEx",
    // "GateLayer", "MultilingualButton" and "MultilingualText". The screen adds its own class.
    static engine::NodeLoaderLibrary* newLoaderLibrary();

    // The screen base's set-up, the battle screen (not owned, may be null) and the back key,
    // which runs BACK only while back is on offer (see isBackOffered).
    void initFrame(Game* game, std::function<void()> back);
    // Binds "layerGate_", "widgetLeft_", "widgetContent_" and "buttonBack_" by the screens'
    // member rule; true when NAME is one of them (bound or, of another kind, left null).
    bool bindFrameMember(const char* name, engine::Node* node, const char* sourceFile);
    // At layout load: the background, the window-wide layout, the side panel sized
    // ((width - gate width) / 2, gate height) and registered to slide in from the left by its
    // width over 0.3 s, then placed at its start; and for a level not passed, one high-score row
    // (today, the saved run score) and the run reset.
    void setUpFrame();
    // At each end of the entry transition: the screen base's handling, then, the first time
    // only, the panel's slide followed by the gate's opening (0.5 s). True that first time,
    // when the screen runs its result.
    bool enterFrame();

    // Whether the gate is open (without a gate: whether nothing has left yet). A way on acts
    // only then: the gate drops a close asked while it moves, and what follows with it.
    bool isGateOpen() const;
    // Closes the gate (0.5 s), then THEN; nothing when the gate is not open. Without a gate
    // THEN runs at once, once.
    void closeGateThen(std::function<void()> then);
    // Closes the gate, slides the panel out, then pops to the root scene; once.
    void closeGateThenPopToRoot();
    // The back key's condition: "widgetLeft_" exists and is enabled and "buttonBack_" shows.
    bool isBackOffered() const;
    // The played level when there is a battle screen with one; null otherwise.
    Level* level() const;

    // bound from the layout file; owned through the node tree
    GateLayer* layerGate_ = nullptr;
    engine::ui::Widget* widgetLeft_ = nullptr;
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::ui::Button* buttonBack_ = nullptr;

private:
    Game* game_ = nullptr;
    float sideWidth_ = 0.f;
    bool setUp_ = false;
    // Set by the way on of a screen whose layout gave no gate.
    bool leaving_ = false;
};

}  // namespace fortara
