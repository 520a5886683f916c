// The visible part of the design space and its edge and corner points, in points. Every call rereads the
// director's view, so the answers follow a change of the view or its design resolution. Engine thread only.
#pragma once

#include "engine/base/Geometry.h"

class VisibleRect {
public:
    // The visible rectangle: origin and size from the director (all zero while there is no view).
    static engine::Rect getVisibleRect();

    // Midpoints of the four edges, and the centre.
    static engine::Vec2 left();
    static engine::Vec2 right();
    static engine::Vec2 top();
    static engine::Vec2 bottom();
    static engine::Vec2 center();

    // The four corners.
    static engine::Vec2 leftTop();
    static engine::Vec2 rightTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightBottom();

private:
    // Overwrites s_visibleRect with the view's visible area.
    static void lazyInit();

    // The empty rectangle until first asked for.
    static engine::Rect s_visibleRect;
};
