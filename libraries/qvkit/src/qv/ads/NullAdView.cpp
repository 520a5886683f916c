/*
 * Keeps the view's rectangle as a top-left corner, a size and an anchor, and converts to or from
 * the anchored point on each position call; a load only reports failure.
 */
#include "qv/ads/NullAdView.h"

#include "qv/ads/AdViewGeometry.h"

namespace qv {
namespace ads {

void NullAdView::load() {
    setLoadResult(false);
}

void NullAdView::setAnchor(float x, float y) {
    // Both corners are worked out from the old anchor, so the new one is stored only afterwards.
    left_ = geometry::topLeftAfterAnchor(left_, anchorX_, x, width_);
    top_ = geometry::topLeftAfterAnchor(top_, anchorY_, y, height_);
    anchorX_ = x;
    anchorY_ = y;
}

std::pair<int, int> NullAdView::getPosition() const {
    return {geometry::anchoredPoint(left_, anchorX_, width_), geometry::anchoredPoint(top_, anchorY_, height_)};
}

void NullAdView::setPosition(int x, int y) {
    left_ = geometry::topLeftFor(x, anchorX_, width_);
    top_ = geometry::topLeftFor(y, anchorY_, height_);
}

void NullAdView::setSize(int width, int height) {
    // Needs the old and the new size together, so the size fields are overwritten last.
    left_ = geometry::topLeftAfterResize(left_, anchorX_, width_, width);
    top_ = geometry::topLeftAfterResize(top_, anchorY_, height_, height);
    width_ = width;
    height_ = height;
}

}  // namespace ads
}  // namespace qv
