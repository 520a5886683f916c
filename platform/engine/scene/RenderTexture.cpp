/*
 * Makes a GL texture that nodes can be drawn into and shows the result through a sprite. Drawing
 * is recorded, not done at once: begin opens a command group on the director's renderer, commands
 * added until end collect in it, and the group's own begin and end commands switch the render
 * target when the renderer runs. The clear settings wait in members until then, so the object has
 * to outlive the rendering of what it queued. Init and newImage instead call GL directly and put
 * the earlier frame buffer binding back.
 */
#include "engine/scene/RenderTexture.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
// The depth range of the default projection.
constexpr float kDepth = 1024.f;
}  // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, GLuint depthStencilFormat) {
    auto* texture = new RenderTexture();
    // After a failed init the destructor frees the frame buffer and depth buffer if they had been
    // made.
    if (!texture->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat format, GLuint depthStencilFormat) {
    if (!GLContext::isCurrent()) {
        logError("RenderTexture: no GL context is current");
        return false;
    }
    if (width <= 0 || height <= 0 || format == PixelFormat::A8) {
        logError("RenderTexture: %dx%d of this format cannot be drawn into", width, height);
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Points become whole pixels, halves rounding up: 33 points at a scale of 1.5 are 49.5, so 50
    // pixels.
    pixelsWide_ = static_cast<int>(std::lround(width * scale));
    pixelsHigh_ = static_cast<int>(std::lround(height * scale));

    // The caller may be drawing into another frame buffer, and the default one is not number 0 on
    // every platform, so the binding is read here and restored below.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLenum glFormat = format == PixelFormat::RGB888 ? GL_RGB : GL_RGBA;
    // The null data pointer reserves storage without uploading pixels, so the contents are
    // undefined until the clear below.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), pixelsWide_, pixelsHigh_, 0, glFormat,
                 GL_UNSIGNED_BYTE, nullptr);
    texture_ = Texture2D::create();
    texture_->initWithGLName(name, format, pixelsWide_, pixelsHigh_, true);
    // What is drawn into it is premultiplied like every other colour the engine draws.
    texture_->setPremultipliedAlpha(true);
    texture_->getName();

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, pixelsWide_, pixelsHigh_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        // The packed format holds depth and stencil in one buffer, so the same buffer is attached
        // at both points. With other formats the target has no stencil.
        if (depthStencilFormat == kDepth24Stencil8) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        }
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // Start transparent rather than with whatever the driver left there.
        glViewport(0, 0, pixelsWide_, pixelsHigh_);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Restored before the status is acted on, so the failing path leaves the caller's binding
    // intact too.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logError("RenderTexture: frame buffer incomplete (0x%x)", status);
        return false;
    }
    // The clear above changed the GL viewport, so the renderer's own is set again. A zero width
    // means there is none to restore.
    const Rect& viewport = Director::getInstance()->getRenderer()->getViewport();
    if (viewport.size.width > 0.f) {
        glViewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
                   static_cast<GLsizei>(viewport.size.width), static_cast<GLsizei>(viewport.size.height));
    }

    Sprite* sprite = Sprite::createWithTexture(texture_.get());
    sprite->setFlippedY(true);
    setSprite(sprite);
    // The node is measured in points, as its caller gave them, while the texture behind it is
    // measured in pixels.
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    // GL calls need a current context, so without one the names are left alone. The colour texture
    // is not deleted here, as texture_ holds a counted reference to it.
    if (GLContext::isCurrent()) {
        if (framebuffer_) {
            glDeleteFramebuffers(1, &framebuffer_);
        }
        if (depthStencil_) {
            glDeleteRenderbuffers(1, &depthStencil_);
        }
    }
}

void RenderTexture::setSprite(Sprite* sprite) { sprite_ = sprite; }

