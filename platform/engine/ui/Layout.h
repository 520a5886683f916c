// A widget panel: an optional background (one colour or a two-colour gradient along a
// direction, with its own opacity) drawn behind its children, and optional clipping of its
// children to its content rectangle. Hit tests of widgets inside a clipping layout also
// require the point to lie inside it.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/RenderCommands.h"
#include "engine/ui/Widget.h"

namespace engine {
class LayerColor;
}

namespace engine::ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    static Layout* create();
    ~Layout() override;

    // background

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    // The solid colour.
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return color_; }
    // The gradient's colours, from its start to its end along the vector.
    void setBackGroundColor(const Color3B& start, const Color3B& end);
    const Color3B& getBackGroundStartColor() const { return startColor_; }
    const Color3B& getBackGroundEndColor() const { return endColor_; }
    // Direction of the gradient; (0, -1), top to bottom, by default.
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return colorVector_; }
    void setBackGroundColorOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundColorOpacity() const { return colorOpacity_; }

    // clipping

    virtual void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const override { return clippingEnabled_; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    std::string getDescription() const override { return "Layout"; }

protected:
    Layout() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void updateBackground();

    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B color_{255, 255, 255};
    Color3B startColor_{255, 255, 255};
    Color3B endColor_{0, 0, 0};
    Vec2 colorVector_{0.f, -1.f};
    std::uint8_t colorOpacity_ = 255;
    bool clippingEnabled_ = false;
    // The background, a protected child below everything else; made when first needed.
    LayerColor* background_ = nullptr;

private:
    ClippedGroup clipped_;
};

}  // namespace engine::ui
