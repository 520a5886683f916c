// The geometry convention of every view, per axis, in screen pixels: position = top-left +
// anchor x size, computed in float and truncated toward zero. The views that keep their
// geometry themselves and those that ask the Java side for it convert alike through these.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {
namespace ads {
namespace geometry {

// Float to int the way every view converts: toward zero. A value past the int range (sizes the
// Java side answers are read as they come) stops at its end instead of overflowing.
inline int truncated(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// a - b, stopping at the ends of the int range.
inline int minus(int a, int b) {
    const std::int64_t difference = static_cast<std::int64_t>(a) - b;
    if (difference > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (difference < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(difference);
}

// The anchored point; the corner is added before truncating: (-50, anchor x size 0.5) is -49,
// not -50.
inline int anchoredPoint(int topLeft, float anchor, int size) {
    return truncated(anchor * static_cast<float>(size) + static_cast<float>(topLeft));
}

// The top-left corner that puts the anchored point at the position.
inline int topLeftFor(int position, float anchor, int size) {
    return minus(position, truncated(anchor * static_cast<float>(size)));
}

// The top-left corner after the anchor moves, so that the anchored point stays.
inline int topLeftAfterAnchor(int topLeft, float oldAnchor, float newAnchor, int size) {
    return minus(topLeft, truncated((newAnchor - oldAnchor) * static_cast<float>(size)));
}

// The top-left corner after a resize, so that the anchored point stays.
inline int topLeftAfterResize(int topLeft, float anchor, int oldSize, int newSize) {
    return minus(topLeft, truncated(anchor * static_cast<float>(minus(newSize, oldSize))));
}

}  // namespace geometry
}  // namespace ads
}  // namespace qv
