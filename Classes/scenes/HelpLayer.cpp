/*
 * Shows a help screen with four tabs, each read from its own layout file into a scroll view inside
 * the preview node. The screen's layout binds the buttons, gate and preview node first, and
 * onNodeLoaded then prepares the slides around the gate. A tab press goes through pickTab, which
 * swaps the button frames, empties the preview, reads the tab and lays it out; the enemy tab is
 * also filled from the tank catalogue. Entering opens the gate, and leaving closes it before the
 * scene is popped.
 */
#include "scenes/HelpLayer.h"

#include <new>
#include <utility>

#include "constants/TankCatalogue.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "qv/stagekit/Console.h"
#include "qv/stagekit/UiLayoutLoader.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sprites/MultilingualButton.h"

namespace fortara {

namespace {

// Ties the handler names used by the layout file to methods. The strings are separate from the C++
// names, so renaming a method does not change what the layout has to say.
constexpr LayoutSelector<HelpLayer> kSelectors[] = {
    {"HelpLayer::onBackClicked", &HelpLayer::onBackClicked},
    {"HelpLayer::onEnemyClicked", &HelpLayer::onEnemyClicked},
    {"HelpLayer::onBossClicked", &HelpLayer::onBossClicked},
    {"HelpLayer::onBonusClicked", &HelpLayer::onBonusClicked},
    {"HelpLayer::onEnvironmentClicked", &HelpLayer::onEnvironmentClicked},
};

// setupInfoEnemys indexes the Tank arrays by row number, so more rows than tanks would read past
// their ends. Fewer rows are allowed.
static_assert(HelpLayer::kEnemyRows <= static_cast<int>(TankCount), "one enemy row per catalogue tank");

const char* tabFile(HelpLayer::Tab tab) {
    switch (tab) {
        case HelpLayer::Tab::Enemy:
            return HelpLayer::kEnemyFile;
        case HelpLayer::Tab::Boss:
            return HelpLayer::kBossFile;
        case HelpLayer::Tab::Bonus:
            return HelpLayer::kBonusFile;
        case HelpLayer::Tab::Environment:
            return HelpLayer::kEnvironmentFile;
    }
    // Reached only by a value outside the four enumerators.
    return HelpLayer::kEnemyFile;
}

// Accepts either kind of text node, since a layout may use a widget or a plain label. A null node
// or one of another type is left alone without a message.
void setText(engine::Node* node, const std::string& text) {
    if (auto* widget = dynamic_cast<engine::ui::Text*>(node)) {
        widget->setString(text);
    } else if (auto* label = dynamic_cast<engine::Label*>(node)) {
        label->setString(text);
    }
}

}  // namespace

engine::Scene* HelpLayer::scene() {
    return sceneHolding(openNode(), kRootTag);
}

HelpLayer* HelpLayer::openNode() { return readLayoutRoot<HelpLayer>(createLoaderLibrary(), kLayoutFile); }

engine::NodeLoaderLibrary* HelpLayer::createLoaderLibrary() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, Loader::create([] { return HelpLayer::create(); }));
    // The layout names the gate as a single node, and this loader fills it from the gate's own
    // file. If that file cannot be read the gate is bare, so a bound gate can still have null
    // doors and panels.
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    return library;
}

