/*
 * Scrolls an inner container, a protected child that receives the children added to the view,
 * behind the view's clipped rectangle. Its lower left corner runs from minPosition(), which is
 * zero or negative, up to 0 on each axis; the lowest y shows the top of the content and y = 0 the
 * bottom. Touches, jumps and timed scrolls meet in moveInnerContainer(), which sets the position,
 * refreshes the bars and sends the events. Touches come either directly or from child widgets
 * through interceptTouchEvent(), and both ways share the press, move and release handlers.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/LayerColor.h"

namespace engine::ui {

namespace {
// A child's touch that moves farther than this (points) becomes a scroll.
constexpr float kChildFocusCancelOffset = 5.f;
// Seconds a released, overpulled content takes to spring back.
constexpr float kBounceBackSeconds = 0.3f;
// How much of a drag moves the content while it is past its edge.
constexpr float kOverpullDamping = 0.5f;
// Above the content and the background.
constexpr int kScrollBarZOrder = std::numeric_limits<int>::max();
// Positions are floats reached by sums and products, so closeness to an edge is tested with this
// margin (points) and not by equality.
constexpr float kEdgeTolerance = 0.001f;

bool near(float a, float b) {
    return std::fabs(a - b) < kEdgeTolerance;
}
}  // namespace

ScrollView::ScrollView() {
    // Content larger than the view would otherwise be drawn beyond its edges.
    clippingEnabled_ = true;
}

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void ScrollView::initRenderer() {
    Layout::initRenderer();
    innerContainer_ = Layout::create();
    // Puts the container's position at its lower left corner, which the limits in minPosition()
    // and the resizing below count on.
    innerContainer_->setAnchorPoint(Vec2(0, 0));
    // Added as a protected child, because this class's addChild() puts nodes inside the container.
    Widget::addProtectedChild(innerContainer_, 1);
}

// inner container

void ScrollView::setDirection(Direction direction) {
    direction_ = direction;
    updateScrollBars();
}

const Size& ScrollView::getInnerContainerSize() const {
    return innerContainer_->getContentSize();
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return innerContainer_->getPosition();
}

// Resizes the container, never below the view's size, while keeping the top of the content in
// place.
void ScrollView::setInnerContainerSize(const Size& size) {
    const Size view = getContentSize();
    const Size old = innerContainer_->getContentSize();
    // size may refer to the container's own content size, as it does from onSizeChanged(), so it
    // is read before the container is resized.
    const Size grown(std::max(size.width, view.width), std::max(size.height, view.height));
    // Keep the content's top edge where it was.
    const float top = innerContainer_->getPositionY() + old.height;
    innerContainer_->setContentSize(grown);
    Vec2 position = innerContainer_->getPosition();
    // With a view 100 high, content 300 high at y = -200 has its top at 100; grown to 500 it moves
    // to 100 - 500 = -400. A container that had no size yet has no top to keep, so it starts at
    // the top of the view.
    position.y = (old == Size::ZERO ? view.height : top) - grown.height;
    // Shrinking content may leave the kept position past an edge.
    moveInnerContainer(clampToBounds(position));
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // The position is taken as given, even beyond the limits; a later release of a touch brings it
    // back.
    moveInnerContainer(position);
}

// Shared path for position changes. The bars and onInnerContainerMoved() are served even if the
// position stays the same, since the sizes may have changed; events are sent only for a real move.
void ScrollView::moveInnerContainer(const Vec2& position) {
    const Vec2 before = innerContainer_->getPosition();
    innerContainer_->setPosition(position);
    updateScrollBars();
    onInnerContainerMoved();
    if (before == position) {
        return;
    }
    dispatchEvent(EventType::SCROLLING);
    const Vec2 low = minPosition();
    // Edge events mark an arrival, so they need the previous position to be away from that edge.
    // With low.y = -200, going from -150 to -200 sends SCROLL_TO_TOP once. Where the content is no
    // taller than the view, low.y is 0 and reaching it sends both the top and the bottom event.
    if (near(position.y, low.y) && !near(before.y, low.y))
        dispatchEvent(EventType::SCROLL_TO_TOP);
    if (near(position.y, 0.f) && !near(before.y, 0.f))
        dispatchEvent(EventType::SCROLL_TO_BOTTOM);
    if (near(position.x, 0.f) && !near(before.x, 0.f))
        dispatchEvent(EventType::SCROLL_TO_LEFT);
    if (near(position.x, low.x) && !near(before.x, low.x))
        dispatchEvent(EventType::SCROLL_TO_RIGHT);
}

// Lowest allowed position. A view of 100 by 100 with content of 300 by 250 gives (-200, -150). The
// limit of 0 covers content smaller than the view, and keeps the range in clampToBounds() valid.
Vec2 ScrollView::minPosition() const {
    const Size view = getContentSize();
    const Size inner = innerContainer_->getContentSize();
    return Vec2(std::min(0.f, view.width - inner.width), std::min(0.f, view.height - inner.height));
}

Vec2 ScrollView::clampToBounds(const Vec2& position) const {
    const Vec2 low = minPosition();
    return Vec2(std::clamp(position.x, low.x, 0.f), std::clamp(position.y, low.y, 0.f));
}

bool ScrollView::isOutOfBounds() const {
    // An exact comparison is enough here, because clamping returns a value within the limits
    // unchanged.
    return clampToBounds(innerContainer_->getPosition()) != innerContainer_->getPosition();
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // The size may be set before initRenderer() has made the container.
    if (innerContainer_) {
        // Passing the current size again lets the container grow to a larger view and clamps its
        // position to the new limits.
        setInnerContainerSize(innerContainer_->getContentSize());
    }
}

// jumps

void ScrollView::jumpToTop() {
    // At the lowest y the upper edge of the content meets the upper edge of the view.
    moveInnerContainer(Vec2(getInnerContainerPosition().x, minPosition().y));
}
void ScrollView::jumpToBottom() {
    moveInnerContainer(Vec2(getInnerContainerPosition().x, 0.f));
}
void ScrollView::jumpToLeft() {
    moveInnerContainer(Vec2(0.f, getInnerContainerPosition().y));
}
void ScrollView::jumpToRight() {
    moveInnerContainer(Vec2(minPosition().x, getInnerContainerPosition().y));
}
void ScrollView::jumpToTopLeft() {
    moveInnerContainer(Vec2(0.f, minPosition().y));
}
void ScrollView::jumpToTopRight() {
    moveInnerContainer(minPosition());
}
void ScrollView::jumpToBottomLeft() {
    moveInnerContainer(Vec2(0.f, 0.f));
}
void ScrollView::jumpToBottomRight() {
    moveInnerContainer(Vec2(minPosition().x, 0.f));
}

// Counts from the top: 0 gives the lowest y and 100 gives y = 0. With a lowest y of -200, 25
// percent is -200 * 0.75 = -150.
void ScrollView::jumpToPercentVertical(float percent) {
    const float p = std::clamp(percent, 0.f, 100.f) / 100.f;
    moveInnerContainer(Vec2(getInnerContainerPosition().x, minPosition().y * (1.f - p)));
}

// Counts from the left, where x is 0, so the fraction is not reversed: with a lowest x of -200, 25
// percent is -50.
void ScrollView::jumpToPercentHorizontal(float percent) {
    const float p = std::clamp(percent, 0.f, 100.f) / 100.f;
    moveInnerContainer(Vec2(minPosition().x * p, getInnerContainerPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    const Vec2 low = minPosition();
    const float px = std::clamp(percent.x, 0.f, 100.f) / 100.f;
    const float py = std::clamp(percent.y, 0.f, 100.f) / 100.f;
    moveInnerContainer(Vec2(low.x * px, low.y * (1.f - py)));
}

// scrolls

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    startAutoScroll(Vec2(getInnerContainerPosition().x, minPosition().y), seconds, attenuated);
}
void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    startAutoScroll(Vec2(getInnerContainerPosition().x, 0.f), seconds, attenuated);
}
void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    startAutoScroll(Vec2(0.f, getInnerContainerPosition().y), seconds, attenuated);
}
void ScrollView::scrollToRight(float seconds, bool attenuated) {
    startAutoScroll(Vec2(minPosition().x, getInnerContainerPosition().y), seconds, attenuated);
}
void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    const float p = std::clamp(percent, 0.f, 100.f) / 100.f;
    startAutoScroll(Vec2(getInnerContainerPosition().x, minPosition().y * (1.f - p)), seconds, attenuated);
}
void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    const float p = std::clamp(percent, 0.f, 100.f) / 100.f;
    startAutoScroll(Vec2(minPosition().x * p, getInnerContainerPosition().y), seconds, attenuated);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float seconds, bool attenuated) {
    const Vec2 low = minPosition();
    const float px = std::clamp(percent.x, 0.f, 100.f) / 100.f;
    const float py = std::clamp(percent.y, 0.f, 100.f) / 100.f;
    startAutoScroll(Vec2(low.x * px, low.y * (1.f - py)), seconds, attenuated);
}

// Moves to the target over the given time, driven by update(). A scroll already under way is
// replaced, starting from where the content is now. The target is fixed here and does not follow
// later changes of size.
void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    // Without a duration the move is made at once, and the end event is still sent. This also
    // keeps update() from dividing by zero.
    if (seconds <= 0.f) {
        stopAutoScroll();
        moveInnerContainer(target);
        dispatchEvent(EventType::AUTOSCROLL_ENDED);
        return;
    }
    autoScrolling_ = true;
    autoScrollStart_ = getInnerContainerPosition();
    autoScrollTarget_ = target;
    autoScrollSeconds_ = seconds;
    autoScrollElapsed_ = 0.f;
    autoScrollAttenuated_ = attenuated;
    scheduleUpdate();
}

// Ends a running scroll where it stands, without AUTOSCROLL_ENDED; that event is sent by the
// callers that reach the target.
void ScrollView::stopAutoScroll() {
    if (autoScrolling_) {
        autoScrolling_ = false;
        unscheduleUpdate();
    }
}

void ScrollView::update(float dt) {
    if (!autoScrolling_) {
        return;
    }
    autoScrollElapsed_ += dt;
    // Limited to 1, so a long frame lands on the target and not beyond it.
    const float t = std::min(1.f, autoScrollElapsed_ / autoScrollSeconds_);
    // The attenuated form starts fast and slows down: halfway through the time, 1 - 0.5 * 0.5 *
    // 0.5 = 0.875 of the way is done.
    const float f = autoScrollAttenuated_ ? 1.f - (1.f - t) * (1.f - t) * (1.f - t) : t;
    moveInnerContainer(autoScrollStart_ + (autoScrollTarget_ - autoScrollStart_) * f);
    if (t >= 1.f) {
        // Stopped before the event is sent, so that a listener can start the next scroll without
        // having it cancelled here.
        stopAutoScroll();
        dispatchEvent(EventType::AUTOSCROLL_ENDED);
    }
}

// scroll bars

void ScrollView::setScrollBarEnabled(bool enabled) {
    scrollBarEnabled_ = enabled;
    updateScrollBars();
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& offset) {
    verticalBarCorner_ = offset;
    horizontalBarCorner_ = offset;
    updateScrollBars();
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& offset) {
    verticalBarCorner_ = offset;
    updateScrollBars();
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& offset) {
    horizontalBarCorner_ = offset;
    updateScrollBars();
}

void ScrollView::setScrollBarWidth(float width) {
    scrollBarWidth_ = width;
    updateScrollBars();
}

void ScrollView::setScrollBarColor(const Color3B& color) {
    scrollBarColor_ = color;
    updateScrollBars();
}

void ScrollView::setScrollBarOpacity(std::uint8_t opacity) {
    scrollBarOpacity_ = opacity;
    updateScrollBars();
}

// Makes, places or removes both bars to suit the present sizes, position and settings. Each setter
// and each move calls it, so the bars need no state of their own.
void ScrollView::updateScrollBars() {
    if (!innerContainer_) {
        return;
    }
    const Size view = getContentSize();
    const Size inner = innerContainer_->getContentSize();
    const Vec2 position = innerContainer_->getPosition();
    const Vec2 low = minPosition();
    // The bar is passed as a reference to the member pointer, so that creating or removing it here
    // updates the member too.
    auto place = [&](LayerColor*& bar, bool wanted, bool vertical) {
        if (!wanted) {
            if (bar) {
                removeProtectedChild(bar);
                bar = nullptr;
            }
            return;
        }
        if (!bar) {
            bar = LayerColor::create();
            addProtectedChild(bar, kScrollBarZOrder);
        }
        bar->setColor(scrollBarColor_);
        bar->setOpacity(scrollBarOpacity_);
        if (vertical) {
            // With a view 200 high, a corner offset of 10 and content 400 high, the track is 180
            // and the bar 180 * 200 / 400 = 90. Its y is 10 + 90 = 100 with the top shown and 10
            // with the bottom shown.
            const float track = std::max(0.f, view.height - 2.f * verticalBarCorner_.y);
            // Never shorter than it is wide, however long the content. The division is sound
            // because a wanted bar means that the content is higher than the view.
            const float length = std::max(scrollBarWidth_, track * view.height / inner.height);
            // 0 with the top shown, 1 with the bottom shown.
            const float done = low.y < 0.f ? std::clamp(1.f - position.y / low.y, 0.f, 1.f) : 0.f;
            bar->setContentSize(Size(scrollBarWidth_, length));
            bar->setPosition(Vec2(view.width - verticalBarCorner_.x - scrollBarWidth_,
                                  verticalBarCorner_.y + (track - length) * (1.f - done)));
        } else {
            const float track = std::max(0.f, view.width - 2.f * horizontalBarCorner_.x);
            const float length = std::max(scrollBarWidth_, track * view.width / inner.width);
            // x falls from 0 at the left to low.x at the right, so the ratio is already 0 to 1 and
            // needs no reversal as the vertical one does. The clamp holds the bar still while the
            // content is pulled past an edge.
            const float done = low.x < 0.f ? std::clamp(position.x / low.x, 0.f, 1.f) : 0.f;
            bar->setContentSize(Size(length, scrollBarWidth_));
            bar->setPosition(Vec2(horizontalBarCorner_.x + (track - length) * done, horizontalBarCorner_.y));
        }
    };
    const bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    const bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    // A bar shows only for a direction that can be scrolled and in which the content exceeds the
    // view.
    place(verticalBar_, scrollBarEnabled_ && vertical && inner.height > view.height, true);
    place(horizontalBar_, scrollBarEnabled_ && horizontal && inner.width > view.width, false);
}

void ScrollView::dispatchEvent(EventType type) {
    if (eventCallback_) {
        // A copy is called, so the listener may replace eventCallback_ while it runs.
        auto callback = eventCallback_;
        callback(this, type);
    }
}

// children

void ScrollView::addChild(Node* child) {
    innerContainer_->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    innerContainer_->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    innerContainer_->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    innerContainer_->addChild(child, localZOrder, name);
}
void ScrollView::removeChild(Node* child, bool cleanup) {
    // Children added through this class have the container as their parent; other nodes are left
    // to the base class.
    if (child && child->getParent() == innerContainer_) {
        innerContainer_->removeChild(child, cleanup);
    } else {
        Layout::removeChild(child, cleanup);
    }
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // Clears only the contents; the container itself and the bars stay.
    innerContainer_->removeAllChildrenWithCleanup(cleanup);
}
Node* ScrollView::getChildByTag(int tag) const {
    return innerContainer_->getChildByTag(tag);
}
Node* ScrollView::getChildByName(const std::string& name) const {
    return innerContainer_->getChildByName(name);
}

// touches

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    if (claimed) {
        // Remembers the claimed touch, so that interceptTouchEvent() does not handle it a second
        // time.
        ownTouch_ = touch;
        handlePressLogic(touch);
    }
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
    // Cleared after the release has been handled, so the touch counts as the view's own until
    // then.
    ownTouch_ = nullptr;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
    ownTouch_ = nullptr;
}

// Lets a drag that starts on a child scroll the view.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // A touch the scroll view claims itself too (a child that does not swallow) scrolls once.
    if (!isTouchEnabled() || touch == ownTouch_) {
        return;
    }
    switch (type) {
        case TouchEventType::BEGAN:
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED:
            // Small movements remain the child's: 4 points from the press do nothing here, while 6
            // take the highlight off the child and scroll.
            if (touch->getLocation().distance(pressPosition_) > kChildFocusCancelOffset) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            // A cancelled touch is released like an ended one, since the content may have been
            // left past its edge.
            handleReleaseLogic(touch);
            break;
    }
}

void ScrollView::handlePressLogic(Touch* touch) {
    // Touching the view halts moving content under the finger.
    stopAutoScroll();
    // Kept as the origin for the distance test on children's touches; a page view also measures
    // its drags from it.
    pressPosition_ = touch->getLocation();
}

void ScrollView::handleMoveLogic(Touch* touch) {
    Vec2 delta = touch->getDelta();
    // Movement across the scrolling direction is dropped; with BOTH the two parts are kept.
    if (direction_ == Direction::VERTICAL)
        delta.x = 0.f;
    if (direction_ == Direction::HORIZONTAL)
        delta.y = 0.f;
    if (direction_ == Direction::NONE)
        return;
    const Vec2 from = getInnerContainerPosition();
    Vec2 to = from + delta;
    if (bounceEnabled_) {
        // Past the edge the content follows the finger only partly.
        if (clampToBounds(to) != to) {
            // The whole step is halved once it would leave the limits: a drag of 20 from the edge
            // outwards moves the content by 10.
            to = from + delta * kOverpullDamping;
        }
    } else {
        to = clampToBounds(to);
    }
    moveInnerContainer(to);
}

// Brings content back from beyond its limits, gliding if bounce is on and at once if not. Within
// the limits it stays where it was released.
void ScrollView::handleReleaseLogic(Touch*) {
    if (isOutOfBounds()) {
        if (bounceEnabled_) {
            startAutoScroll(clampToBounds(getInnerContainerPosition()), kBounceBackSeconds, true);
        } else {
            moveInnerContainer(clampToBounds(getInnerContainerPosition()));
        }
    }
}

// copies

Widget* ScrollView::createCloneInstance() {
    return ScrollView::create();
}

void ScrollView::copySpecialProperties(Widget* model) {
    Layout::copySpecialProperties(model);
    auto* view = dynamic_cast<ScrollView*>(model);
    if (!view)
        return;
    direction_ = view->direction_;
    bounceEnabled_ = view->bounceEnabled_;
    scrollBarEnabled_ = view->scrollBarEnabled_;
    verticalBarCorner_ = view->verticalBarCorner_;
    horizontalBarCorner_ = view->horizontalBarCorner_;
    scrollBarWidth_ = view->scrollBarWidth_;
    scrollBarColor_ = view->scrollBarColor_;
    scrollBarOpacity_ = view->scrollBarOpacity_;
    eventCallback_ = view->eventCallback_;
    // The order matters: the view's size comes first, because the container is never made smaller
    // than the view, and the position last, because resizing the container moves it.
    Widget::setContentSize(view->getCustomSize());
    setInnerContainerSize(view->getInnerContainerSize());
    setInnerContainerPosition(view->getInnerContainerPosition());
}

void ScrollView::copyClonedWidgetChildren(Widget* model) {
    auto* view = dynamic_cast<ScrollView*>(model);
    if (!view) {
        Layout::copyClonedWidgetChildren(model);
        return;
    }
    // The model's children are read from its container, which leaves out its bars and the
    // container itself. Only widgets can be cloned, so other nodes are passed over.
    for (Node* child : view->innerContainer_->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) {
                // Goes through addChild(), so the copy lands in this view's container with the
                // same order and tag.
                addChild(copy, widget->getLocalZOrder(), widget->getTag());
            }
        }
    }
}

}  // namespace engine::ui
