/*
 * Takes an online result screen from the binding of its layout to the way out. The bound members
 * are measured and placed while the layout loads, and there too a level not passed has its score
 * saved and the run reset. The first finished entry slides the panel in and opens the gate, and
 * the ways out through closeGateThen need that gate open. The gate's own state, or leaving_ where
 * the layout gave no gate, is what stops a second exit.
 */
#include "scenes/result/OnlineResultLayer.h"

#include <utility>

#include "Utils.h"
#include "engine/actions/InstantActions.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/stagekit/BackButtonComponent.h"
// The screen base holds its console by reference count: the screens' destructors need it whole.
#include "qv/stagekit/Console.h"
#include "qv/stagekit/QVButton.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"
#include "sprites/tanks/Player.h"

namespace fortara {

Player* OnlineResultLayer::localTank(const Level* played) {
    if (!played) {
        return nullptr;
    }
    const DataManager& data = DataManager::getInstance();
    for (Player* tank : played->getPlayers()) {
        if (data.isMe(tank)) {
            return tank;
        }
    }
    return nullptr;
}

Player* OnlineResultLayer::partnerTank(const Level* played) {
    if (!played) {
        return nullptr;
    }
    const DataManager& data = DataManager::getInstance();
    for (Player* tank : played->getPlayers()) {
        if (tank && !data.isMe(tank)) {
            return tank;
        }
    }
    return nullptr;
}

engine::NodeLoaderLibrary* OnlineResultLayer::newLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    qv::registerButtonExLoader(*library);
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    return library;
}

void OnlineResultLayer::initFrame(Game* game, std::function<void()> back) {
    // The screen base's result is not what decides: the scene shows without its console too.
    SceneBase::init();
    game_ = game;
    if (auto* key = qv::BackButtonComponent::create([this, back = std::move(back)] {
            // Tested at each press and not at set-up, because the panel and the button are bound
            // only later, when the layout loads.
            if (back && isBackOffered()) {
                back();
            }
        })) {
        addComponent(key);
    }
}

bool OnlineResultLayer::bindFrameMember(const char* name, engine::Node* node, const char* sourceFile) {
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, sourceFile, __func__, __LINE__)
    // The field's own name is the layout name it answers to, so renaming a field breaks its
    // binding; the chain stops at the first match.
    return FORTARA_BIND(layerGate_) || FORTARA_BIND(widgetLeft_) || FORTARA_BIND(widgetContent_) ||
           FORTARA_BIND(buttonBack_);
#undef FORTARA_BIND
}

void OnlineResultLayer::setUpFrame() {
    renderBackground(this);
    const engine::Size gate = spanWindow(layerGate_);
    // What the gate leaves free is split in two: a width of 960 with a gate of 640 gives 160 a
    // side.
    sideWidth_ = (getContentSize().width - gate.width) * 0.5f;
    placeSidePanel(widgetLeft_, 0.f, sideWidth_, gate);
    getTransitionBuilder().addLeft(widgetLeft_, sideWidth_).setDuration(kSlideSeconds).prepare();
    const Level* played = level();
    if (played && !played->getDone()) {
        Preferences& preferences = Preferences::getInstance();
        // The row takes its score from the saved run, so it has to be written before resetData
        // clears that run.
        preferences.saveHiscoreWithDate({Utils::getCurrentDateInString(0), qv::get<saved::Score>()});
        preferences.resetData();
    }
}

bool OnlineResultLayer::enterFrame() {
    SceneBase::onEnterTransitionDidFinish();
    // The guard stands after the base call, so the base handles every entry while a return from a
    // scene pushed on top does not run the result again.
    if (setUp_) {
        return false;
    }
    setUp_ = true;
    slideInThenOpenGate(layerGate_, kGateSeconds);
    return true;
}

bool OnlineResultLayer::isGateOpen() const {
    return layerGate_ ? layerGate_->getGateState() == GateLayer::Open : !leaving_;
}

void OnlineResultLayer::closeGateThen(std::function<void()> then) {
    if (!isGateOpen()) {
        return;
    }
    if (layerGate_) {
        layerGate_->closeGate(kGateSeconds, engine::CallFunc::create(std::move(then)));
        return;
    }
    // Set before THEN runs, so that a call to this method from inside THEN is refused.
    leaving_ = true;
    if (then) {
        then();
    }
}

void OnlineResultLayer::closeGateThenPopToRoot() {
    closeGateThenSlideOut(layerGate_, kGateSeconds, leaving_, [] { engine::Director::getInstance()->popToRootScene(); });
}

bool OnlineResultLayer::isBackOffered() const {
    return widgetLeft_ && widgetLeft_->isEnabled() && buttonBack_ && buttonBack_->isVisible();
}

Level* OnlineResultLayer::level() const { return game_ ? game_->getLevel() : nullptr; }

}  // namespace fortara
