// A rectangle of one colour: full screen by default, or of a given size.
#pragma once

#include "engine/render/RenderCommands.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Scene.h"

namespace engine {

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    // Colour and opacity from `color`; the size of the design resolution when not given.
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
    void changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    LayerColor() = default;
    void updateQuad();

    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad quad_;
    QuadCommand command_;
};

}  // namespace engine
