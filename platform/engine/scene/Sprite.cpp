/*
 * Turns a texture, a rectangle of it and an optional trimmed or rotated sheet frame into one
 * coloured quad for the renderer. The creation paths funnel into the three-argument
 * initWithTexture, which resets the sprite and calls setTextureRect; that rebuilds corners,
 * texture coordinates and colour. Later changes store a field and refresh the parts of quad_ that
 * depend on it, so the quad stays ready and draw just queues it. Rectangles and offsets are held
 * in points and become pixels in updateQuadTexCoords.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

// Constructor and destructor are defined here, where Texture2D is complete for the RefPtr member;
// the header merely forward-declares it.
Sprite::Sprite() = default;
Sprite::~Sprite() = default;

namespace {
// Hands a made node to the pool, or deletes it when its initialisation failed.
Sprite* finish(Sprite* sprite, bool ok) {
    if (!ok) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return finish(s, s->init());
}
Sprite* Sprite::create(const std::string& filename) {
    auto* s = new Sprite();
    return finish(s, s->initWithFile(filename));
}
Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* s = new Sprite();
    return finish(s, s->initWithFile(filename, rect));
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    return finish(s, s->initWithTexture(texture));
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    return finish(s, s->initWithTexture(texture, rect, rotated));
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return finish(s, s->initWithSpriteFrame(frame));
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    return finish(s, s->initWithSpriteFrameName(name));
}

// Goes straight to the three-argument overload because the one-argument one refuses a null
// texture. The result is a valid empty sprite that draw skips until it gets a texture and a
// rectangle.
bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        logError("Sprite::initWithTexture: no texture");
        return false;
    }
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

// The common end of the init paths. A null texture is accepted, and calling it again clears flips,
// frame offset and quad left by an earlier use.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    flippedX_ = flippedY_ = false;
    // Cleared before setTextureRect, which places the corners by this offset; an old frame's
    // offset would shift the new picture.
    unflippedOffsetFromCenter_ = Vec2::ZERO;
    quad_ = V3F_C4B_T2F_Quad();
    texture_ = texture;
    // Picks blending and the premultiply flag from the new texture, so it has to follow the
    // assignment of texture_.
    updateBlendFunc();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) {
        logError("Sprite::initWithFile: no file name");
        return false;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) {
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) {
        return false;
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) {
        logError("Sprite::initWithSpriteFrame: no frame or no texture");
        return false;
    }
    // Resets the sprite and shows the bare rectangle; the trim offset and untrimmed size are not
    // passed here, so setSpriteFrame below adds them.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame && initWithSpriteFrame(frame);
}

// texture and rectangle

void Sprite::setTexture(Texture2D* texture) {
    const bool hadTexture = texture_ != nullptr;
    texture_ = texture;
    updateBlendFunc();
    // A sprite made by init() has no texture and a zero rectangle, so it takes the whole texture.
    // A rectangle chosen before the texture arrived is kept.
    if (texture && !hadTexture && rect_.size.width <= 0.f && rect_.size.height <= 0.f) {
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    } else {
        // The rectangle stays, but its coordinates are fractions of the texture size: at content
        // scale 1, a width of 64 spans 0.25 of a 256-pixel texture and 0.5 of a 128-pixel one.
        updateQuadTexCoords();
    }
}

void Sprite::setTexture(const std::string& filename) {
    setTexture(Director::getInstance()->getTextureCache()->addImage(filename));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// The rectangle's size is that of the upright picture even when it is stored rotated; `rotated`
// affects the texture coordinates, not the corners.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    rect_ = rect;
    // Must be set before setContentSize, which rebuilds the corners at once when stretching is on
    // and scales them from this box.
    frameSize_ = untrimmedSize;
    setContentSize(untrimmedSize);
    // Needed even after setContentSize, since that leaves the corners alone when stretching is
    // off.
    updateQuadVertices();
    updateQuadTexCoords();
    updateColor();
}

// Right after a frame is set, content size and frame size are equal, so switching this on scales
// by 1 and the picture does not change until the content size does.
void Sprite::setStretchEnabled(bool enabled) {
    stretchEnabled_ = enabled;
    updateQuadVertices();
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (stretchEnabled_) {
        updateQuadVertices();
    }
}

// Places the trimmed rectangle inside its untrimmed box and writes the four corners. With a 100x80
// box, a 60x40 rectangle and offset (5, -3), the lower-left corner is 5 + 40/2 = 25 and -3 + 40/2
// = 17, so the quad spans 25..85 by 17..57. Flipped in x, the offset becomes -5 and the span
// 15..75.
void Sprite::updateQuadVertices() {
    Vec2 relative = unflippedOffsetFromCenter_;
    if (flippedX_) {
        relative.x = -relative.x;
    }
    if (flippedY_) {
        relative.y = -relative.y;
    }
    const Size& content = getContentSize();
    // The size checks also guard the divisions by frameSize_ below.
    const bool stretched = stretchEnabled_ && frameSize_.width > 0.f && frameSize_.height > 0.f;
    const Size box = stretched ? frameSize_ : content;
    offsetPosition_.x = relative.x + (box.width - rect_.size.width) / 2.f;
    offsetPosition_.y = relative.y + (box.height - rect_.size.height) / 2.f;
    float x1 = offsetPosition_.x;
    float y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width;
    float y2 = y1 + rect_.size.height;
    // Scales the corners from the frame's box to the content size: at a content width of 200 over
    // a box of 100, 25..85 becomes 50..170. offsetPosition_ keeps its unscaled value.
    if (stretched) {
        const float sx = content.width / frameSize_.width;
        const float sy = content.height / frameSize_.height;
        x1 *= sx;
        x2 *= sx;
        y1 *= sy;
        y2 *= sy;
    }
    quad_.bl.x = x1;
    quad_.bl.y = y1;
    quad_.br.x = x2;
    quad_.br.y = y1;
    quad_.tl.x = x1;
    quad_.tl.y = y2;
    quad_.tr.x = x2;
    quad_.tr.y = y2;
}

// Maps the rectangle to fractions of the texture, with v growing downwards from the top row. At
// content scale 2, x 10 and width 30 in a 256-pixel-wide texture give left 20/256 and right
// 80/256. Without a usable texture the old coordinates stay.
void Sprite::updateQuadTexCoords() {
    if (!texture_ || texture_->getPixelsWide() <= 0 || texture_->getPixelsHigh() <= 0) {
        return;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect r(rect_.origin * scale, rect_.size * scale);
    const float w = static_cast<float>(texture_->getPixelsWide());
    const float h = static_cast<float>(texture_->getPixelsHigh());
    if (rectRotated_) {
        // Stored turned a quarter clockwise: the picture's width runs down the texture.
        float left = r.origin.x / w;
        // Height runs across and width runs down: a 60x40 picture covers 40 pixels across and 60
        // down in the texture.
        float right = (r.origin.x + r.size.height) / w;
        float top = r.origin.y / h;
        float bottom = (r.origin.y + r.size.width) / h;
        // The picture's horizontal axis lies along v here, so a flip in x swaps top and bottom,
        // and a flip in y swaps left and right.
        if (flippedX_) {
            std::swap(top, bottom);
        }
        if (flippedY_) {
            std::swap(left, right);
        }
        // The picture's left edge is the stored top and its bottom edge the stored left, hence bl
        // takes (left, top) and br (left, bottom).
        quad_.bl.u = left;
        quad_.bl.v = top;
        quad_.br.u = left;
        quad_.br.v = bottom;
        quad_.tl.u = right;
        quad_.tl.v = top;
        quad_.tr.u = right;
        quad_.tr.v = bottom;
    } else {
        float left = r.origin.x / w;
        float right = (r.origin.x + r.size.width) / w;
        float top = r.origin.y / h;
        float bottom = (r.origin.y + r.size.height) / h;
        if (flippedX_) {
            std::swap(left, right);
        }
        if (flippedY_) {
            std::swap(top, bottom);
        }
        quad_.bl.u = left;
        quad_.bl.v = bottom;
        quad_.br.u = right;
        quad_.br.v = bottom;
        quad_.tl.u = left;
        quad_.tl.v = top;
        quad_.tr.u = right;
        quad_.tr.v = top;
    }
}

// sprite frames

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return;
    }
    // Stored first because setTextureRect below computes the corners from it.
    unflippedOffsetFromCenter_ = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    // Blending is re-derived only when the texture changes, so a blend function set by the caller
    // survives switching between frames of one sheet.
    if (texture != texture_.get()) {
        texture_ = texture;
        updateBlendFunc();
    }
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        setSpriteFrame(frame);
    }
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // Passes the offset as it was before flipping, so the frame describes the unmirrored picture.
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, unflippedOffsetFromCenter_,
                                          getContentSize());
}

// Compares texture, rectangle, rotation and offset, but not the untrimmed size. getTexture may
// load the frame's file as a side effect.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect().equals(rect_) &&
           frame->isRotated() == rectRotated_ && frame->getOffset() == unflippedOffsetFromCenter_;
}

// flips

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ != flipped) {
        flippedX_ = flipped;
        // The corners change too, since a trimmed picture sits off centre and its offset has to be
        // mirrored along with the image.
        updateQuadVertices();
        updateQuadTexCoords();
    }
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ != flipped) {
        flippedY_ = flipped;
        updateQuadVertices();
        updateQuadTexCoords();
    }
}

// colour and blending

void Sprite::setOpacityModifyRGB(bool modify) {
    if (opacityModifyRGB_ != modify) {
        opacityModifyRGB_ = modify;
        updateColor();
    }
}

void Sprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The base class runs first, as updateColor reads the displayed opacity it works out.
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

// Writes one tint to the four corners. With premultiplied alpha the channels are scaled by
// opacity: red 200 at opacity 128 becomes 200 * 128 / 255 = 100. The product is computed as int,
// so it does not overflow a byte.
void Sprite::updateColor() {
    const Color3B& c = getDisplayedColor();
    const std::uint8_t a = getDisplayedOpacity();
    Color4B color(c, a);
    if (opacityModifyRGB_) {
        color.r = static_cast<std::uint8_t>(c.r * a / 255);
        color.g = static_cast<std::uint8_t>(c.g * a / 255);
        color.b = static_cast<std::uint8_t>(c.b * a / 255);
    }
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
}

// Overwrites whatever setBlendFunc or setOpacityModifyRGB chose, so custom values have to be set
// after the texture. No texture counts as premultiplied, which matches the defaults of the fields.
void Sprite::updateBlendFunc() {
    const bool premultiplied = !texture_ || texture_->hasPremultipliedAlpha();
    blend_ = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    opacityModifyRGB_ = premultiplied;
    updateColor();
}

// drawing

void Sprite::ensureProgramState() {
    // A program state set earlier is kept; the built-in one is fetched at the first draw that
    // needs it.
    if (!getGLProgramState()) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    if (!texture_ || rect_.size.width <= 0.f || rect_.size.height <= 0.f) {
        return;
    }
    ensureProgramState();
    if (!getGLProgramState()) {
        return;
    }
    // The command and the quad are members passed by address, so the sprite must stay alive for as
    // long as the renderer uses them.
    command_.init(getGlobalZOrder(), texture_.get(), getGLProgramState(), blend_, &quad_, 1, transform);
    renderer->addCommand(&command_);
}

}  // namespace engine
