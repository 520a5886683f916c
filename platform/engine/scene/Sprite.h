// A textured rectangle: a whole texture, a rectangle of one, or a sprite frame of a sheet.
// Colour and opacity tint it (premultiplied textures take the opacity into the colour);
// flips mirror the picture, not the node.
#pragma once

#include <string>

#include "engine/actions/InstantActions.h"
#include "engine/base/RefPtr.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// Flippable: the flip actions mirror it.
class Sprite : public Node, public Flippable {
public:
    // creation (none, with an error line, when the source cannot be had)

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    // `rect` in points of the texture.
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // texture and rectangle

    // Shows the whole new texture when the sprite had none; otherwise keeps the rectangle.
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return texture_.get(); }
    // The part of the texture shown, in points; the content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    // `untrimmedSize` becomes the content size; the rectangle sits at the frame offset in it.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Where the shown rectangle sits in the content, in points.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }
    // Off (the default): the picture keeps its frame's size whatever the content size. On: a
    // content size set afterwards stretches the picture (its frame's untrimmed box) over it, as
    // a progress bar or a picture fitted into a slot of the layout needs.
    void setStretchEnabled(bool enabled);
    bool isStretchEnabled() const { return stretchEnabled_; }
    void setContentSize(const Size& size) override;

    // sprite frames

    virtual void setSpriteFrame(SpriteFrame* frame);
    // From the sprite-frame cache; an unknown name changes nothing (the cache logs it).
    void setSpriteFrame(const std::string& name);
    // A new frame describing what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // flips

    void setFlippedX(bool flipped) override;
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) override;
    bool isFlippedY() const { return flippedY_; }

    // colour and blending

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // Whether opacity also darkens the colour (premultiplied alpha); follows the texture.
    void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

    // drawing

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    const V3F_C4B_T2F_Quad& getQuad() const { return quad_; }

    ~Sprite() override;

protected:
    Sprite();

    void updateQuadVertices();
    void updateQuadTexCoords();
    void updateColor();
    void updateBlendFunc();
    // The program state used when none was set (the built-in textured program).
    void ensureProgramState();

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffsetFromCenter_;
    Vec2 offsetPosition_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool opacityModifyRGB_ = true;
    V3F_C4B_T2F_Quad quad_;
    QuadCommand command_;
    // The frame's untrimmed size, the box a stretched picture is scaled from.
    Size frameSize_;
    bool stretchEnabled_ = false;
};

}  // namespace engine
