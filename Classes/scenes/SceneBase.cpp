/*
 * Gives each full-screen layer its side-panel slides, its tiled background, its gate handling and
 * a tap gesture that toggles a console. Panels registered with the transition builder are turned
 * into one combined action, which the screen runs on entering before the gate opens and on leaving
 * after it has closed. The touch listener made in init is attached once the enter transition has
 * finished and detached when the exit starts; finished touches feed a sequence check. Completing
 * the sequence flips a flag shared by all screens, and a top-level screen compares its own console
 * with that flag on entry.
 */
#include "scenes/SceneBase.h"

#include <cmath>
#include <exception>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "managers/PlatformAgent.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/Console.h"
#include "scenes/ConsoleCommands.h"
#include "scenes/GateLayer.h"

namespace fortara {

namespace {

// The slides' ease-out rate: quick start, soft arrival.
constexpr float kSlideEaseRate = 2.f;
constexpr const char* kBackgroundFrame = "background-1.png";

// A function-local static gives all screens the same flag, created on the first call. It is handed
// out by reference so that callers can write it as well as read it.
bool& consoleFlag() {
    static bool flag = false;
    return flag;
}

// One slide of one node: a UI widget cannot be pressed until it has arrived. None for a null node.
engine::FiniteTimeAction* createEaseMovingAction(engine::Node* node, const engine::Vec2& delta, float duration) {
    if (!node) {
        return nullptr;
    }
    engine::FiniteTimeAction* move = engine::EaseOut::create(engine::MoveBy::create(duration, delta), kSlideEaseRate);
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    engine::FiniteTimeAction* slide = move;
    if (widget) {
        // The targeted action holds the widget while the slide runs.
        slide = engine::Sequence::create(engine::CallFunc::create([widget] { widget->setEnabled(false); }), move,
                                         engine::CallFunc::create([widget] { widget->setEnabled(true); }));
    }
    // The screen runs the combined action, but each slide has to move its own node; without this
    // wrapper the MoveBy would move the screen itself.
    return engine::TargetedAction::create(node, slide);
}

}  // namespace

// ---- TransitionActionBuilder ----

SceneBase::TransitionActionBuilder& SceneBase::TransitionActionBuilder::addLeft(engine::Node* node, float distance) {
    // Null is accepted here and skipped later by prepare and createActions. The builder keeps a
    // bare pointer, so a registered node must stay alive for as long as the builder may still be
    // used.
    left_.emplace_back(node, distance);
    return *this;
}

SceneBase::TransitionActionBuilder& SceneBase::TransitionActionBuilder::addRight(engine::Node* node, float distance) {
    right_.emplace_back(node, distance);
    return *this;
}

SceneBase::TransitionActionBuilder& SceneBase::TransitionActionBuilder::addTop(engine::Node* node, float distance) {
    top_.emplace_back(node, distance);
    return *this;
}

SceneBase::TransitionActionBuilder& SceneBase::TransitionActionBuilder::addBottom(engine::Node* node,
                                                                                 float distance) {
    bottom_.emplace_back(node, distance);
    return *this;
}

// The value is read when an action is built, so set it before buildEnter or buildExit; actions
// already built keep their old duration.
SceneBase::TransitionActionBuilder& SceneBase::TransitionActionBuilder::setDuration(float seconds) {
    duration_ = seconds;
    return *this;
}

// Run this once before the enter action. The slides are relative moves, so a second call would
// leave the nodes short of their place: a left panel at x 10 with distance 200 goes to -190 and
// slides back to 10, but prepared twice it starts at -390 and stops at -190.
void SceneBase::TransitionActionBuilder::prepare() {
    auto shift = [](const std::vector<Entry>& entries, float dx, float dy) {
        for (const auto& [node, distance] : entries) {
            if (node) {
                node->setPosition(node->getPosition() + engine::Vec2(dx * distance, dy * distance));
            }
        }
    };
    shift(left_, -1.f, 0.f);
    shift(right_, 1.f, 0.f);
    shift(top_, 0.f, 1.f);
    shift(bottom_, 0.f, -1.f);
}

std::vector<engine::FiniteTimeAction*> SceneBase::TransitionActionBuilder::createActions(bool entering) const {
    // Entering slides back towards the middle; leaving slides out towards the sides.
    const float sign = entering ? 1.f : -1.f;
    struct Side {
        const std::vector<Entry>* entries;
        engine::Vec2 enterDirection;
    };
    // Directions are those of entering, the opposite of the shifts in prepare. For a left entry of
    // distance 200, entering gives 1 * (1 * 200) = +200 along x and leaving gives 1 * (-1 * 200) =
    // -200.
    const Side sides[] = {
        {&left_, {1.f, 0.f}}, {&right_, {-1.f, 0.f}}, {&top_, {0.f, -1.f}}, {&bottom_, {0.f, 1.f}}};
    std::vector<engine::FiniteTimeAction*> actions;
    for (const Side& side : sides) {
        for (const auto& [node, distance] : *side.entries) {
            if (auto* slide = createEaseMovingAction(node, side.enterDirection * (sign * distance), duration_)) {
                actions.push_back(slide);
            }
        }
    }
    return actions;
}

engine::FiniteTimeAction* SceneBase::TransitionActionBuilder::build(bool entering,
                                                                    engine::FiniteTimeAction* then) const {
    const std::vector<engine::FiniteTimeAction*> slides = createActions(entering);
    // All slides at once: a spawn folded pair by pair (a lone slide, or none, needs no spawn).
    engine::FiniteTimeAction* together = slides.empty() ? engine::DelayTime::create(0.f) : slides.front();
    // Three slides a, b and c become Spawn(Spawn(a, b), c), so all of them start together and the
    // whole lasts as long as one slide.
    for (std::size_t i = 1; i < slides.size(); ++i) {
        together = engine::Spawn::createWithTwoActions(together, slides[i]);
    }
    // An empty call fills the second place when there is no follow-up, since the sequence below
    // takes two actions.
    engine::FiniteTimeAction* after = then ? then : engine::CallFunc::create([] {});
    return engine::Sequence::createWithTwoActions(together, after);
}

engine::FiniteTimeAction* SceneBase::TransitionActionBuilder::buildEnter(engine::FiniteTimeAction* then) const {
    return build(true, then);
}

engine::FiniteTimeAction* SceneBase::TransitionActionBuilder::buildExit(engine::FiniteTimeAction* then) const {
    return build(false, then);
}

// ---- SceneBase ----

SceneBase* SceneBase::create() {
    // Construction and init are separate steps, so a failed init deletes the object here. On
    // success the caller gets an autoreleased screen and must add it to a parent or retain it to
    // keep it.
    auto* screen = new SceneBase();
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

// Covers a screen destroyed while its listener is still registered, as when no exit transition was
// announced first.
SceneBase::~SceneBase() {
    if (touchListener_) {
        unregisterTouchListener();
        // The handlers point at this screen; a dispatch that still holds the listener finds none.
        touchListener_->onTouchBegan = nullptr;
        touchListener_->onTouchEnded = nullptr;
    }
}

bool SceneBase::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    qv::set<saved::DeveloperMode>(!PlatformAgent::isRelease());

    armed_ = !PlatformAgent::isRelease();
    accessSequence_.assign(kAccessSequence.begin(), kAccessSequence.end());
    tapProgress_ = 0;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // The order matters: the positions in this list are the numbers used in the access sequence.
    // In a 480 x 320 window the centres are (25, 160) and (455, 160), so the left square covers x
    // 0 to 50 and y 135 to 185. The window size is read only here.
    hotspots_ = {engine::Vec2(kHotspotInset, window.height / 2.f),
                 engine::Vec2(window.width - kHotspotInset, window.height / 2.f)};

    touchListener_ = engine::EventListenerTouchOneByOne::create();
    // Claimed but not swallowed: the screen's own widgets still get every touch.
    touchListener_->setSwallowTouches(false);
    touchListener_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Only the place where the finger lifts is tested; where the touch began or moved plays no
    // part.
    touchListener_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        if (touch) {
            onTapEnded(touch->getLocation());
        }
    };
    return true;
}

