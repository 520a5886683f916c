// The stick's and the button's own touch listener: one-by-one, swallowing what the widget
// claims, at the widget's scene-graph priority. Held by a counted reference, so removing it on
// leaving the scene never touches a freed listener.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/Event.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"

namespace softjoystick {

using TouchListener = engine::RefPtr<engine::EventListenerTouchOneByOne>;

// Registers `widget`'s four touch handlers once; a second call while registered does nothing.
template <class Widget>
void claimTouches(Widget* widget, TouchListener& listener) {
    if (listener) {
        return;
    }
    listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [widget](engine::Touch* touch, engine::Event* event) {
        return widget->onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [widget](engine::Touch* touch, engine::Event* event) {
        widget->onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [widget](engine::Touch* touch, engine::Event* event) {
        widget->onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [widget](engine::Touch* touch, engine::Event* event) {
        widget->onTouchCancelled(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(),
                                                                                                  widget);
}

inline void releaseTouches(TouchListener& listener) {
    if (!listener) {
        return;
    }
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
    listener = nullptr;
}

}  // namespace softjoystick
