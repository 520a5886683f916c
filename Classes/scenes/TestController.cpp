/*
 * Builds a scrolling menu from a fixed table of scene makers and swaps the running scene for the
 * one whose item is tapped. An entry's place in the table becomes its item's line and z-order, and
 * menuCallback turns the z-order back into the index to find the maker. Drags move the whole menu
 * through scrollTo, which also records the offset in a file-level variable that the next list
 * reads while building its menu. Where a screen's maker can fail, a wrapper logs the failure and
 * gives an empty scene, so the tap still leads somewhere.
 */
#include "scenes/TestController.h"

#include <new>
#include <string>

#include "constants/VisibleRect.h"
#include "engine/director/Director.h"
#include "engine/director/Event.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/director/Transition.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "qv/core/Logger.h"
// The screen base holds its console by reference count: the screens' destructors need it whole.
#include "qv/stagekit/Console.h"
#include "scenes/GameLayer.h"
#include "scenes/HighScoresLayer.h"
#include "scenes/MenuLayer.h"
#include "scenes/PauseLayer.h"
#include "scenes/ResultLayer.h"
#include "scenes/TestLayer.h"
#include "scenes/HelpLayer.h"
#include "scenes/SettingsLayer.h"
#include "scenes/StageLayer.h"

namespace fortara {

namespace {

// Kept outside the class so that it outlives the list: opening an entry replaces the scene that
// holds the layer, and the layer's members go with it.
engine::Vec2 savedListPosition;

// The entries whose scenes are not built yet open an empty scene in their place.
engine::Scene* emptyScene() { return engine::Scene::create(); }

// PauseLayer::scene can return null, while an entry must give a scene, so the failure is logged
// and an empty scene stands in.
engine::Scene* pauseLayerScene() {
    if (engine::Scene* scene = PauseLayer::scene()) {
        return scene;
    }
    qv::core::Logger::getSystemLogger().error("test list: the pause panel could not be read; an empty scene instead");
    return emptyScene();
}

// The instant-app game at stage 1, as the edition's first battle.
engine::Scene* instantBattleScene() {
    if (engine::Scene* scene = GameLayer::scene(GameMode::InstantApp, 1)) {
        return scene;
    }
    qv::core::Logger::getSystemLogger().error("test list: the battle scene could not be read; an empty scene instead");
    return emptyScene();
}

// The result scene without a battle screen: its panel, gate and back button, no tally.
engine::Scene* resultLayerScene() {
    if (engine::Scene* scene = ResultLayer::scene(nullptr)) {
        return scene;
    }
    qv::core::Logger::getSystemLogger().error("test list: the result scene could not be read; an empty scene instead");
    return emptyScene();
}

// A screen read from its layout file, an empty scene when the file gives none.
engine::Scene* orEmpty(engine::Scene* scene, const char* what) {
    if (scene) {
        return scene;
    }
    qv::core::Logger::getSystemLogger().error("test list: %s could not be read; an empty scene instead", what);
    return emptyScene();
}

engine::Scene* helpScene() { return orEmpty(HelpLayer::scene(), "the help scene"); }
engine::Scene* settingsScene() { return orEmpty(SettingsLayer::scene(), "the settings scene"); }
engine::Scene* stagePickerScene() { return orEmpty(StageLayer::scene(), "the stage picker"); }

}  // namespace

// The order here sets both the line and the index of each item. A new entry needs kEntryCount
// raised as well, which also lengthens kListHeight. A count larger than the list would leave
// entries with a null name and maker; a smaller one does not compile.
const std::array<TestController::Entry, TestController::kEntryCount> TestController::kEntries = {{
    {"GameLayer",       instantBattleScene},
    {"HelpLayer",       helpScene},
    {"HighScoresLayer", HighScoresLayer::scene},
    {"MenuLayer",       MenuLayer::scene},
    {"PauseLayer",      pauseLayerScene},
    {"ResultLayer",     resultLayerScene},
    {"SettingsLayer",   settingsScene},
    {"StageLayer",      stagePickerScene},
    {"TestLayer",       TestLayer::scene},
}};

TestController* TestController::create() {
    auto* layer = new (std::nothrow) TestController();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Also reached when the allocation failed; deleting null does nothing.
    delete layer;
    return nullptr;
}

engine::Scene* TestController::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (TestController* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

void TestController::replaceRunningScene(engine::Scene* next) {
    if (!next) {
        qv::core::Logger::getSystemLogger().error("%s: no scene to open", __PRETTY_FUNCTION__);
        return;
    }
    engine::Scene* transition = engine::TransitionProgressOutIn::create(kTransitionSeconds, next);
    // If the transition could not be created, the scene is replaced directly, so the change still
    // happens without the effect.
    engine::Director::getInstance()->replaceScene(transition ? transition : next);
}

bool TestController::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    addQuitButton();
    addListMenu();
    // Comes after addListMenu because scrollTo moves listMenu_, which must exist by the first
    // touch.
    listenToDrags();
    return true;
}

void TestController::addQuitButton() {
    engine::MenuItemImage* quit = engine::MenuItemImage::create(kQuitNormalPicture, kQuitPressedPicture, "",
                                                                [this](engine::Ref* sender) { closeCallback(sender); });
    if (!quit) {
        qv::core::Logger::getSystemLogger().error("test list: \"%s\" is missing; no quit button", kQuitNormalPicture);
        return;
    }
    const engine::Rect visible = VisibleRect::getVisibleRect();
    quit->setPosition(visible.getMaxX() - kQuitInset, visible.getMaxY() - kQuitInset);
    engine::Menu* menu = engine::Menu::create(quit);
    // With the menu at the origin, the item's position reads as layer coordinates: a visible area
    // of 480 by 320 from (0, 0) puts the button's centre at (450, 290).
    menu->setPosition(0.f, 0.f);
    addChild(menu, kQuitMenuZOrder);
}

void TestController::addListMenu() {
    const engine::Rect visible = VisibleRect::getVisibleRect();
    listMenu_ = engine::Menu::create();
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        engine::Label* label = engine::Label::createWithTTF(kEntries[i].name, kFontFile, kFontSize);
        engine::MenuItemLabel* item =
            engine::MenuItemLabel::create(label, [this](engine::Ref* sender) { menuCallback(sender); });
        listMenu_->addChild(item, kFirstItemZOrder + static_cast<int>(i));
        // Entry i sits 40 * (i + 1) points below the visible top: the first at 40, the ninth at
        // 360.
        item->setPosition(visible.getMidX(), visible.getMaxY() - kLineSpacing * static_cast<float>(i + 1));
    }
    listMenu_->setContentSize(engine::Size(visible.size.width, kListHeight));
    listMenu_->setPosition(savedListPosition);
    addChild(listMenu_);
}