// No clear flags: new drawing goes on top of what the texture already holds.
void RenderTexture::begin() { beginWithClearFlags(0, 0.f, 0.f, 0.f, 0.f, 1.f, 0); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClearFlags(GL_COLOR_BUFFER_BIT, r, g, b, a, 1.f, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    beginWithClearFlags(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, r, g, b, a, depth, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginWithClearFlags(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, r, g, b, a, depth,
                        stencil);
}

void RenderTexture::beginWithClearFlags(GLbitfield flags, float r, float g, float b, float a, float depth,
                                        int stencil) {
    // Checked before any member changes, so a refused begin leaves the clear settings of the open
    // one as they were.
    if (begun_) {
        logError("RenderTexture::begin: already begun");
        return;
    }
    begun_ = true;
    clearFlags_ = flags;
    clearColor_[0] = r;
    clearColor_[1] = g;
    clearColor_[2] = b;
    clearColor_[3] = a;
    clearDepth_ = depth;
    clearStencil_ = stencil;
    Renderer* renderer = Director::getInstance()->getRenderer();
    group_.init(getGlobalZOrder(), renderer);
    // The group joins the current queue first and only then becomes the queue that commands go to.
    // The other way round it would be added to itself.
    renderer->addCommand(&group_);
    renderer->pushGroup(group_.getRenderQueueID());
    // The lowest order puts the target switch ahead of what is drawn between begin and end, even
    // nodes with a negative global order. The float minimum would not do, being a small positive
    // number.
    beginCommand_.init(std::numeric_limits<float>::lowest());
    beginCommand_.func = [this] { onBegin(); };
    renderer->addCommand(&beginCommand_);
}

// Runs when the renderer reaches the begin command, not when begin is called, so keepMatrix_
// counts as it stands at that moment.
void RenderTexture::onBegin() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Dividing by the scale turns pixels back into points: 150 pixels at 1.5 span 100 units, with
    // the origin at the bottom left.
    const Mat4 projection = keepMatrix_ ? Director::getInstance()->getProjection()
                                        : Mat4::orthographic(0.f, pixelsWide_ / scale, 0.f, pixelsHigh_ / scale,
                                                             -kDepth, kDepth);
    renderer->pushRenderTarget(framebuffer_, Rect(0.f, 0.f, static_cast<float>(pixelsWide_),
                                                  static_cast<float>(pixelsHigh_)),
                               projection);
    // Clearing has to follow the push, or it would wipe the target that was bound before. Only the
    // buffers named in the flags are touched.
    if (clearFlags_) {
        glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
        glClearDepthf(clearDepth_);
        glClearStencil(clearStencil_);
        glClear(clearFlags_);
    }
}

void RenderTexture::end() {
    if (!begun_) {
        logError("RenderTexture::end: not begun");
        return;
    }
    begun_ = false;
    Renderer* renderer = Director::getInstance()->getRenderer();
    endCommand_.init(std::numeric_limits<float>::max());
    endCommand_.func = [renderer] { renderer->popRenderTarget(); };
    // Added while the group is still the current queue, so the target is popped inside the group.
    // After popGroup it would land in the outer queue.
    renderer->addCommand(&endCommand_);
    renderer->popGroup();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

Image* RenderTexture::newImage(bool flipImage) {
    if (!GLContext::isCurrent() || !framebuffer_) {
        return nullptr;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Four bytes a pixel whatever the texture's format, so 150 by 90 pixels take 54000 bytes.
    // Widening first keeps the product out of int range limits.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pixelsWide_) * pixelsHigh_ * 4);
    // Rows are packed without padding, which the buffer has no room for: at an alignment of 8, a
    // row of 3 pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixelsWide_, pixelsHigh_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    auto* image = new Image();
    image->initWithPixels(std::move(pixels), pixelsWide_, pixelsHigh_, PixelFormat::RGBA8888, true);
    if (flipImage) {
        image->flipVertically();
    }
    return image;
}

bool RenderTexture::saveToFile(const std::string& fullPath) {
    // Flipped because image files start with the top row. The reference belongs to this method and
    // is released once the file is written.
    Image* image = newImage(true);
    if (!image) {
        return false;
    }
    const bool ok = image->saveToFile(fullPath, false);
    image->release();
    return ok;
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible()) {
        return;
    }
    if (sprite_) {
        // The sprite is visited directly and not as a child, so this node's own transform has to
        // be multiplied in here.
        const Mat4 transform = parentTransform * Mat4::fromAffine(getNodeToParentTransform());
        sprite_->visit(renderer, transform, parentFlags);
    }
}

}  // namespace engine
