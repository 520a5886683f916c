// One picture of a sprite sheet: a rectangle of a texture, possibly stored rotated by 90
// degrees clockwise, with the offset of its trimmed centre from the untrimmed centre and the
// untrimmed size. Rectangles are kept in points and pixels (points = pixels / content scale).
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // From a texture file, loaded through the texture cache on first use; rectangle in points.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    // The same, all measures in pixels (as atlases give them).
    static SpriteFrame* createWithTextureInPixels(Texture2D* texture, const Rect& rect, bool rotated,
                                                  const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    SpriteFrame* clone() const;

    // The texture; a frame made from a file name loads it now (none when it cannot).
    Texture2D* getTexture();
    void setTexture(Texture2D* texture);
    const std::string& getTextureFilename() const { return textureFilename_; }

    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return rectInPixels_; }
    void setRectInPixels(const Rect& rect);
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& size);
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }

private:
    SpriteFrame() = default;
    void initInPoints(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    RefPtr<Texture2D> texture_;
    std::string textureFilename_;
    Rect rect_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offset_;
    Vec2 offsetInPixels_;
    Size originalSize_;
    Size originalSizeInPixels_;
};

}  // namespace engine
