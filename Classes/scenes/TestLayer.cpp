/*
 * Sets up a developer layer that shows battle screens, a castle and bonuses outside a normal game.
 * Creating the HUD is part of init, since each Game is built with it; addGame then adds a centred
 * Game under kGameTag, and the reset handler finds the old one by that tag. Layout loading
 * connects the rest: it can bind a node to game_, and it looks up the two control handlers by
 * name.
 */
#include "scenes/TestLayer.h"

#include <new>
#include <string_view>

#include "constants/BonusType.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "scenes/HUDLayer.h"
#include "scenes/LayoutMember.h"
#include "scenes/ResultLayer.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/Game.h"

namespace fortara {

namespace {

// The binding's failed-assertion line names this source and line, as the developer tools expect.
constexpr const char* kSourceFile = "Classes/scenes/TestLayer";
constexpr int kBindingLine = 51;

}  // namespace

engine::Scene* TestLayer::scene() { return engine::Scene::create(); }

TestLayer* TestLayer::create() {
    auto* layer = new (std::nothrow) TestLayer();
    if (!layer) {
        return nullptr;
    }
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TestLayer::init() {
    if (!BaseLayer::init()) {
        return false;
    }
    // Held in hud_ and not added as a child here. addGame passes it to the Game it creates, so it
    // has to exist before the first one is made.
    hud_ = HUDLayer::create();
    game_ = nullptr;
    return true;
}

HUDLayer* TestLayer::getHUDLayer() const { return hud_.get(); }

// ---- the battle screen

void TestLayer::addGame() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    Game* game = Game::create(hud_.get(), window);
    if (!game) {
        qv::core::Logger::getSystemLogger().error("%s: no battle screen", __PRETTY_FUNCTION__);
        return;
    }
    const engine::Size size = getContentSize();
    game->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    addChild(game, 0, kGameTag);
}

void TestLayer::onResetClicked(engine::Ref*, int) {
    if (engine::Node* old = getChildByTag(kGameTag)) {
        // The screen to remove may be the one bound from the layout, so game_ is cleared first and
        // does not keep pointing at a removed node.
        if (old == game_) {
            game_ = nullptr;
        }
        old->removeFromParentAndCleanup(true);
    }
    addGame();
}

void TestLayer::showGameLevel(int) { addGame(); }

void TestLayer::onOverClicked(engine::Ref*, int) {
    // The result scene shows its panel without a tally when it has no battle screen.
    engine::Scene* result = ResultLayer::scene(nullptr);
    if (!result) {
        qv::core::Logger::getSystemLogger().error("%s: no result scene", __PRETTY_FUNCTION__);
        return;
    }
    engine::Scene* transition = engine::TransitionProgressOutIn::create(kTransitionSeconds, result);
    // Without a transition the result scene is shown directly, so the tap still takes effect.
    engine::Director::getInstance()->replaceScene(transition ? transition : result);
}

void TestLayer::showGameItems() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (Castle* base = Castle::create()) {
        base->setPosition(engine::Vec2(window.width * 0.5f, base->getContentSize().height * 0.5f));
        addChild(base);
    }
    for (int i = 0; i < kShownBonusKinds; ++i) {
        Bonus* bonus = Bonus::create(static_cast<BonusType>(i));
        if (!bonus) {
            continue;
        }
        // Bonuses are laid out in columns of four: kind 6 lands in column 1, row 2. The place
        // comes from i, so a kind that could not be created leaves a gap and the others keep their
        // places.
        const float column = static_cast<float>(i / 4);
        const float row = static_cast<float>(i % 4);
        bonus->setPosition(engine::Vec2(bonus->getContentSize().width * 0.5f + kItemsLeft + kItemsSpacing * column,
                                        kItemsBottom + kItemsSpacing * row));
        addChild(bonus);
    }
}

// ---- layout binding

bool TestLayer::onAssignCCBMemberVariable(engine::Ref*, const char* name, engine::Node* node) {
    return bindLayoutMember(name, "game_", node, game_, kSourceFile, __func__, kBindingLine);
}

engine::SEL_MenuHandler TestLayer::onResolveCCBCCMenuItemSelector(engine::Ref*, const char*) { return nullptr; }

engine::SEL_CCControlHandler TestLayer::onResolveCCBCCControlSelector(engine::Ref*, const char* selectorName) {
    // Has to come before the string_view below, which must not be built from a null pointer.
    if (!selectorName) {
        return nullptr;
    }
    const std::string_view name(selectorName);
    if (name == "onResetClicked") {
        // The cast turns a TestLayer member into the engine's general handler type, so the result
        // may be called only on a TestLayer object.
        return static_cast<engine::SEL_CCControlHandler>(&TestLayer::onResetClicked);
    }
    if (name == "onOverClicked") {
        return static_cast<engine::SEL_CCControlHandler>(&TestLayer::onOverClicked);
    }
    return nullptr;
}

void TestLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}

}  // namespace fortara
