// The handler the next "block" property of a layout file attaches to its widget: a screen's
// selector resolver stores it, the widget loader takes it. At most one of the two is set.
#pragma once

#include "engine/base/Ref.h"
#include "engine/ui/Widget.h"

namespace qv::detail {

class UiWidgetCallback {
public:
    static UiWidgetCallback& getInstance();

    void setActiveClickCallback(const engine::ui::Widget::ccWidgetClickCallback& callback);
    void setActiveTouchCallback(const engine::ui::Widget::ccWidgetTouchCallback& callback);
    engine::ui::Widget::ccWidgetTouchCallback& getActiveTouchCallback() { return touch_; }
    engine::ui::Widget::ccWidgetClickCallback& getActiveClickCallback() { return click_; }

private:
    UiWidgetCallback();

    engine::ui::Widget::ccWidgetTouchCallback touch_;
    engine::ui::Widget::ccWidgetClickCallback click_;
};

// The selector a resolver hands back for a name it knows; it does nothing itself.
class DummyRef : public engine::Ref {
public:
    void dummyFunction(engine::Ref*) {}
};

}  // namespace qv::detail