bool SceneBase::isTopLevelScreen() const {
    // The cast of a null parent also gives null, so a screen without a parent counts as nested.
    return dynamic_cast<engine::Scene*>(getParent()) != nullptr;
}

void SceneBase::onEnterTransitionDidFinish() {
    // The engine's own step: children get the enter notice, never a false exit notice.
    engine::Layer::onEnterTransitionDidFinish();
    if (!isTopLevelScreen()) {
        return;
    }
    registerTouchListener();
    updateConsole();
}

void SceneBase::onExitTransitionDidStart() {
    engine::Layer::onExitTransitionDidStart();
    // Nested screens come through here too; they never registered, and the check inside makes the
    // call do nothing.
    unregisterTouchListener();
}

void SceneBase::registerTouchListener() {
    // The registered check keeps a repeated enter notice from adding the listener twice, which
    // would count each tap twice.
    if (touchListener_ && !touchListener_->isRegistered()) {
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    }
}

void SceneBase::unregisterTouchListener() {
    if (touchListener_ && touchListener_->isRegistered()) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
    }
}

void SceneBase::onTapEnded(const engine::Vec2& location) {
    // The bound on the progress also protects the index into the sequence just below, for instance
    // if the sequence were empty.
    if (!armed_ || tapProgress_ >= accessSequence_.size()) {
        return;
    }
    const std::uint64_t expected = accessSequence_[tapProgress_];
    bool matched = false;
    // The search goes on past a square that contains the tap but is not the expected one. In a
    // window narrower than 100 points the squares overlap: at width 80 they span 0 to 50 and 30 to
    // 80, and a tap at x 40 matches whichever is expected.
    for (std::size_t index = 0; index < hotspots_.size(); ++index) {
        const engine::Vec2& centre = hotspots_[index];
        const float half = kHotspotSide / 2.f;
        const bool inside = std::fabs(location.x - centre.x) <= half && std::fabs(location.y - centre.y) <= half;
        if (inside && index == expected) {
            matched = true;
            break;
        }
    }
    if (!matched) {
        // The missed tap does not count as the first of a new attempt.
        tapProgress_ = 0;
        return;
    }
    // Taps one to nine stop here with the progress advanced; the tenth makes it 10, equal to the
    // sequence length, and goes on to the toggle.
    if (++tapProgress_ < accessSequence_.size()) {
        return;
    }
    // Starting again from zero lets the same sequence switch the console off later. Left at 10,
    // the progress would make the check at the top ignore all further taps.
    tapProgress_ = 0;
    const bool wasSet = consoleFlag();
    // Only this screen's console changes at once; another top-level screen catches up through
    // updateConsole when it is next entered.
    consoleFlag() = !wasSet;
    if (wasSet) {
        removeConsole();
    } else {
        addConsole();
    }
}

