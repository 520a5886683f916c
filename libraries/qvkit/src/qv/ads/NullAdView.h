// The view handed out when a network cannot create one: never loaded; a load reports failure at
// once through the load callback; showing it does nothing. It keeps its geometry itself, all zero
// at construction.
#pragma once

#include <utility>

#include "qv/ads/IAdView.h"

namespace qv {
namespace ads {

class NullAdView : public IAdView {
public:
    bool isLoaded() const override { return false; }
    void load() override;

    std::pair<float, float> getAnchor() const override { return {anchorX_, anchorY_}; }
    void setAnchor(float x, float y) override;
    std::pair<int, int> getPosition() const override;
    void setPosition(int x, int y) override;
    std::pair<int, int> getSize() const override { return {width_, height_}; }
    void setSize(int width, int height) override;

    void setVisible(bool) override {}

private:
    int left_ = 0;
    int top_ = 0;
    float anchorX_ = 0.0F;
    float anchorY_ = 0.0F;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ads
}  // namespace qv
