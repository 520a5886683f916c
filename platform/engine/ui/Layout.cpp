/*
 * Draws a panel's background and clips its contents. The background setters store their value and
 * call updateBackground(), which makes, configures or removes a single protected child, a colour
 * layer able to shade its corners as a gradient. Size changes are passed on to that child. When
 * clipping is on, visit() wraps the normal widget visit in a clipped group limited to the panel's
 * rectangle on screen.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"

namespace engine::ui {

namespace {
// Below every part a widget adds of its own.
constexpr int kBackgroundZOrder = std::numeric_limits<int>::min();

// A colour layer whose corners are shaded from a start to an end colour along a vector.
class GradientLayer : public LayerColor {
public:
    static GradientLayer* create() {
        auto* layer = new GradientLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void setGradient(bool on, const Color3B& start, const Color3B& end, const Vec2& vector) {
        gradient_ = on;
        start_ = start;
        end_ = end;
        vector_ = vector;
        shade();
    }
    void setContentSize(const Size& size) override {
        LayerColor::setContentSize(size);
        shade();
    }
    // shade() reads getDisplayedOpacity(), so the base has to take in the parent's opacity first.
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override {
        LayerColor::updateDisplayedOpacity(parentOpacity);
        shade();
    }
    void updateDisplayedColor(const Color3B& parentColor) override {
        LayerColor::updateDisplayedColor(parentColor);
        shade();
    }

private:
    GradientLayer() = default;
    void shade() {
        if (!gradient_) {
            return;
        }
        const float length = std::sqrt(vector_.x * vector_.x + vector_.y * vector_.y);
        // A zero vector has no direction and would divide by zero, so it falls back to top to
        // bottom.
        const Vec2 u = length > 0.f ? vector_ / length : Vec2(0.f, -1.f);
        // Corners at -1/+1 along each axis; project on the vector to get 0..1.
        const float c = std::fabs(u.x) + std::fabs(u.y);
        // Colour at the corner (x, y). For the vector (0, -1), c is 1: the top corners get t = (-1
        // + 1) / 2 = 0, the start colour, and the bottom ones t = 1, the end colour. For (1, -1)
        // the top left gets 0, the bottom right 1 and the other two 0.5.
        auto mix = [&](float x, float y) {
            const float t = c > 0.f ? ((x * u.x + y * u.y) / c + 1.f) * 0.5f : 0.f;
            const float a = getDisplayedOpacity() / 255.f;
            // The bytes are promoted to int, so e - s may be negative. From 200 to 100 at t = 0.5
            // with opacity 51 (a = 0.2) the result is 150 * 0.2 = 30.
            auto ch = [&](std::uint8_t s, std::uint8_t e) {
                return static_cast<std::uint8_t>(std::lround((s + (e - s) * t) * a));
            };
            // Premultiplied, as the layer draws.
            return Color4B(ch(start_.r, end_.r), ch(start_.g, end_.g), ch(start_.b, end_.b),
                           getDisplayedOpacity());
        };
        quad_.bl.color = mix(-1, -1);
        quad_.br.color = mix(1, -1);
        quad_.tl.color = mix(-1, 1);
        quad_.tr.color = mix(1, 1);
    }
    bool gradient_ = false;
    Color3B start_, end_;
    Vec2 vector_;
};
}  // namespace

Layout* Layout::create() {
    auto* layout = new Layout();
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

Layout::~Layout() = default;

void Layout::setBackGroundColorType(BackGroundColorType type) {
    colorType_ = type;
    updateBackground();
}

void Layout::setBackGroundColor(const Color3B& color) {
    color_ = color;
    updateBackground();
}

void Layout::setBackGroundColor(const Color3B& start, const Color3B& end) {
    startColor_ = start;
    endColor_ = end;
    updateBackground();
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    colorVector_ = vector;
    updateBackground();
}

void Layout::setBackGroundColorOpacity(std::uint8_t opacity) {
    colorOpacity_ = opacity;
    updateBackground();
}

// Brings the background child in line with the stored settings. It can be called at any time and
// as often as needed, since the child is made only if there is none yet.
void Layout::updateBackground() {
    if (colorType_ == BackGroundColorType::NONE) {
        if (background_) {
            removeProtectedChild(background_);
            // background_ is a plain pointer and holds no reference, so it must not outlive the
            // child's removal.
            background_ = nullptr;
        }
        return;
    }
    if (!background_) {
        background_ = GradientLayer::create();
        addProtectedChild(background_, kBackgroundZOrder);
    }
    auto* layer = static_cast<GradientLayer*>(background_);
    layer->setContentSize(getContentSize());
    layer->setColor(colorType_ == BackGroundColorType::SOLID ? color_ : startColor_);
    layer->setOpacity(colorOpacity_);
    layer->setGradient(colorType_ == BackGroundColorType::GRADIENT, startColor_, endColor_, colorVector_);
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // There is no background while the type is NONE. The call is virtual, so a gradient shades its
    // corners again.
    if (background_) {
        background_->setContentSize(getContentSize());
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible()) {
        return;
    }
    if (!clippingEnabled_) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The content rectangle taken to the screen's axes (its bounding box under rotation).
    const Mat4 transform = parentTransform * Mat4::fromAffine(getNodeToParentTransform());
    const Size size = getContentSize();
    // The rectangle is in screen axes, but the callback still gets the parent's transform, just as
    // in the unclipped case. A 100 by 100 panel turned by 45 degrees is clipped to a box about 141
    // wide, so children can show beyond its slanted edges.
    clipped_.visit(renderer, getGlobalZOrder(), transform.toAffine().applyToRect(Rect(0, 0, size.width, size.height)),
                   [&] { Widget::visit(renderer, parentTransform, parentFlags); });
}

Widget* Layout::createCloneInstance() {
    return Layout::create();
}

void Layout::copySpecialProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (!layout) {
        return;
    }
    // The fields are written directly, so that the background is rebuilt once at the end and not
    // after each value. A model that is not a Layout changes nothing.
    colorType_ = layout->colorType_;
    color_ = layout->color_;
    startColor_ = layout->startColor_;
    endColor_ = layout->endColor_;
    colorVector_ = layout->colorVector_;
    colorOpacity_ = layout->colorOpacity_;
    clippingEnabled_ = layout->clippingEnabled_;
    updateBackground();
}

}  // namespace engine::ui