bool SceneBase::isConsoleFlagSet() {
    return consoleFlag();
}

void SceneBase::setConsoleFlagForTesting(bool set) {
    // Changes the flag alone: a console already on show stays until updateConsole or removeConsole
    // runs.
    consoleFlag() = set;
}

void SceneBase::updateConsole() {
    if (consoleFlag()) {
        addConsole();
    } else {
        removeConsole();
    }
}

void SceneBase::addConsole() {
    FORTARA_BREADCRUMB();
    // Checked here as well as in the gesture, because the flag can also be set without any tap.
    if (PlatformAgent::isRelease()) {
        return;
    }
    if (console_ && !console_->getParent()) {
        // Its scene let it go (the scene ended): build a new one below.
        console_ = nullptr;
    }
    if (console_) {
        return;
    }
    // Climbs through any enclosing nodes, so a nested screen that calls this directly still puts
    // its console in the outermost scene rather than inside itself.
    engine::Node* scene = getParent();
    while (scene && !dynamic_cast<engine::Scene*>(scene)) {
        scene = scene->getParent();
    }
    if (!scene) {
        qv::core::Logger::getSystemLogger().error("%s: the screen is in no scene; no console", __PRETTY_FUNCTION__);
        return;
    }
    qv::Console* console = qv::Console::create();
    if (!console || !console->getTextBox()) {
        qv::core::Logger::getSystemLogger().error("%s: the console could not be made", __PRETTY_FUNCTION__);
        return;
    }
    console->setAnchorPoint(engine::Vec2(0.f, 1.f));
    console->setPosition(engine::Vec2(0.f, engine::Director::getInstance()->getWinSize().height));
    scene->addChild(console, kConsoleZOrder);
    ConsoleCommands::Pools pools = ConsoleCommands::build();
    console->addCommandPool(std::move(pools.plain));
    console->addCommandPool(std::move(pools.numbered));
    // Stored last, so that each failure above leaves the screen without a console and a later call
    // can try again.
    console_ = console;
}

void SceneBase::removeConsole() {
    FORTARA_BREADCRUMB();
    if (!console_) {
        return;
    }
    // Leaves the shared flag alone, so while it is set the next updateConsole builds a fresh
    // console.
    console_->removeFromParent();
    console_ = nullptr;
}

void SceneBase::renderBackground(engine::Node* node) {
    FORTARA_BREADCRUMB();
    renderTiledBackground(node);
}

