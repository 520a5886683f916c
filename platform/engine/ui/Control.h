// The base of the classic controls: a layer that tracks one touch and sends control events
// (bits, any combination) to the targets registered for them. A touch begins on the control
// when it lies inside its bounding box and the control, and every ancestor, is visible and
// enabled; the control then swallows it.
#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/EventListener.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/scene/Scene.h"

namespace engine::ui {

class Control : public Layer {
public:
    // Event bits, as layout files give them in a control block's "events".
    enum EventType : int {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    enum class State { NORMAL = 1, HIGH_LIGHTED = 2, DISABLED = 4, SELECTED = 8 };

    static Control* create();
    bool init() override;
    ~Control() override;

    // targets

    // `action` runs on `target` with the control and the one event bit that happened. The
    // target is not held.
    void addTargetWithActionForControlEvents(Ref* target, SEL_CCControlHandler action, int controlEvents);
    // None as target or action removes every match of the other.
    void removeTargetWithActionForControlEvents(Ref* target, SEL_CCControlHandler action, int controlEvents);
    // Calls the targets of each bit set, bit by bit from the lowest.
    virtual void sendActionsForControlEvents(int controlEvents);

    // state

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    State getState() const;
    bool isTouchInside(Touch* touch) const;

    // touches (the control's listener calls these)

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Control() = default;
    // Called when enabled, selected or highlighted changed.
    virtual void needsLayout() {}
    bool hasVisibleParents() const;

    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;

private:
    struct Invocation {
        Ref* target;
        SEL_CCControlHandler action;
        int events;
    };
    std::vector<Invocation> invocations_;
    RefPtr<EventListenerTouchOneByOne> touchListener_;
};

}  // namespace engine::ui
