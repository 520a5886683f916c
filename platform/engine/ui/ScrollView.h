// A clipping panel that scrolls an inner container larger than itself by touch, by jumps and
// by timed scrolls. Children added to the scroll view go into the inner container (the
// inner container's own children list is the content; the scroll view lists none).
//
// The inner container's lower-left corner sits at its position; it is never smaller than the
// view, and a new inner size keeps the content's top where it was. In bounds its x lies in
// [view width - inner width, 0] and its y in [view height - inner height, 0]: the lowest y
// shows the content's top. With bounce a drag may pull the content past its edge (damped)
// and the release springs it back; without bounce it stops at the edge.
//
// Touches on children that propagate their events reach the scroll view through
// interceptTouchEvent: a drag of more than a few points releases the touched child (so its
// touch ends cancelled, not as a click) and scrolls.
#pragma once

#include <functional>

#include "engine/ui/Layout.h"

namespace engine {
class LayerColor;
}

namespace engine::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        AUTOSCROLL_ENDED
    };
    using ccScrollViewCallback = std::function<void(Ref* sender, EventType type)>;

    static ScrollView* create();
    bool init() override;
    ~ScrollView() override;

    // inner container

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    Layout* getInnerContainer() const { return innerContainer_; }
    // Grown to at least the view's size.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Placed as given, in bounds or not.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }

    // jumps (at once)

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    // 0 shows the top, 100 the bottom.
    void jumpToPercentVertical(float percent);
    // 0 shows the left edge, 100 the right one.
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);

    // scrolls (over `seconds`; attenuated ones slow down towards the end)

    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float seconds, bool attenuated);
    bool isAutoScrolling() const { return autoScrolling_; }
    void stopAutoScroll();

    // scroll bars

    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    // The vertical bar's offset from the lower-right corner, the horizontal one's from the
    // lower-left corner, in points.
    void setScrollBarPositionFromCorner(const Vec2& offset);
    void setScrollBarPositionFromCornerForVertical(const Vec2& offset);
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& offset);
    const Vec2& getScrollBarPositionFromCornerForVertical() const { return verticalBarCorner_; }
    const Vec2& getScrollBarPositionFromCornerForHorizontal() const { return horizontalBarCorner_; }
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const { return scrollBarWidth_; }
    void setScrollBarColor(const Color3B& color);
    void setScrollBarOpacity(std::uint8_t opacity);
    // The bars, none while hidden (for tests and custom looks).
    LayerColor* getVerticalScrollBar() const { return verticalBar_; }
    LayerColor* getHorizontalScrollBar() const { return horizontalBar_; }

    void addEventListener(ccScrollViewCallback callback) { eventCallback_ = std::move(callback); }

    // children (into the inner container)

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    using Node::getChildByName;

    // touches

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    void update(float dt) override;
    std::string getDescription() const override { return "ScrollView"; }

protected:
    ScrollView();

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // Called whenever the inner container moved or was resized.
    virtual void onInnerContainerMoved() {}
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    // The lowest in-bounds position of the inner container (the highest is (0, 0)).
    Vec2 minPosition() const;
    Vec2 clampToBounds(const Vec2& position) const;
    bool isOutOfBounds() const;
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    void moveInnerContainer(const Vec2& position);
    void updateScrollBars();
    void dispatchEvent(EventType type);

    Layout* innerContainer_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool bounceEnabled_ = false;
    Touch* ownTouch_ = nullptr;
    Vec2 pressPosition_;

    bool autoScrolling_ = false;
    Vec2 autoScrollStart_;
    Vec2 autoScrollTarget_;
    float autoScrollSeconds_ = 0.f;
    float autoScrollElapsed_ = 0.f;
    bool autoScrollAttenuated_ = false;

    bool scrollBarEnabled_ = true;
    Vec2 verticalBarCorner_{5.f, 5.f};
    Vec2 horizontalBarCorner_{5.f, 5.f};
    float scrollBarWidth_ = 4.f;
    Color3B scrollBarColor_{52, 65, 87};
    std::uint8_t scrollBarOpacity_ = 100;
    LayerColor* verticalBar_ = nullptr;
    LayerColor* horizontalBar_ = nullptr;

    ccScrollViewCallback eventCallback_;
};

}  // namespace engine::ui
