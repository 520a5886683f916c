/*
 * Keeps a texture's pixels on the CPU until a GL context can take them, then hands them over and
 * frees the copy. The init methods only record size, format and pixels, and upload at once if a
 * context is current; otherwise getName does it on first use. Sampling settings work the same way:
 * setters change params_ and raise paramsDirty_, and the next upload or getName sends them to GL.
 * GL calls that depend on a context are guarded by GLContext::isCurrent().
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/GLContext.h"

namespace engine {

namespace {
GLenum glFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
            return GL_RGBA;
        case PixelFormat::RGB888:
            return GL_RGB;
        case PixelFormat::A8:
            return GL_ALPHA;
    }
    return GL_RGBA;
}
}  // namespace

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    // A name wrapped with ownsName false belongs to someone else and must outlive this object
    // untouched.
    if (name_ != 0 && ownsName_ && GLContext::isCurrent()) {
        glDeleteTextures(1, &name_);
    }
}

Texture2D* Texture2D::create() {
    auto* texture = new Texture2D();
    texture->autorelease();
    return texture;
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getDataLen() == 0) {
        logError("Texture2D::initWithImage: no image data");
        return false;
    }
    const Size size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
    if (!initWithData(image->getData(), image->getDataLen(), image->getPixelFormat(), image->getWidth(),
                      image->getHeight(), size)) {
        return false;
    }
    // Must follow initWithData, which resets the flag to false.
    premultiplied_ = image->hasPremultipliedAlpha();
    return true;
}

bool Texture2D::initWithData(const void* data, std::size_t size, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& contentSize) {
    const std::size_t needed = static_cast<std::size_t>(pixelsWide) * pixelsHigh * bytesPerPixel(format);
    // A null data pointer is allowed and asks for storage without pixels, so the byte count is
    // checked only when there is data. Extra bytes are accepted and ignored. The check comes
    // before any change, so a refused call leaves the old texture as it was.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || (data && size < needed)) {
        logError("Texture2D::initWithData: %dx%d pixels do not match %zu bytes", pixelsWide, pixelsHigh, size);
        return false;
    }
    if (name_ != 0 && ownsName_ && GLContext::isCurrent()) {
        glDeleteTextures(1, &name_);
    }
    name_ = 0;
    ownsName_ = true;
    format_ = format;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    contentSizeInPixels_ = contentSize;
    premultiplied_ = false;
    if (data) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        pending_.assign(bytes, bytes + needed);
    } else {
        pending_.clear();
    }
    pendingUpload_ = true;
    paramsDirty_ = true;
    if (GLContext::isCurrent()) {
        upload();
    }
    return true;
}

bool Texture2D::initWithGLName(GLuint name, PixelFormat format, int pixelsWide, int pixelsHigh, bool ownsName) {
    if (name_ != 0 && ownsName_ && GLContext::isCurrent()) {
        glDeleteTextures(1, &name_);
    }
    name_ = name;
    ownsName_ = ownsName;
    format_ = format;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    contentSizeInPixels_ = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    pending_.clear();
    pendingUpload_ = false;
    // The wrapped texture has unknown sampling settings, so the next getName with a current
    // context applies params_ to it.
    paramsDirty_ = true;
    return true;
}

bool Texture2D::upload() {
    if (!GLContext::isCurrent()) {
        return false;
    }
    if (name_ == 0) {
        glGenTextures(1, &name_);
        ownsName_ = true;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    // Rows are packed without padding. A 3-pixel RGB888 row has 9 bytes, but GL's default
    // alignment of 4 would step 12 bytes per row, skewing the picture and reading past the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum f = glFormat(format_);
    // OpenGL ES 2.0 requires the internal format to equal the data format, hence f twice. A null
    // pointer allocates storage with undefined contents, to be drawn into or filled later.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f), pixelsWide_, pixelsHigh_, 0, f, GL_UNSIGNED_BYTE,
                 pending_.empty() ? nullptr : pending_.data());
    pending_.clear();
    pending_.shrink_to_fit();
    pendingUpload_ = false;
    applyParameters();
    return true;
}

// Binds to whichever texture unit is active and leaves the texture bound there. The minifying
// filter matters even for default settings: GL's own default expects mipmaps, and a texture
// without them would not sample properly.
void Texture2D::applyParameters() {
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params_.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params_.wrapT));
    paramsDirty_ = false;
}

// May upload or rebind as a side effect, so fetch the name before setting up bindings that must
// stay. An upload already applies the parameters, which is why the second case is an else.
GLuint Texture2D::getName() {
    if (pendingUpload_) {
        upload();
    } else if (paramsDirty_ && name_ != 0 && GLContext::isCurrent()) {
        applyParameters();
    }
    return name_;
}

void Texture2D::setTexParameters(const TexParams& params) {
    params_ = params;
    paramsDirty_ = true;
}

void Texture2D::setAliasTexParameters() {
    params_.minFilter = GL_NEAREST;
    params_.magFilter = GL_NEAREST;
    paramsDirty_ = true;
}

void Texture2D::setAntiAliasTexParameters() {
    params_.minFilter = GL_LINEAR;
    params_.magFilter = GL_LINEAR;
    paramsDirty_ = true;
}

Size Texture2D::getContentSize() const {
    // A 200 x 100 pixel content size at a scale factor of 2 gives 100 x 50 points. The factor is
    // read on each call, so a later change shows at once.
    return contentSizeInPixels_ / Director::getInstance()->getContentScaleFactor();
}

}  // namespace engine
