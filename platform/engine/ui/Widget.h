// The base of the UI widgets: touch handling with hit testing, touch-event and click
// listeners, the press states, and layout by absolute or percent position and size.
//
// Touches: a touch-enabled widget listens with scene-graph priority. A touch that begins
// inside it (and inside every clipping ancestor) is claimed, highlights the widget and
// reports BEGAN; moves report MOVED and highlight while inside; the end reports ENDED and a
// click when the touch is still inside and the widget still enabled, visible and running
// (with its ancestors), CANCELED otherwise. With propagation on, each event
// is also offered to the parent widget's interceptTouchEvent.
#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Node.h"

namespace engine::ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    enum class TextureResType { LOCAL = 0, PLIST = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ccWidgetClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    // state

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Not bright means disabled-looking.
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return brightStyle_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    void setFocusEnabled(bool enabled) { focusEnabled_ = enabled; }
    bool isFocusEnabled() const { return focusEnabled_; }

    // listeners

    void addTouchEventListener(ccWidgetTouchCallback callback) { touchCallback_ = std::move(callback); }
    const ccWidgetTouchCallback& getTouchEventListener() const { return touchCallback_; }
    void addClickEventListener(ccWidgetClickCallback callback) { clickCallback_ = std::move(callback); }

    // touches

    // Whether a world point lies in the widget's content rectangle (edges included).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether every clipping ancestor contains the point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A child's touch event offered to its parent widget (scroll views take it to scroll).
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // layout

    void setPositionType(PositionType type);
    PositionType getPositionType() const { return positionType_; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return positionPercent_; }
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return sizeType_; }
    void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return sizePercent_; }
    using Node::setPosition;
    void setPosition(const Vec2& position) override;
    void setContentSize(const Size& size) override;
    // The size asked for, before content adaptation.
    const Size& getCustomSize() const { return customSize_; }
    // Applies the percent position and size within a parent of the given size.
    virtual void updateSizeAndPosition(const Size& parentSize);
    Widget* getWidgetParent() const { return dynamic_cast<Widget*>(getParent()); }

    void onEnter() override;
    // A press does not outlive the scene: the widget leaves unhighlighted.
    void onExit() override;

    // copies

    Widget* clone();
    virtual std::string getDescription() const { return "Widget"; }

    // A widget that clips its children says so for hit tests.
    virtual bool isClippingEnabled() const { return false; }

protected:
    Widget() = default;

    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // Called after the content size changed: re-lays out the widget children.
    virtual void onSizeChanged();
    // Sizes the renderers to the content; widgets with renderers override it.
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model) {}
    virtual void copyClonedWidgetChildren(Widget* model);
    void copyProperties(Widget* model);

    void pushDownEvent();
    void moveEvent();
    void releaseUpEvent();
    void cancelUpEvent();
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    // The parent's size for percent layout: its content size, or the director's design size.
    Size parentSizeForLayout() const;

    bool enabled_ = true;
    bool bright_ = true;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    bool highlighted_ = false;
    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool ignoreSize_ = false;
    bool focusEnabled_ = true;
    bool hitted_ = false;
    Size customSize_;
    PositionType positionType_ = PositionType::ABSOLUTE;
    Vec2 positionPercent_;
    SizeType sizeType_ = SizeType::ABSOLUTE;
    Vec2 sizePercent_;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
    ccWidgetTouchCallback touchCallback_;
    ccWidgetClickCallback clickCallback_;
    RefPtr<EventListenerTouchOneByOne> touchListener_;

private:
    bool ancestorsEnabledAndVisible() const;
};

}  // namespace engine::ui