HelpLayer* HelpLayer::create() {
    auto* layer = new (std::nothrow) HelpLayer();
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

bool HelpLayer::init() {
    if (!SceneBase::init()) {
        return false;
    }
    // The component calls the same handler as the layout's back selector, so both ways out close
    // the gate first. The screen still opens if the component cannot be made.
    if (auto* back = qv::BackButtonComponent::create([this] { onBackClicked(); })) {
        addComponent(back);
    }
    return true;
}

// Returns null for a button the layout did not bind, so callers have to test the result.
MultilingualButton* HelpLayer::getTabButton(Tab tab) const {
    switch (tab) {
        case Tab::Enemy:
            return _enemyBtn;
        case Tab::Boss:
            return _bossBtn;
        case Tab::Bonus:
            return _bonusBtn;
        case Tab::Environment:
            return _envBtn;
    }
    return nullptr;
}

// ---- layout binding

bool HelpLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// Turns the field's own name into the layout name it is matched with, so renaming one of these
// members also changes the name the layout file must use.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    return FORTARA_BIND(_previewNode) || FORTARA_BIND(_enemyBtn) || FORTARA_BIND(_bossBtn) ||
           FORTARA_BIND(_bonusBtn) || FORTARA_BIND(_envBtn) || FORTARA_BIND(_bgSpr) || FORTARA_BIND(layerGate_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler HelpLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler HelpLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void HelpLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    const engine::Size gate = spanWindow(layerGate_);
    // Half of what the gate leaves free: a layer 1136 wide with a gate 960 wide gives 88.
    // GateLayer::resize uses the same formula for the width of a side panel.
    slideDistance_ = (getContentSize().width - gate.width) * 0.5f;
    TransitionActionBuilder& builder = getTransitionBuilder();
    if (layerGate_) {
        // The panels and doors start in place over a closed gate and slide outward once it opens.
        builder.addLeft(layerGate_->getLeftPanel(), slideDistance_)
            .addRight(layerGate_->getRightPanel(), slideDistance_)
            .addLeft(layerGate_->getLeftGate(), slideDistance_)
            .addRight(layerGate_->getRightGate(), slideDistance_);
    }
    // Set even without a gate, because onBackClicked builds its action from this builder either
    // way.
    builder.setDuration(kSlideSeconds);
    renderBackground(this);
}

// ---- tabs

engine::Node* HelpLayer::openCCB(const std::string& name) {
    FORTARA_BREADCRUMB();
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // Added for the tab files only; the screen's own library does not register it. The gate and
    // this layer are not registered here, so a tab file cannot hold them.
    library->registerNodeLoader("ClippingRectangleNode", qv::ClippingRectangleNodeLoader::loader());
    engine::LayoutReader* reader = engine::LayoutReader::create(library);
    // Holds a reference to the reader until the read has returned. The result may be null, which
    // pickTab checks.
    engine::RefPtr<engine::LayoutReader> keep(reader);
    return reader->readNodeGraphFromFile(name);
}

void HelpLayer::setupInfoEnemys(engine::Node* node) {
    FORTARA_BREADCRUMB();
    // Starts a fresh list for this fill. The child lambda and loadDetailTank both add to it, and
    // the end of this method reports it, so loadDetailTank belongs inside this call.
    missing_.clear();
    auto child = [this](engine::Node* parent, int tag, const std::string& where) -> engine::Node* {
        engine::Node* found = parent ? parent->getChildByTag(tag) : nullptr;
        // Notes a node only when its parent was there. A missing list therefore gives one entry,
        // not a further one for each row under it.
        if (!found && parent) {
            missing_.push_back(where + std::to_string(tag));
        }
        return found;
    };
    engine::Node* list = child(node, kEnemyListTag, "");
    engine::Node* pictures = child(node, kPictureNodeTag, "");
    for (int i = 0; i < kEnemyRows; ++i) {
        const auto tank = static_cast<std::size_t>(i);
        if (engine::Node* row = child(list, kFirstRowTag + i, "100/")) {
            const std::string at = "100/" + std::to_string(kFirstRowTag + i) + "/";
            struct Stat {
                int tag;
                int start;
                int max;
            };
            // Each row pairs a tag with the start and maximum of one stat, all taken at the same
            // tank index, so the catalogue arrays must keep the same tank order.
            const Stat stats[] = {
                {kHitPointTag, TankStartHitPoint[tank], TankMaxHitPoint[tank]},
                {kPowerTag, TankStartPower[tank], TankMaxPower[tank]},
                {kShootRateTag, TankStartShootRate[tank], TankMaxShootRate[tank]},
                {kSpeedTag, TankStartSpeed[tank], TankMaxSpeed[tank]},
            };
            for (const Stat& stat : stats) {
                if (engine::Node* statNode = child(row, stat.tag, at)) {
                    loadDetailTank(statNode, stat.start, stat.max, i);
                }
            }
        }
        auto* picture = dynamic_cast<engine::Scale9Sprite*>(child(pictures, kFirstPictureTag + i, "110/"));
        // Null when the node is absent or is not a Scale9Sprite. Either way only the picture is
        // skipped; the row's stats are already filled.
        if (!picture) {
            continue;
        }
        const std::string icon(TankIcons[tank]);
        if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(icon)) {
            picture->setSpriteFrame(frame);
        } else {
            missing_.push_back("frame " + icon);
        }
        // Applied whether or not the icon's frame was found, so a picture left with its layout
        // frame is grey too.
        picture->setState(engine::Scale9Sprite::State::GRAY);
    }
    // Joins everything noted during the fill into one error line, so an incomplete layout does not
    // log once per node.
    if (!missing_.empty()) {
        std::string names;
        for (const std::string& name : missing_) {
            names += (names.empty() ? "" : ", ") + name;
        }
        qv::core::Logger::getSystemLogger().error("%s: %s lacks %s; the rest is filled", __PRETTY_FUNCTION__,
                                                  kEnemyFile, names.c_str());
    }
}

