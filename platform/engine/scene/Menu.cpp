/*
 * Turns touches into selection and activation of menu items. A scene-graph listener set up in
 * initWithArray forwards each touch to the onTouch methods, which share state_ and selectedItem_:
 * a begin on an item starts tracking, moves change the selection, and an end or cancel returns to
 * WAITING. Removing the selected item or leaving the stage also ends tracking, because
 * selectedItem_ is a plain pointer that owns nothing.
 */
#include "engine/scene/Menu.h"

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) {
        return false;
    }
    const Size size = Director::getInstance()->getWinSize();
    // With the origin at the screen centre, items placed around (0, 0), as the align methods do,
    // appear centred.
    setPosition(size.width / 2.f, size.height / 2.f);
    int z = 0;
    for (MenuItem* item : items) {
        // Null entries are skipped without using up a z value: {a, null, b} puts a at 0 and b at
        // 1.
        if (item) {
            addChild(item, z++);
        }
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch) {
    const auto& children = getChildren();
    // Walks backwards so that, of overlapping items, the later child wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        // Testing in the item's own space accounts for its scale: an item 100 wide zoomed to 1.2
        // covers 120 points, which map back to 0..100.
        const Vec2 local = item->convertToNodeSpace(touch->getLocation());
        const Size& size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second touch during tracking is refused here, so one touch at a time drives the menu.
    if (state_ != State::WAITING || !enabled_) {
        return false;
    }
    // A hidden ancestor leaves the menu's own visible flag set, so the whole parent chain has to
    // be checked.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    selectedItem_ = getItemForTouch(touch);
    if (!selectedItem_) {
        return false;
    }
    state_ = State::TRACKING_TOUCH;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (state_ != State::TRACKING_TOUCH) {
        return;
    }
    MenuItem* item = getItemForTouch(touch);
    if (item != selectedItem_) {
        if (selectedItem_) {
            selectedItem_->unselected();
        }
        // This may become null while tracking goes on: sliding from one item over a gap to another
        // unselects the first, selects nothing, then selects the second.
        selectedItem_ = item;
        if (selectedItem_) {
            selectedItem_->selected();
        }
    }
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (state_ != State::TRACKING_TOUCH) {
        return;
    }
    // State and selection are reset before the callback runs, so a callback that removes the item
    // or leaves the scene finds no touch in progress. The local reference keeps the item alive
    // until activate() returns.
    state_ = State::WAITING;
    if (MenuItem* item = selectedItem_) {
        selectedItem_ = nullptr;
        RefPtr<MenuItem> keep(item);
        item->unselected();
        // A touch may end elsewhere without having reported the move there.
        if (getItemForTouch(touch) == item) {
            item->activate();
        }
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (state_ != State::TRACKING_TOUCH) {
        return;
    }
    state_ = State::WAITING;
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_ = nullptr;
    }
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The pointer is dropped before the base class lets go of the child; with the state back at
    // WAITING, the rest of that touch is ignored.
    if (child == selectedItem_) {
        selectedItem_ = nullptr;
        state_ = State::WAITING;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Without this reset a menu taken away in mid-touch could stay in TRACKING_TOUCH and refuse
    // later touches.
    if (state_ == State::TRACKING_TOUCH) {
        if (selectedItem_) {
            selectedItem_->unselected();
            selectedItem_ = nullptr;
        }
        state_ = State::WAITING;
    }
    Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding leaves gaps only between items. Two items 40 high with padding
    // 5 give 85, so the first centre is at 42.5 - 20 = 22.5 and the second at -22.5. Positions are
    // centres, which suits the middle anchor items start with.
    float height = -padding;
    for (Node* child : getChildren()) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.f;
    for (Node* child : getChildren()) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.f, y - h / 2.f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    // Runs from the left edge rightwards: widths 100 and 60 with padding 5 total 165, so the
    // centres fall at -32.5 and 52.5.
    float x = -width / 2.f;
    for (Node* child : getChildren()) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.f, 0.f);
        x += w + padding;
    }
}

}  // namespace engine
