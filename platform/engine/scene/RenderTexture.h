// An offscreen target: nodes visited between begin and end draw into its texture once the
// renderer renders. A sprite of the texture (flipped, as frame buffers run bottom-up) draws
// the content, centred on the render texture's position, when the render texture is visited
// (its own children are not drawn). Needs a current GL context.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    // Depth-stencil formats: 0 (none), GL_DEPTH_COMPONENT16, or 0x88F0 (24-bit depth with an
    // 8-bit stencil).
    static constexpr GLuint kDepth24Stencil8 = 0x88F0;

    // Size in points; none with an error line when the frame buffer cannot be made.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 GLuint depthStencilFormat = 0);
    bool initWithWidthAndHeight(int width, int height, PixelFormat format, GLuint depthStencilFormat);
    ~RenderTexture() override;

    // drawing into the texture (on the director's renderer)

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    void end();
    // Clears the texture to the colour (queued like a begin and end).
    void clear(float r, float g, float b, float a);
    // Draws with the director's projection (the whole design space fits the texture) instead
    // of one point per point.
    void setKeepMatrix(bool keep) { keepMatrix_ = keep; }
    bool isKeepMatrix() const { return keepMatrix_; }

    // results

    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const { return texture_.get(); }
    // The texture's pixels as a new image (the caller owns the reference): rows top to
    // bottom when `flipImage`, as the frame buffer holds them otherwise. Draws what is queued
    // first only if the caller rendered; none without a GL context.
    Image* newImage(bool flipImage = true);
    // Writes the content as a PNG file (full path).
    bool saveToFile(const std::string& fullPath);

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    RenderTexture() = default;

private:
    void beginWithClearFlags(GLbitfield flags, float r, float g, float b, float a, float depth, int stencil);
    void onBegin();

    GLuint framebuffer_ = 0;
    GLuint depthStencil_ = 0;
    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    bool keepMatrix_ = false;
    bool begun_ = false;

    GLbitfield clearFlags_ = 0;
    float clearColor_[4] = {0.f, 0.f, 0.f, 0.f};
    float clearDepth_ = 1.f;
    int clearStencil_ = 0;

    GroupCommand group_;
    CustomCommand beginCommand_;
    CustomCommand endCommand_;
};

}  // namespace engine
