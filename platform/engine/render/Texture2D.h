// A GL texture made from an image or raw pixels. Sizes: pixels, and points (pixels divided by
// the director's content scale factor). Without a current GL context the pixels are kept and
// uploaded on first use, so sprites can be built and measured headless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"

namespace engine {

class Texture2D : public Ref {
public:
    struct TexParams {
        GLenum minFilter = GL_LINEAR;
        GLenum magFilter = GL_LINEAR;
        GLenum wrapS = GL_CLAMP_TO_EDGE;
        GLenum wrapT = GL_CLAMP_TO_EDGE;
    };

    Texture2D();
    ~Texture2D() override;
    // An empty texture handed to the autorelease pool.
    static Texture2D* create();

    bool initWithImage(const Image* image);
    // `contentSize` in pixels (the part of the pixels that holds content).
    bool initWithData(const void* data, std::size_t size, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // A texture that wraps an existing GL name it does not own (render textures own theirs).
    bool initWithGLName(GLuint name, PixelFormat format, int pixelsWide, int pixelsHigh, bool ownsName);

    // the GL side

    // The GL name, uploading pending pixels first; 0 when nothing could be uploaded.
    GLuint getName();
    bool isUploaded() const { return name_ != 0; }
    // Forgets the GL name (the context was lost); keeps nothing to re-upload.
    void invalidateGLName() { name_ = 0; }

    // sampling

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return params_; }
    // Nearest-neighbour sampling, for pixel art and tile maps.
    void setAliasTexParameters();
    // Linear sampling.
    void setAntiAliasTexParameters();

    // sizes and format

    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSizeInPixels() const { return contentSizeInPixels_; }
    Size getContentSize() const;
    PixelFormat getPixelFormat() const { return format_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool premultiplied) { premultiplied_ = premultiplied; }
    bool hasAlpha() const { return format_ != PixelFormat::RGB888; }

private:
    bool upload();
    void applyParameters();

    GLuint name_ = 0;
    bool ownsName_ = true;
    std::vector<std::uint8_t> pending_;
    bool pendingUpload_ = false;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    Size contentSizeInPixels_;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool premultiplied_ = false;
    TexParams params_;
    bool paramsDirty_ = true;
};

}  // namespace engine
