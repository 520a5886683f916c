/*
 * Describes a picture within a texture and keeps its measures in step in two units, points and
 * pixels. The factories fill a frame through initInPoints, whose setters store the value given and
 * derive its counterpart from the director's content scale. A frame holds either a texture or a
 * file name that getTexture resolves when first asked.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
float contentScale() { return Director::getInstance()->getContentScaleFactor(); }
Rect scaled(const Rect& r, float s) { return Rect(r.origin * s, r.size * s); }
}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->textureFilename_ = filename;
    frame->initInPoints(rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->initInPoints(rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

// Converts to points and lets the setters derive the pixels again: at scale 2 a width of 60 pixels
// is stored as 30 points and 60 pixels.
SpriteFrame* SpriteFrame::createWithTextureInPixels(Texture2D* texture, const Rect& rect, bool rotated,
                                                    const Vec2& offset, const Size& originalSize) {
    const float s = contentScale();
    return createWithTexture(texture, scaled(rect, 1.f / s), rotated, offset / s, originalSize / s);
}

SpriteFrame::~SpriteFrame() = default;

void SpriteFrame::initInPoints(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    rotated_ = rotated;
    setRect(rect);
    setOffset(offset);
    setOriginalSize(originalSize);
}

// Copies both units as they stand instead of calling the setters, so nothing is rescaled. The copy
// shares the texture and is autoreleased.
SpriteFrame* SpriteFrame::clone() const {
    auto* frame = new SpriteFrame();
    frame->texture_ = texture_;
    frame->textureFilename_ = textureFilename_;
    frame->rect_ = rect_;
    frame->rectInPixels_ = rectInPixels_;
    frame->rotated_ = rotated_;
    frame->offset_ = offset_;
    frame->offsetInPixels_ = offsetInPixels_;
    frame->originalSize_ = originalSize_;
    frame->originalSizeInPixels_ = originalSizeInPixels_;
    frame->autorelease();
    return frame;
}

Texture2D* SpriteFrame::getTexture() {
    // A failed load leaves texture_ null, so the next call tries again. A texture set directly
    // takes precedence over the file name.
    if (!texture_ && !textureFilename_.empty()) {
        texture_ = Director::getInstance()->getTextureCache()->addImage(textureFilename_);
    }
    return texture_.get();
}

void SpriteFrame::setTexture(Texture2D* texture) { texture_ = texture; }

void SpriteFrame::setRect(const Rect& rect) {
    rect_ = rect;
    // The scale is read at the time of the call; a later change of it does not update frames
    // already made.
    rectInPixels_ = scaled(rect, contentScale());
}

void SpriteFrame::setRectInPixels(const Rect& rect) {
    rectInPixels_ = rect;
    rect_ = scaled(rect, 1.f / contentScale());
}

void SpriteFrame::setOffset(const Vec2& offset) {
    offset_ = offset;
    offsetInPixels_ = offset * contentScale();
}

void SpriteFrame::setOriginalSize(const Size& size) {
    originalSize_ = size;
    originalSizeInPixels_ = size * contentScale();
}

}  // namespace engine
