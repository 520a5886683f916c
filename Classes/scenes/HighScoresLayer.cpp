/*
 * Builds the high score screen from its layout file and fills it with the saved rows. Reading the
 * file creates the layer through its registered loader and binds its nodes by name; onNodeLoaded
 * then sizes the side panel, prepares its slide and draws the rows. The finished enter transition
 * starts the entry animation, and the home button and the back key share one handler for leaving.
 * The gate and both widgets may be null, so code that uses them has to allow for that.
 */
#include "scenes/HighScoresLayer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/Console.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "scenes/TestController.h"
#include "services/ClickSound.h"

namespace fortara {

namespace {

// The part after the last "::" is what gets compared, so the layout file has to name this handler
// "onHomeClicked".
constexpr LayoutSelector<HighScoresLayer> kSelectors[] = {
    {"HighScoresLayer::onHomeClicked", &HighScoresLayer::onHomeClicked},
};

engine::ui::Text* rowLabel(const std::string& text) {
    return engine::ui::Text::create(text, HighScoresLayer::kFont, HighScoresLayer::kFontSize);
}

// The developer test list opens the table in its own place, so there may be no scene under it:
// popping the last scene would close the application, so the list comes back instead.
void leaveScreen() {
    engine::Director* director = engine::Director::getInstance();
    // With one scene on the stack and no list scene to be had, neither branch runs and the screen
    // stays up.
    if (director->getSceneStackSize() > 1) {
        director->popScene();
    } else if (engine::Scene* list = TestController::scene()) {
        director->replaceScene(list);
    }
}

}  // namespace

engine::Scene* HighScoresLayer::scene() {
    return sceneHolding(openNode(), kRootTag);
}

HighScoresLayer* HighScoresLayer::openNode() {
    return readLayoutRoot<HighScoresLayer>(createLoaderLibrary(), kLayoutFile);
}

engine::NodeLoaderLibrary* HighScoresLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The factory makes the reader build this class for the root node, which is what lets the cast
    // in readLayoutRoot succeed.
    library->registerNodeLoader(kClassName, Loader::create([] { return HighScoresLayer::create(); }));
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    return library;
}

HighScoresLayer* HighScoresLayer::create() {
    auto* layer = new (std::nothrow) HighScoresLayer();
    if (!layer) {
        return nullptr;
    }
    // A layer whose init fails is deleted here, before autorelease, so no pool ever holds it. One
    // that succeeds has to be added to a parent or retained by the caller to outlive the pool.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool HighScoresLayer::init() {
    if (!SceneBase::init()) {
        return false;
    }
    // If the component cannot be made, init still succeeds and the screen merely lacks its back
    // key.
    if (auto* back = qv::BackButtonComponent::create([this] { onHomeClicked(); })) {
        addComponent(back);
    }
    return true;
}

HighScoresLayer::Rows HighScoresLayer::sortedRows() {
    Rows rows;
    for (std::uint64_t r = 0; r < rows.size(); ++r) {
        rows[r] = qv::get<saved::Hiscore>(r);
    }
    // Stable, so equal scores keep the order of their saved slots: 300, 900, 300 in slots 0, 1, 2
    // come out as 900, then slot 0's 300, then slot 2's.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HiscoreRow& a, const HiscoreRow& b) { return a.second > b.second; });
    return rows;
}

// ---- layout binding

bool HighScoresLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// A macro, so that the field's own spelling becomes the name to match and a failed assertion
// reports this function.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    // Stops at the first field whose name matches, even when the node was of the wrong kind and
    // the field stayed null.
    return FORTARA_BIND(layerGate_) || FORTARA_BIND(widgetContent_) || FORTARA_BIND(widgetLeft_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler HighScoresLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                         const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler HighScoresLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

void HighScoresLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Has to come before the slide is built: it sets sideWidth_, the distance handed to addLeft.
    layOutSides();
    getTransitionBuilder().addLeft(widgetLeft_, sideWidth_).setDuration(kSlideSeconds).prepare();
    renderBackground(this);
    setupScreen();
}

void HighScoresLayer::layOutSides() {
    const engine::Size gate = spanWindow(layerGate_);
    // Half of what the gate leaves free: a 568-point layer with a 320-point gate gives (568 - 320)
    // * 0.5 = 124 points.
    sideWidth_ = (getContentSize().width - gate.width) * 0.5f;
    placeSidePanel(widgetLeft_, 0.f, sideWidth_, gate);
}

// ---- rows

void HighScoresLayer::setupScreen() {
    // Adds labels without removing earlier ones, so a second call would draw a second set over the
    // first.
    FORTARA_BREADCRUMB();
    const engine::Vec2 centre(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    const Rows rows = sortedRows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The five rows land at 52.5, 17.5, -17.5, -52.5 and -87.5 points from the centre's
        // height.
        drawRecord(centre + engine::Vec2(0.f, kFirstRowOffset - kRowStep * static_cast<float>(k)), rows[k]);
    }
}

void HighScoresLayer::drawRecord(const engine::Vec2& position, const HiscoreRow& row) {
    FORTARA_BREADCRUMB();
    if (!widgetContent_) {
        return;
    }
    if (engine::ui::Text* date = rowLabel(row.first.empty() ? kNoDate : row.first)) {
        date->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
        date->setTextVerticalAlignment(engine::TextVAlignment::TOP);
        date->setPosition(position + engine::Vec2(kDateOffset, 0.f));
        widgetContent_->addChild(date);
    }
    // The whole unsigned 64-bit score: a 32-bit signed format would print large ones wrong.
    if (engine::ui::Text* score = rowLabel(std::to_string(row.second))) {
        // Anchored at its left edge, so scores of different lengths start in the same column.
        score->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        score->setPosition(position + engine::Vec2(kScoreOffset, 0.f));
        widgetContent_->addChild(score);
    }
}

// ---- home

void HighScoresLayer::onHomeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The last step captures nothing, so it does not depend on the layer when it runs.
    closeGateThenSlideOut(layerGate_, kGateSeconds, leaving_, [] { leaveScreen(); });
}

// ---- engine hooks

void HighScoresLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    slideInThenOpenGate(layerGate_, kGateSeconds);
}

void HighScoresLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

}  // namespace fortara
