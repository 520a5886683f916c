/*
 * Turns touches into control events and calls the handlers registered for them. A touch listener
 * made in init forwards to the four onTouch methods, which update the highlight first and then
 * send an event, so handlers see the new state through getState. Registrations live in
 * invocations_, each with a bit mask of the events it wants.
 */
#include "engine/ui/Control.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"

namespace engine::ui {

Control* Control::create() {
    auto* control = new Control();
    if (!control->init()) {
        delete control;
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool Control::init() {
    if (!Layer::init()) {
        return false;
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);
    return true;
}

Control::~Control() {
    // The listener's callbacks capture this raw pointer, so it must be removed before the control
    // goes away. It is null when Layer::init failed and create deletes the control.
    if (touchListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
    }
}

void Control::addTargetWithActionForControlEvents(Ref* target, SEL_CCControlHandler action,
                                                  int controlEvents) {
    // Registrations are not checked for duplicates: adding the same pair twice calls the handler
    // twice.
    if (action && controlEvents) {
        invocations_.push_back({target, action, controlEvents});
    }
}

void Control::removeTargetWithActionForControlEvents(Ref* target, SEL_CCControlHandler action,
                                                     int controlEvents) {
    for (auto& invocation : invocations_) {
        // A null target or action matches every entry. Only the given bits are cleared: an entry
        // with mask 5 that loses event 1 keeps 4, and is erased once its mask is 0.
        if ((!target || invocation.target == target) && (!action || invocation.action == action)) {
            invocation.events &= ~controlEvents;
        }
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& i) { return i.events == 0; }),
                       invocations_.end());
}

void Control::sendActionsForControlEvents(int controlEvents) {
    // Holds a reference so a handler that releases the control cannot destroy it during the loop.
    // Events go out from the lowest bit up, so a mask of 5 sends 1 and then 4, and targets changed
    // by a handler count from the next event.
    RefPtr<Control> keep(this);
    for (int bit = 0; bit < 9; ++bit) {
        const int event = 1 << bit;
        if (!(controlEvents & event))
            continue;
        // A copy: a handler may add or remove targets.
        const std::vector<Invocation> invocations = invocations_;
        for (const Invocation& invocation : invocations) {
            if ((invocation.events & event) && invocation.target) {
                (invocation.target->*invocation.action)(this, event);
            }
        }
    }
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    needsLayout();
}

Control::State Control::getState() const {
    // The order sets the priority: disabled hides highlighted, which hides selected.
    if (!enabled_)
        return State::DISABLED;
    if (highlighted_)
        return State::HIGH_LIGHTED;
    if (selected_)
        return State::SELECTED;
    return State::NORMAL;
}

bool Control::isTouchInside(Touch* touch) const {
    if (!getParent())
        return false;
    // The bounding box is in the parent's coordinates, so the touch is converted to that space,
    // not the control's own.
    const Vec2 point = getParent()->convertToNodeSpace(touch->getLocation());
    return getBoundingBox().containsPoint(point);
}

bool Control::hasVisibleParents() const {
    // Starts at the parent; onTouchBegan checks the control's own visibility separately.
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible())
            return false;
    }
    return true;
}

bool Control::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !enabled_ || !isVisible() || !hasVisibleParents()) {
        return false;
    }
    setHighlighted(true);
    sendActionsForControlEvents(TOUCH_DOWN);
    return true;
}

void Control::onTouchMoved(Touch* touch, Event*) {
    // A control disabled or selected during a drag loses its highlight and sends no drag events.
    if (!enabled_ || selected_) {
        if (highlighted_)
            setHighlighted(false);
        return;
    }
    const bool inside = isTouchInside(touch);
    // highlighted_ doubles as the record of whether the last move was inside, which tells entering
    // from staying and leaving from staying out.
    if (inside && !highlighted_) {
        setHighlighted(true);
        sendActionsForControlEvents(DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(DRAG_INSIDE);
    } else if (highlighted_) {
        setHighlighted(false);
        sendActionsForControlEvents(DRAG_EXIT);
    } else {
        sendActionsForControlEvents(DRAG_OUTSIDE);
    }
}

void Control::onTouchEnded(Touch* touch, Event*) {
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? TOUCH_UP_INSIDE : TOUCH_UP_OUTSIDE);
}

void Control::onTouchCancelled(Touch*, Event*) {
    setHighlighted(false);
    sendActionsForControlEvents(TOUCH_CANCEL);
}

}  // namespace engine::ui
