// A nine-slice sprite: the picture cut by its cap insets into corners that keep their size,
// edges that stretch one way and a centre that stretches both ways, so it can take any
// content size. Rendering SIMPLE stretches the whole picture instead. The GRAY state draws it
// desaturated; state changes go through the virtual program-state setter.
//
// Cap insets: the centre rectangle in points of the picture, x from its left and y from its
// top; an empty rectangle means the middle third each way.
#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Scale9Sprite : public Sprite {
public:
    enum class State { NORMAL, GRAY };
    enum class RenderingType { SIMPLE, SLICE };

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);
    ~Scale9Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame) override;
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool initWithSpriteFrameName(const std::string& name) override;
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);

    // Takes the picture of `sprite` (its texture, here the given rectangle, rotation, offset
    // and untrimmed size) with new cap insets; keeps the content size when one is set.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);

    void setSpriteFrame(SpriteFrame* frame) override;
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return renderingType_; }
    void setState(State state);
    State getState() const { return state_; }
    // The size drawn at (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The picture's own size.
    const Size& getOriginalSize() const { return originalSize_; }

    void setContentSize(const Size& size) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    // The quads drawn (one when simple, up to nine when sliced).
    const std::vector<V3F_C4B_T2F_Quad>& getSliceQuads() const;

protected:
    Scale9Sprite();

private:
    // Marks the quads for making again; they are made when next drawn or asked for, so a
    // sprite whose picture changes every step (a tank's tracks) pays once per drawing.
    void rebuild() { slicesDirty_ = true; }
    // What updateWithSprite takes of its sprite: the texture alone.
    void updateWithTexture(Texture2D* texture, const Rect& textureRect, bool rotated, const Vec2& offset,
                           const Size& originalSize, const Rect& capInsets);
    void buildSlices() const;
    void texCoord(float px, float py, float& u, float& v) const;

    Rect capInsets_;
    Size originalSize_;
    RenderingType renderingType_ = RenderingType::SLICE;
    State state_ = State::NORMAL;
    mutable std::vector<V3F_C4B_T2F_Quad> slices_;
    mutable bool slicesDirty_ = true;
    bool ready_ = false;
};

}  // namespace engine