// Draws one stat as text over a bar. For start 3 and max 8 the text is "3/8", the full bar is 8
// level widths plus kBarEnd wide, the filled part 3 level widths plus kBarEnd, and its pieces
// start at 0, 1 and 2 level widths. A missing text or full bar is noted and the rest still drawn.
void HelpLayer::loadDetailTank(engine::Node* node, int start, int max, int) {
    FORTARA_BREADCRUMB();
    engine::Node* group = node ? node->getChildByTag(kBarGroupTag) : nullptr;
    if (!group) {
        missing_.push_back("bar group " + std::to_string(kBarGroupTag));
        return;
    }
    if (engine::Node* text = group->getChildByTag(kBarTextTag)) {
        setText(text, qv::core::format("%d/%d", start, max));
    } else {
        missing_.push_back("bar text " + std::to_string(kBarTextTag));
    }
    if (auto* full = dynamic_cast<engine::Scale9Sprite*>(group->getChildByTag(kFullBarTag))) {
        full->setPreferredSize(engine::Size(static_cast<float>(max) * kLevelWidth + kBarEnd, kBarHeight));
    } else {
        missing_.push_back("full bar " + std::to_string(kFullBarTag));
    }
    engine::Node* filled = group->getChildByTag(kFilledBarTag);
    if (!filled) {
        missing_.push_back("filled bar " + std::to_string(kFilledBarTag));
        return;
    }
    // Clears the pieces already there, so that new ones do not stack on them.
    filled->removeAllChildrenWithCleanup(true);
    filled->setContentSize(engine::Size(static_cast<float>(start) * kLevelWidth + kBarEnd, kBarHeight));
    for (int k = 0; k < start; ++k) {
        engine::Sprite* piece = engine::Sprite::createWithSpriteFrameName(kBarPieceFrame);
        if (!piece) {
            missing_.push_back(std::string("frame ") + kBarPieceFrame);
            // Stops at the first failure: each further piece needs the same frame, and the list
            // would gain one entry per level.
            return;
        }
        // Anchored at the middle of its left edge, so k level widths is where the piece begins and
        // half the bar height centres it.
        piece->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        piece->setPosition(engine::Vec2(static_cast<float>(k) * kLevelWidth, kBarHeight * 0.5f));
        filled->addChild(piece);
    }
}

// The four tab handlers differ only in the tab they pass. Pressing the tab already shown reads its
// file again and rebuilds it.
void HelpLayer::onEnemyClicked() {
    FORTARA_BREADCRUMB();
    pickTab(Tab::Enemy);
}

void HelpLayer::onBossClicked() {
    FORTARA_BREADCRUMB();
    pickTab(Tab::Boss);
}

void HelpLayer::onBonusClicked() {
    FORTARA_BREADCRUMB();
    pickTab(Tab::Bonus);
}

void HelpLayer::onEnvironmentClicked() {
    FORTARA_BREADCRUMB();
    pickTab(Tab::Environment);
}

void HelpLayer::pickTab(Tab tab) {
    playClick();
    // Done before the preview check, so the buttons follow the press even when there is nowhere to
    // show content.
    showTabButtons(tab);
    if (!_previewNode) {
        return;
    }
    // The old tab goes before the new one is read, so a file that cannot be read leaves the
    // preview empty under the newly picked button.
    _previewNode->removeAllChildrenWithCleanup(true);
    engine::Node* content = openCCB(tabFile(tab));
    if (!content) {
        qv::core::Logger::getSystemLogger().error("%s: %s could not be read", __PRETTY_FUNCTION__, tabFile(tab));
        return;
    }
    if (tab == Tab::Enemy) {
        setupInfoEnemys(content);
    }
    // The enemy tab is filled before it is laid out, and it is the one tab stretched without a
    // child held to its own proportions.
    showContent(content, tab != Tab::Enemy);
}

