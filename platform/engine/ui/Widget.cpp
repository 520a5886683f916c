/*
 * Runs the shared life of a widget: press state, touches, layout and cloning. A touch passes from
 * the listener to onTouchBegan, onTouchMoved and onTouchEnded or onTouchCancelled, which update
 * the highlight, offer the event to the parent widget and then call the app's listeners. Layout
 * flows down the tree: a size change reaches onSizeChanged, which has each child widget recompute
 * its size and position and then adapts the renderers. Subclasses join in through virtual hooks
 * such as initRenderer, the press-state methods, adaptRenderers and copySpecialProperties.
 */
#include "engine/ui/Widget.h"

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"

namespace engine::ui {

namespace {
// A parent side of zero gives 0 instead of a division by zero: (50, 20) in a 200x0 parent is
// (0.25, 0).
Vec2 ratio(const Vec2& value, const Size& of) {
    return {of.width > 0.f ? value.x / of.width : 0.f, of.height > 0.f ? value.y / of.height : 0.f};
}
}  // namespace

Widget* Widget::create() {
    auto* widget = new Widget();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

bool Widget::init() {
    if (!Node::init()) {
        return false;
    }
    // Renderers must exist before setBright, which fires a press-state hook that a subclass may
    // use to change them.
    initRenderer();
    setBright(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

Widget::~Widget() {
    // The listener's callbacks hold a raw this pointer, so the listener has to leave the
    // dispatcher before the widget is gone.
    if (touchListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
    }
}

// state

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    if (bright_) {
        // Clearing the style gets past the equality check in setBrightStyle, so the normal hook
        // runs even if the style was NORMAL before the widget was dimmed.
        brightStyle_ = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (brightStyle_ == style) {
        return;
    }
    brightStyle_ = style;
    if (style == BrightStyle::NORMAL) {
        onPressStateChangedToNormal();
    } else if (style == BrightStyle::HIGHLIGHT) {
        onPressStateChangedToPressed();
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) {
        return;
    }
    highlighted_ = highlighted;
    // highlighted_ is recorded either way, but a widget that is not bright keeps its disabled
    // look.
    if (bright_) {
        setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) {
        return;
    }
    touchEnabled_ = enabled;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    if (enabled) {
        // A fresh listener is made each time touches are turned on, taking over the stored swallow
        // setting. Its lambdas call the virtual handlers, so subclass overrides receive the
        // touches.
        touchListener_ = EventListenerTouchOneByOne::create();
        touchListener_->setSwallowTouches(swallowTouches_);
        touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    } else if (touchListener_) {
        dispatcher->removeEventListener(touchListener_.get());
        touchListener_ = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (touchListener_) {
        touchListener_->setSwallowTouches(swallow);
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    // The asked size goes through the virtual setContentSize again, so an override can choose
    // between it and the size of its content.
    setContentSize(customSize_);
}

// touches

bool Widget::hitTest(const Vec2& worldPoint) const {
    // In the widget's own space the content rectangle starts at (0, 0), whatever the anchor, scale
    // or rotation.
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
}

// Walks the whole parent chain, passing over plain nodes and widgets that do not clip. With no
// clipping ancestor the answer is true.
bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(p); widget && widget->isClippingEnabled()) {
            if (!widget->hitTest(worldPoint)) {
                return false;
            }
        }
    }
    return true;
}

// Visibility counts for every ancestor node, the enabled flag just for those that are widgets.
bool Widget::ancestorsEnabledAndVisible() const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) {
            return false;
        }
        if (auto* widget = dynamic_cast<Widget*>(p); widget && !widget->isEnabled()) {
            return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    hitted_ = false;
    const Vec2 point = touch->getLocation();
    if (isVisible() && enabled_ && ancestorsEnabledAndVisible() && hitTest(point) &&
        isClippingParentContainsPoint(point)) {
        hitted_ = true;
    }
    if (!hitted_) {
        // Returning false leaves the touch unclaimed, so its later moves and end are not sent to
        // this listener.
        return false;
    }
    // A listener may remove the widget from its parent; this reference keeps it alive until the
    // handler returns.
    RefPtr<Widget> keep(this);
    touchBeganPosition_ = point;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchMovePosition_ = touch->getLocation();
    // The highlight follows the finger: sliding out clears it and sliding back in restores it.
    // onTouchEnded reads it to decide on a click.
    setHighlighted(hitTest(touchMovePosition_));
    propagateTouchEvent(TouchEventType::MOVED, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchEndPosition_ = touch->getLocation();
    // The parent is told before the highlight is read, so an interceptTouchEvent that clears the
    // highlight turns this release into a cancel.
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // A widget disabled, hidden or taken out of the scene since the press does not click.
    const bool inside =
        highlighted_ && enabled_ && isVisible() && isRunning() && ancestorsEnabledAndVisible();
    // The highlight is cleared before the listeners run, so they see a released widget; that is
    // why its value was saved in inside first.
    setHighlighted(false);
    if (inside) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    setHighlighted(false);
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    cancelUpEvent();
}

// The climb stops at the first parent that is not a widget. The propagation flag of the widgets on
// the way is not consulted; just that of the touched one is.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Passed on with the widget that was touched, so a scroll view further up can release it.
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(type, sender, touch);
    }
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (propagateTouchEvents_) {
        if (Widget* parent = getWidgetParent()) {
            parent->interceptTouchEvent(type, this, touch);
        }
    }
}

void Widget::pushDownEvent() {
    if (touchCallback_) {
        // The call runs on a copy, since the listener may replace or clear touchCallback_ and
        // would otherwise destroy the function that is running.
        auto callback = touchCallback_;
        callback(this, TouchEventType::BEGAN);
    }
}

void Widget::moveEvent() {
    if (touchCallback_) {
        auto callback = touchCallback_;
        callback(this, TouchEventType::MOVED);
    }
}

void Widget::releaseUpEvent() {
    if (touchCallback_) {
        auto callback = touchCallback_;
        callback(this, TouchEventType::ENDED);
    }
    // The click comes after ENDED and is looked up only now, so a touch listener that sets or
    // clears the click listener affects this same release.
    if (clickCallback_) {
        auto callback = clickCallback_;
        callback(this);
    }
}

void Widget::cancelUpEvent() {
    if (touchCallback_) {
        auto callback = touchCallback_;
        callback(this, TouchEventType::CANCELED);
    }
}

// layout

Size Widget::parentSizeForLayout() const {
    if (Node* parent = getParent()) {
        return parent->getContentSize();
    }
    return Director::getInstance()->getWinSize();
}

void Widget::setPositionType(PositionType type) {
    positionType_ = type;
    // Without a parent the percent values just wait; onEnter applies them.
    if (type == PositionType::PERCENT && getParent()) {
        updateSizeAndPosition(parentSizeForLayout());
    }
}

void Widget::setPositionPercent(const Vec2& percent) {
    positionPercent_ = percent;
    if (positionType_ == PositionType::PERCENT && getParent()) {
        const Size parent = parentSizeForLayout();
        // Node::setPosition is called directly so that the percent just given is not worked out
        // again from the result. In a 400x200 parent, (0.5, 0.25) gives (200, 50).
        Node::setPosition(Vec2(parent.width * percent.x, parent.height * percent.y));
    }
}

void Widget::setSizeType(SizeType type) {
    sizeType_ = type;
    if (type == SizeType::PERCENT && getParent()) {
        updateSizeAndPosition(parentSizeForLayout());
    }
}

void Widget::setSizePercent(const Vec2& percent) {
    sizePercent_ = percent;
    if (sizeType_ == SizeType::PERCENT && getParent()) {
        const Size parent = parentSizeForLayout();
        customSize_ = Size(parent.width * percent.x, parent.height * percent.y);
        // This bypasses the virtual setContentSize, so customSize_ and onSizeChanged have to be
        // handled here by hand.
        Node::setContentSize(customSize_);
        onSizeChanged();
    }
}

void Widget::setPosition(const Vec2& position) {
    Node::setPosition(position);
    if (getParent()) {
        // The percent is kept current for absolute widgets too, so a later switch to PERCENT
        // leaves the widget where it is: x = 100 in a parent 400 wide is stored as 0.25.
        positionPercent_ = ratio(position, parentSizeForLayout());
    }
}

void Widget::setContentSize(const Size& size) {
    customSize_ = size;
    Node::setContentSize(size);
    if (getParent()) {
        sizePercent_ = ratio(Vec2(size.width, size.height), parentSizeForLayout());
    }
    onSizeChanged();
}

// For size and position alike, PERCENT computes the value from the stored percent, while ABSOLUTE
// keeps the value and refreshes the percent. In a 400x200 parent, a percent size of (0.5, 0.5)
// becomes 200x100, and an absolute position of (100, 50) is stored as (0.25, 0.25).
void Widget::updateSizeAndPosition(const Size& parentSize) {
    if (sizeType_ == SizeType::PERCENT) {
        customSize_ = Size(parentSize.width * sizePercent_.x, parentSize.height * sizePercent_.y);
        Node::setContentSize(customSize_);
        onSizeChanged();
    } else {
        sizePercent_ = ratio(Vec2(getContentSize().width, getContentSize().height), parentSize);
    }
    if (positionType_ == PositionType::PERCENT) {
        Node::setPosition(Vec2(parentSize.width * positionPercent_.x, parentSize.height * positionPercent_.y));
    } else {
        positionPercent_ = ratio(getPosition(), parentSize);
    }
}

void Widget::onSizeChanged() {
    const Size size = getContentSize();
    for (auto* list : {&Node::getChildren(), &getProtectedChildren()}) {
        // A copy: a child's re-layout may not change this list, but keep it safe.
        const std::vector<Node*> nodes(list->begin(), list->end());
        for (Node* child : nodes) {
            if (auto* widget = dynamic_cast<Widget*>(child)) {
                // A child sized by percent runs its own onSizeChanged and carries the layout
                // further down; one with an absolute size ends it there.
                widget->updateSizeAndPosition(size);
            }
        }
    }
    adaptRenderers();
}

void Widget::onEnter() {
    // Catches up with percent values set while detached, before Node::onEnter runs.
    updateSizeAndPosition(parentSizeForLayout());
    Node::onEnter();
}

void Widget::onExit() {
    setHighlighted(false);
    Node::onExit();
}

// copies

Widget* Widget::createCloneInstance() { return Widget::create(); }

Widget* Widget::clone() {
    Widget* copy = createCloneInstance();
    if (!copy) {
        return nullptr;
    }
    // Properties come before children, so the copy already has its size when they are added.
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        // Plain child nodes are skipped, and so are protected children, which each copy makes for
        // itself in initRenderer. Each cloned widget brings its own subtree.
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) {
                addChild(copy, widget->getLocalZOrder(), widget->getTag());
            }
        }
    }
}

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // setEnabled also sets the bright flag, so the model's own flag has to be applied after it.
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setSwallowTouches(model->isSwallowTouches());
    setPropagateTouchEvents(model->isPropagateTouchEvents());
    setFocusEnabled(model->isFocusEnabled());
    setTag(model->getTag());
    setName(model->getName());
    ignoreSize_ = model->ignoreSize_;
    sizeType_ = model->sizeType_;
    sizePercent_ = model->sizePercent_;
    positionType_ = model->positionType_;
    positionPercent_ = model->positionPercent_;
    Node::setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
    setScale(model->getScaleX(), model->getScaleY());
    setRotation(model->getRotation());
    setLocalZOrder(model->getLocalZOrder());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The copy shares the model's listeners, but they are called with the copy as sender.
    touchCallback_ = model->touchCallback_;
    clickCallback_ = model->clickCallback_;
    copySpecialProperties(model);
    // The size comes last because an override may measure content that copySpecialProperties has
    // just set. It passes the asked size, not the adapted one. A fresh copy has no parent yet, so
    // the copied sizePercent_ is not recomputed.
    setContentSize(model->customSize_);
}

}  // namespace engine::ui
