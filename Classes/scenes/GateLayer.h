// The two-door curtain over a screen's central area, with a side panel on each side of it.
// Screens close it before they leave and open it once they have appeared; most load it as part
// of their own layout file by registering its loader under "GateLayer".
//
// A gate opens only from closed and closes only from open; a call in any other state (while
// the doors move, in particular) is dropped together with the caller's action, so a second
// tap during a gate movement changes nothing. Engine thread only.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "engine/scene/Scene.h"
#include "qv/stagekit/GenericLoader.h"

namespace engine {
class FiniteTimeAction;
class Scale9Sprite;
class Sprite;
namespace ui {
class Widget;
}
}  // namespace engine

namespace fortara {

class GateLayer : public engine::Layer,
                  public engine::NodeLoaderListener,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver {
public:
    using Loader = qv::GenericLoader<GateLayer, engine::LayerLoader>;
    static constexpr const char* kClassName = "GateLayer";
    static constexpr const char* kLayoutFile = "interfaces/GateLayer.ccbi";
    // Every caller moves the doors over this many seconds.
    static constexpr float kMoveDuration = 0.5f;

    enum State : std::int32_t {
        Open = 0,
        Closed = 1,
        Moving = 2,
    };

    static GateLayer* create();
    // The loader whose nodes are create(), for layout files that hold a gate.
    static Loader* createLoader();
    // The loader for a screen's file that names the gate as one node: each node is read from the
    // gate's own file with its doors and panels, a bare gate when that file cannot be read.
    static Loader* createEmbeddedLoader();
    // Reads the gate's own layout file; the root when it is a gate, else none.
    static GateLayer* openNode();

    bool init() override;

    // layout reading

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    // Gives each side panel ((layer width - gate width) / 2, gate height).
    virtual void resize();

    // the doors

    // From closed only: plays the open sound at once, slides the doors apart over `duration`
    // seconds, becomes open, then runs `action` (may be null). Otherwise does nothing.
    void openGate(float duration, engine::FiniteTimeAction* action);
    // From open only: slides the doors together, becomes closed, plays the close sound, then
    // runs `action` (may be null). Otherwise does nothing.
    void closeGate(float duration, engine::FiniteTimeAction* action);

    std::int32_t getGateState() const { return gateState_; }
    // The gate widget's content size (zero without one): screens lay their side widgets out from it.
    engine::Size getGateSize() const;
    engine::Sprite* getLeftGate() const { return spriteGateLeft_; }
    engine::Sprite* getRightGate() const { return spriteGateRight_; }
    engine::Scale9Sprite* getLeftPanel() const { return spriteSideLeft_; }
    engine::Scale9Sprite* getRightPanel() const { return spriteSideRight_; }
    engine::ui::Widget* getContentWidget() const { return widgetContent_; }
    engine::ui::Widget* getGateWidget() const { return widgetGate_; }

protected:
    GateLayer() = default;

private:
    // The doors' slides, each by its own content width in its direction; a missing door is left out.
    engine::FiniteTimeAction* createDoorMoves(float duration, float leftDirection) const;

    // Bound from the layout file; the layer's children own them.
    engine::ui::Widget* widgetContent_ = nullptr;
    engine::ui::Widget* widgetGate_ = nullptr;
    engine::Sprite* spriteGateLeft_ = nullptr;
    engine::Sprite* spriteGateRight_ = nullptr;
    engine::Scale9Sprite* spriteSideLeft_ = nullptr;
    engine::Scale9Sprite* spriteSideRight_ = nullptr;
    std::int32_t gateState_ = Closed;
};

}  // namespace fortara
