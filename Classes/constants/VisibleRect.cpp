/*
 * Turns the director's visible origin and size into one shared rectangle and reads the edge,
 * corner and centre points off it. Each public function calls lazyInit before it touches
 * s_visibleRect; a new one must do the same, or it would answer from the rectangle of an earlier
 * call.
 */
#include "constants/VisibleRect.h"

#include "engine/director/Director.h"

engine::Rect VisibleRect::s_visibleRect;

void VisibleRect::lazyInit() {
    // Read every time: the view and its design resolution may change after the first question.
    const engine::Director* director = engine::Director::getInstance();
    s_visibleRect = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

engine::Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

engine::Vec2 VisibleRect::left() {
    lazyInit();
    // The origin need not be zero: with origin (0, 40) and size 960 x 560 this gives (0, 320),
    // since 40 + 560 / 2 = 320.
    return {s_visibleRect.getMinX(), s_visibleRect.getMidY()};
}

engine::Vec2 VisibleRect::right() {
    lazyInit();
    return {s_visibleRect.getMaxX(), s_visibleRect.getMidY()};
}

engine::Vec2 VisibleRect::top() {
    lazyInit();
    return {s_visibleRect.getMidX(), s_visibleRect.getMaxY()};
}

engine::Vec2 VisibleRect::bottom() {
    lazyInit();
    return {s_visibleRect.getMidX(), s_visibleRect.getMinY()};
}

engine::Vec2 VisibleRect::center() {
    lazyInit();
    return {s_visibleRect.getMidX(), s_visibleRect.getMidY()};
}

engine::Vec2 VisibleRect::leftTop() {
    lazyInit();
    return {s_visibleRect.getMinX(), s_visibleRect.getMaxY()};
}

engine::Vec2 VisibleRect::rightTop() {
    lazyInit();
    return {s_visibleRect.getMaxX(), s_visibleRect.getMaxY()};
}

engine::Vec2 VisibleRect::leftBottom() {
    lazyInit();
    return {s_visibleRect.getMinX(), s_visibleRect.getMinY()};
}

engine::Vec2 VisibleRect::rightBottom() {
    lazyInit();
    return {s_visibleRect.getMaxX(), s_visibleRect.getMinY()};
}
