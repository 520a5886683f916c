/*
 * Runs a gate whose two doors slide apart and back together. openNode reads the layout, the doors
 * and panels are bound by name, and onNodeLoaded then sizes the side panels. openGate and
 * closeGate share createDoorMoves and step gateState_ from Closed through Moving to Open and back.
 * A call in any other state is ignored along with its follow-up action, which keeps the relative
 * door moves in balance.
 */
#include "scenes/GateLayer.h"

#include <new>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "scenes/LayoutMember.h"
#include "services/ServiceLocator.h"

namespace fortara {

namespace {

constexpr const char* kSourceFile = "Classes/scenes/GateLayer";
// The class name the game's layout files give plain widgets.
constexpr const char* kWidgetClassName = "UIWidget";

// Stays silent when no audio service is registered, so the gate works without one.
void playSound(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

}  // namespace

GateLayer* GateLayer::create() {
    auto* layer = new (std::nothrow) GateLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GateLayer::Loader* GateLayer::createLoader() {
    return Loader::create([] { return GateLayer::create(); });
}

// For layouts that contain a gate as one of their nodes: the gate is filled from its own file, or
// is a bare layer without doors when that file gives none.
GateLayer::Loader* GateLayer::createEmbeddedLoader() {
    return Loader::create([] {
        GateLayer* gate = openNode();
        return gate ? gate : create();
    });
}

GateLayer* GateLayer::openNode() {
    engine::RefPtr<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // This must be the plain loader. The embedded one calls openNode itself and would read the
    // same file again without end.
    library->registerNodeLoader(kClassName, createLoader());
    library->registerNodeLoader(kWidgetClassName, qv::UiWidgetLoader::loader());
    engine::RefPtr<engine::LayoutReader> reader = engine::LayoutReader::create(library.get());
    engine::Node* root = reader->readNodeGraphFromFile(kLayoutFile);
    return dynamic_cast<GateLayer*>(root);
}

bool GateLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    gateState_ = Closed;
    return true;
}

bool GateLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this) {
        return false;
    }
    return bindLayoutMember(name, "widgetContent_", node, widgetContent_, kSourceFile, __func__, __LINE__) ||
           bindLayoutMember(name, "widgetGate_", node, widgetGate_, kSourceFile, __func__, __LINE__) ||
           bindLayoutMember(name, "spriteGateLeft_", node, spriteGateLeft_, kSourceFile, __func__, __LINE__) ||
           bindLayoutMember(name, "spriteGateRight_", node, spriteGateRight_, kSourceFile, __func__, __LINE__) ||
           bindLayoutMember(name, "spriteSideLeft_", node, spriteSideLeft_, kSourceFile, __func__, __LINE__) ||
           bindLayoutMember(name, "spriteSideRight_", node, spriteSideRight_, kSourceFile, __func__, __LINE__);
}

// The gate offers no handlers of its own, so both resolvers answer null for any name.
engine::SEL_MenuHandler GateLayer::onResolveCCBCCMenuItemSelector(engine::Ref*, const char*) { return nullptr; }

engine::SEL_CCControlHandler GateLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

void GateLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) { resize(); }

void GateLayer::resize() {
    const engine::Size gate = getGateSize();
    // The panels share what the gate leaves free: with a content width of 960 and a gate 480 wide,
    // each gets 240, at the gate's height. Without widgetGate_ the gate counts as 0 by 0, and the
    // panels get no height.
    const engine::Size panel((getContentSize().width - gate.width) / 2.f, gate.height);
    for (engine::Scale9Sprite* side : {spriteSideLeft_, spriteSideRight_}) {
        if (side) {
            side->setContentSize(panel);
        }
    }
}

engine::Size GateLayer::getGateSize() const {
    return widgetGate_ ? widgetGate_->getContentSize() : engine::Size();
}

// leftDirection is -1 to open and 1 to close, and the right door gets the opposite sign. Doors 200
// wide move by -200 and 200 on opening, then by 200 and -200 on closing, which brings them back to
// where they began.
engine::FiniteTimeAction* GateLayer::createDoorMoves(float duration, float leftDirection) const {
    std::vector<engine::FiniteTimeAction*> moves;
    const struct {
        engine::Sprite* door;
        float direction;
    } doors[] = {{spriteGateLeft_, leftDirection}, {spriteGateRight_, -leftDirection}};
    for (const auto& [door, direction] : doors) {
        if (door) {
            // The layer runs the action, so each move has to name its door as the target;
            // otherwise the layer itself would slide.
            moves.push_back(engine::TargetedAction::create(
                door, engine::MoveBy::create(duration, engine::Vec2(direction * door->getContentSize().width, 0.f))));
        }
    }
    // Without doors the gate still takes its time, so the screens' timing stays the same.
    if (moves.empty()) {
        return engine::DelayTime::create(duration);
    }
    if (moves.size() == 1) {
        return moves.front();
    }
    return engine::Spawn::createWithTwoActions(moves[0], moves[1]);
}

void GateLayer::openGate(float duration, engine::FiniteTimeAction* action) {
    if (gateState_ != Closed) {
        return;
    }
    // Set before the action starts, so a second call during the move is turned away and can't push
    // the doors further.
    gateState_ = Moving;
    playSound(SoundEffect::GateOpen);
    engine::FiniteTimeAction* moves = createDoorMoves(duration, -1.f);
    engine::FiniteTimeAction* opened = engine::CallFunc::create([this] { gateState_ = Open; });
    // The state turns to Open before the caller's action runs, so that action may already call
    // closeGate. A null action is left out of the sequence.
    runAction(action ? engine::Sequence::create(moves, opened, action) : engine::Sequence::create(moves, opened));
}

void GateLayer::closeGate(float duration, engine::FiniteTimeAction* action) {
    if (gateState_ != Open) {
        return;
    }
    gateState_ = Moving;
    engine::FiniteTimeAction* moves = createDoorMoves(duration, 1.f);
    // The closing sound belongs to the end of the move, when the doors meet, while the opening
    // sound plays at its start.
    engine::FiniteTimeAction* closed = engine::CallFunc::create([this] {
        gateState_ = Closed;
        playSound(SoundEffect::GateClose);
    });
    runAction(action ? engine::Sequence::create(moves, closed, action) : engine::Sequence::create(moves, closed));
}

}  // namespace fortara