void HelpLayer::showTabButtons(Tab picked) {
    for (Tab tab : {Tab::Enemy, Tab::Boss, Tab::Bonus, Tab::Environment}) {
        MultilingualButton* button = getTabButton(tab);
        if (!button) {
            continue;
        }
        const char* frame = tab == picked ? kPickedTabFrame : kOtherTabFrame;
        // Normal and pressed states share one frame, so holding a button does not change its
        // picture. PLIST makes the name a cached sprite frame, not an image file.
        button->loadTextureNormal(frame, engine::ui::Widget::TextureResType::PLIST);
        button->loadTexturePressed(frame, engine::ui::Widget::TextureResType::PLIST);
    }
}

// Fits the content to the panel's width, stretching X alone, and puts it in a new scroll view.
// _previewNode must not be null; pickTab checks it first.
void HelpLayer::showContent(engine::Node* content, bool keepsProportion) {
    const engine::Size panel = _bgSpr ? _bgSpr->getContentSize() : getContentSize();
    const engine::Size size = content->getContentSize();
    // Guards the division against content without a width. Were the margin 20, a panel 420 wide
    // with content 800 wide would give a scale of 0.5.
    if (size.width > 0.f) {
        content->setScaleX((panel.width - kContentMargin) / size.width);
    }
    if (keepsProportion) {
        if (engine::Node* kept = content->getChildByTag(kKeepProportionTag)) {
            // Undoes the parent's stretch for this child: a parent scale of 0.5 gives it 2, a net
            // 1. The scale is zero when the panel is exactly as wide as the margin, and the
            // division is then skipped.
            if (content->getScaleX() != 0.f) {
                kept->setScaleX(1.f / content->getScaleX());
            }
            kept->setPositionX(kept->getPositionX() + kKeptNodeShift);
        } else {
            qv::core::Logger::getSystemLogger().error("%s: the tab lacks node %d; shown unscaled", __PRETTY_FUNCTION__,
                                                      kKeepProportionTag);
        }
    }
    // Anchored at its bottom centre, so the content stands on the floor of the scrolled area and
    // is centred across the panel.
    content->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    content->setPosition(engine::Vec2(panel.width * 0.5f, 0.f));

    engine::ui::ScrollView* view = engine::ui::ScrollView::create();
    view->setContentSize(engine::Size(panel.width, panel.height - kTabRowHeight));
    view->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The unscaled size gives the right scrolling height, because Y is not scaled.
    view->setInnerContainerSize(size);
    view->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::NONE);
    view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    view->setBounceEnabled(false);
    view->setScrollBarEnabled(true);
    view->setScrollBarPositionFromCorner(engine::Vec2(kScrollBarInset, kScrollBarInset));
    view->addChild(content);
    // X stays at zero, so with its centre anchor the view is centred across the preview node's
    // origin.
    view->setPositionY(kScrollViewY);
    _previewNode->addChild(view);
}

// ---- leaving

void HelpLayer::onBackClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    auto closeThenPop = engine::CallFunc::create([this] {
        // Created when the outer action runs, not before: an autoreleased action captured as a
        // bare pointer could be gone by the time the slides are over.
        auto pop = engine::CallFunc::create([] { engine::Director::getInstance()->popScene(); });
        if (layerGate_) {
            // The gate drops the request while it is still opening, and the pop with it.
            layerGate_->closeGate(kGateSeconds, pop);
        } else if (!leaving_) {
            // Without a gate only this flag keeps a second press from popping the menu too.
            leaving_ = true;
            runAction(pop);
        }
    });
    // The builder's enter action belongs to leaving this screen, and its exit action to arriving.
    // The gate is asked to close only from closeThenPop, and the pop waits for the gate in turn.
    runAction(getTransitionBuilder().buildEnter(closeThenPop));
}

// ---- engine hooks

void HelpLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    if (layerGate_) {
        // The slides are handed to the gate as its follow-up, so they start once the doors are
        // open. If the gate is not closed at this point, the call is dropped and the slides with
        // it.
        layerGate_->openGate(kGateSeconds, getTransitionBuilder().buildExit(nullptr));
    }
}

void HelpLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

}  // namespace fortara