void TestController::listenToDrags() {
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        dragStart_ = touch->getLocation();
        // Claiming the touch is what makes its move events arrive; the point just stored is the
        // base for the first of them.
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { scrollTo(touch->getLocation()); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void TestController::scrollTo(const engine::Vec2& touchLocation) {
    // The new offset is the list's present y plus the finger's travel since dragStart_. The
    // in-bounds branch moves dragStart_ along with each step, so that no travel is counted twice.
    const float nextY = listMenu_->getPositionY() + (touchLocation.y - dragStart_.y);
    // Scrolled up this far, the last item shows at the bottom.
    const float end = kListHeight - VisibleRect::getVisibleRect().size.height;
    // At a bound neither dragStart_ nor the saved position changes. With a visible height of 320
    // the end is 400 - 320 = 80: a list dragged to y 70 and then 25 further would reach 95, so it
    // stops at 80 while the saved y stays 70.
    if (nextY < 0.f) {
        listMenu_->setPosition(0.f, 0.f);
    } else if (nextY > end) {
        listMenu_->setPosition(0.f, end);
    } else {
        listMenu_->setPosition(listMenu_->getPositionX(), nextY);
        dragStart_ = touchLocation;
        savedListPosition = listMenu_->getPosition();
    }
}

void TestController::menuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    // Entry 3 has z-order 10003, which gives index 3, "MenuLayer". A sender that is not a node
    // becomes -1 and fails the range check below.
    const int index = item ? item->getLocalZOrder() - kFirstItemZOrder : -1;
    if (index < 0 || index >= static_cast<int>(kEntryCount)) {
        qv::core::Logger::getSystemLogger().error("%s: the tapped item is no entry", __PRETTY_FUNCTION__);
        return;
    }
    replaceRunningScene(kEntries[static_cast<std::size_t>(index)].makeScene());
}

void TestController::closeCallback(engine::Ref*) { engine::Director::getInstance()->end(); }

engine::Vec2 TestController::getSavedListPosition() { return savedListPosition; }

void TestController::resetSavedListPositionForTesting() { savedListPosition = engine::Vec2(); }

}  // namespace fortara
