#include "qv/ads/NullAdView.h"

namespace qv {
namespace ads {

namespace {

// Float to int the way every view converts: toward zero.
int truncated(float value) {
    return static_cast<int>(value);
}

}  // namespace

void NullAdView::load() {
    setLoadResult(false);
}

void NullAdView::setAnchor(float x, float y) {
    left_ -= truncated((x - anchorX_) * static_cast<float>(width_));
    top_ -= truncated((y - anchorY_) * static_cast<float>(height_));
    anchorX_ = x;
    anchorY_ = y;
}

// The corner is added before truncating: (-50, anchor x width 0.5) is -49, not -50.
std::pair<int, int> NullAdView::getPosition() const {
    return {truncated(anchorX_ * static_cast<float>(width_) + static_cast<float>(left_)),
            truncated(anchorY_ * static_cast<float>(height_) + static_cast<float>(top_))};
}

void NullAdView::setPosition(int x, int y) {
    left_ = x - truncated(anchorX_ * static_cast<float>(width_));
    top_ = y - truncated(anchorY_ * static_cast<float>(height_));
}

void NullAdView::setSize(int width, int height) {
    left_ -= truncated(anchorX_ * static_cast<float>(width - width_));
    top_ -= truncated(anchorY_ * static_cast<float>(height - height_));
    width_ = width;
    height_ = height;
}

}  // namespace ads
}  // namespace qv