// Draws the tiles once into a texture the size of the node and adds a single sprite showing it, so
// later frames draw one picture instead of a grid. Each failure before the last line logs an error
// and leaves the node without a new child.
void SceneBase::renderTiledBackground(engine::Node* node) {
    auto& logger = qv::core::Logger::getSystemLogger();
    if (!node) {
        logger.error("%s: no node to lay the background under", __PRETTY_FUNCTION__);
        return;
    }
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kBackgroundFrame);
    // The width serves as the step in both directions, so the tile is taken to be square; a taller
    // one would overlap the row above.
    const float tile = frame ? frame->getOriginalSize().width : 0.f;
    // A tile without width would never advance the grid.
    if (!frame || !(tile >= 1.f) || !std::isfinite(tile)) {
        logger.error("%s: the frame \"%s\" is missing or has no width; no background", __PRETTY_FUNCTION__,
                     kBackgroundFrame);
        return;
    }
    const engine::Size size = node->getContentSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // Tested after the cut to whole numbers, so a node 0.8 points wide counts as having no area.
    if (width <= 0 || height <= 0) {
        logger.error("%s: the node has no area; no background", __PRETTY_FUNCTION__);
        return;
    }
    engine::RenderTexture* target = engine::RenderTexture::create(width, height);
    if (!target) {
        logger.error("%s: no render target of %d x %d; no background", __PRETTY_FUNCTION__, width, height);
        return;
    }
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // The sprites only live until the texture is drawn, so they are drawn at once.
    std::vector<engine::RefPtr<engine::Sprite>> tiles;
    target->beginWithClear(0.f, 0.f, 0.f, 0.f);
    // Comparing with the exact quotient adds a partial last row or column. A width of 250 with
    // tiles of 100 gives 2.5, so columns 0, 1 and 2 are drawn and the third runs over the
    // texture's edge; a width of 300 gives exactly three.
    for (int row = 0; static_cast<float>(row) < static_cast<float>(height) / tile; ++row) {
        for (int column = 0; static_cast<float>(column) < static_cast<float>(width) / tile; ++column) {
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
            if (!sprite) {
                continue;
            }
            sprite->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
            sprite->setPosition(tile * static_cast<float>(column), tile * static_cast<float>(row));
            sprite->visit(renderer, engine::Mat4::IDENTITY, 0);
            tiles.emplace_back(sprite);
        }
    }
    target->end();
    // Has to run before this function returns, while the list still holds the tile sprites that
    // the draw commands refer to.
    renderer->render();

    engine::Sprite* background = engine::Sprite::createWithTexture(target->getTexture());
    if (!background) {
        logger.error("%s: no sprite over the rendered background", __PRETTY_FUNCTION__);
        return;
    }
    // A normalized position is relative to the parent's size, so the picture stays centred if the
    // node is resized, but it is not tiled again to fill the new area.
    background->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    node->addChild(background, kBackgroundZOrder);
}

// The order counts: the sizes are set first, the gate's content is laid out against them, and only
// after resize is the inner area read. Pass the result to placeSidePanel, which also relies on the
// content size set here.
engine::Size SceneBase::spanWindow(GateLayer* gate) {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    setContentSize(size);
    for (engine::Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(child)) {
            widget->updateSizeAndPosition(size);
        }
    }
    if (!gate) {
        return {};
    }
    gate->setContentSize(size);
    if (engine::ui::Widget* content = gate->getContentWidget()) {
        content->updateSizeAndPosition(size);
    }
    gate->resize();
    return gate->getGateSize();
}

void SceneBase::placeSidePanel(engine::Node* panel, float x, float width, const engine::Size& gate) const {
    if (!panel) {
        return;
    }
    panel->setAnchorPoint(engine::Vec2(0.f, 0.f));
    panel->setContentSize(engine::Size(width, gate.height));
    // With the anchor at the bottom left, y is the panel's lower edge. A screen 640 high and a
    // gate area 500 high give (640 - 500) * 0.5 = 70, leaving 70 above and below.
    panel->setPosition(engine::Vec2(x, (getContentSize().height - gate.height) * 0.5f));
}

engine::Scene* SceneBase::sceneHolding(engine::Node* layer, int rootTag) {
    if (!layer) {
        return nullptr;
    }
    layer->setTag(rootTag);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

void SceneBase::slideInThenOpenGate(GateLayer* gate, float seconds) {
    // The gate is captured as a bare pointer and must outlive the slides. With no panels
    // registered the slides shrink to a zero delay and the gate opens almost at once.
    runAction(transitionBuilder_.buildEnter(engine::CallFunc::create([gate, seconds] {
        if (gate) {
            gate->openGate(seconds, nullptr);
        }
    })));
}

void SceneBase::closeGateThenSlideOut(GateLayer* gate, float seconds, bool& leaving, std::function<void()> done) {
    // The exit slides are built when this call runs, not now, so they use the panels and duration
    // registered by then. If the gate drops the request, nothing runs the action and the screen
    // stays as it was.
    auto* leave = engine::CallFunc::create([this, done = std::move(done)] {
        runAction(transitionBuilder_.buildExit(engine::CallFunc::create(done)));
    });
    if (gate) {
        gate->closeGate(seconds, leave);
    } else if (!leaving) {
        // Set before the action starts, and not cleared here: a screen that stays in use
        // afterwards has to reset it before it can leave this way again.
        leaving = true;
        runAction(leave);
    }
}

}  // namespace fortara
