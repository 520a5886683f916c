/*
 * Draws one picture as up to nine textured quads so that it can be resized without distorting its
 * corners. The file, frame and frame name paths all end in updateWithTexture, which stores the
 * texture, its rectangle and the cap insets. That and later changes of size, colour, insets or
 * rendering type only mark the quads stale through rebuild. Drawing asks getSliceQuads for them,
 * which has buildSlices make them again if they are stale, and hands them to the renderer in a
 * single command.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
// Takes over a newly made sprite: a failed one is deleted, a good one is autoreleased, so callers
// that want to keep it must retain it.
Scale9Sprite* finish(Scale9Sprite* sprite, bool ok) {
    if (!ok) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

Scale9Sprite::Scale9Sprite() = default;
Scale9Sprite::~Scale9Sprite() = default;

// Has no picture yet; one can be given later through setSpriteFrame.
Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    return finish(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    auto* s = new Scale9Sprite();
    return finish(s, s->initWithFile(file));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new Scale9Sprite();
    return finish(s, s->initWithFile(file, rect));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return finish(s, s->initWithFile(file, rect, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return finish(s, s->initWithSpriteFrame(frame, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return finish(s, s->initWithSpriteFrameName(name, capInsets));
}

bool Scale9Sprite::init() {
    // While this is false buildSlices makes no quads, so size or colour changes during the base
    // init do no slicing work.
    ready_ = false;
    if (!Sprite::init()) {
        return false;
    }
    ready_ = true;
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) {
        return false;
    }
    // The texture is fetched here just to learn its size. The empty insets stand for the middle
    // third each way.
    return initWithFile(file, Rect(Vec2::ZERO, texture->getContentSize()), Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
    // The texture is tested first, so a file that cannot be loaded leaves the sprite as it was.
    if (!texture || !init()) {
        return false;
    }
    Sprite* picture = Sprite::createWithTexture(texture, rect);
    // The temporary sprite only carries the texture into the virtual updateWithSprite. A plain
    // file is untrimmed, hence the zero offset and an original size equal to the rectangle's.
    return picture && updateWithSprite(picture, rect, false, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame) { return initWithSpriteFrame(frame, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !frame->getTexture() || !init()) {
        logError("Scale9Sprite::initWithSpriteFrame: no frame or no texture");
        return false;
    }
    Sprite* picture = Sprite::createWithSpriteFrame(frame);
    return picture && updateWithSprite(picture, frame->getRect(), frame->isRotated(), frame->getOffset(),
                                       frame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) { return initWithSpriteFrameName(name, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // An unknown name gives a null frame and a false result before anything is changed.
    return frame && initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    // On failure the current picture stays in place.
    if (!sprite || !sprite->getTexture()) {
        return false;
    }
    updateWithTexture(sprite->getTexture(), textureRect, rotated, offset, originalSize, capInsets);
    return true;
}

void Scale9Sprite::updateWithTexture(Texture2D* texture, const Rect& textureRect, bool rotated, const Vec2& offset,
                                     const Size& originalSize, const Rect& capInsets) {
    // Worked out before the new rectangle is applied. A sprite 200 by 80 given a 60 by 60 frame
    // stays 200 by 80, while one whose width is still zero takes 60 by 60.
    const Size keep = ready_ && getContentSize().width > 0.f ? getContentSize() : textureRect.size;
    texture_ = texture;
    updateBlendFunc();
    rect_ = textureRect;
    rectRotated_ = rotated;
    unflippedOffsetFromCenter_ = offset;
    originalSize_ = originalSize;
    capInsets_ = capInsets;
    ready_ = true;
    Sprite::setTextureRect(textureRect, rotated, keep);
    // Needed even when the size stays the same, as a new texture or rectangle changes the texture
    // coordinates.
    rebuild();
}

// Keeps the insets already set, so frames that are swapped this way should share the same cap
// layout.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) { setSpriteFrame(frame, capInsets_); }

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // A missing frame is ignored and the old picture goes on being drawn.
    if (!frame || !frame->getTexture()) {
        return;
    }
    // Straight from the frame: tanks change their frame every step.
    updateWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
                      frame->getOriginalSize(), capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    // Stored as given; buildSlices fits them to the picture, so they may be set before the picture
    // is.
    capInsets_ = insets;
    rebuild();
}

void Scale9Sprite::setRenderingType(RenderingType type) {
    renderingType_ = type;
    rebuild();
}

void Scale9Sprite::setState(State state) {
    // The names made once: tanks set their state every step, and each name is longer than a
    // short string holds.
    static const std::string* gray = new std::string(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    static const std::string* normal = new std::string(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    state_ = state;
    // Only the shader differs between the states, so the quads stay valid and no rebuild is
    // needed.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(state == State::GRAY ? *gray : *normal));
}

void Scale9Sprite::setContentSize(const Size& size) {
    Sprite::setContentSize(size);
    // The outer edges and the stretched middle follow the content size.
    rebuild();
}

void Scale9Sprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Sprite::updateDisplayedOpacity(parentOpacity);
    // Every vertex carries the displayed colour, so a change of opacity makes the quads stale.
    rebuild();
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Sprite::updateDisplayedColor(parentColor);
    rebuild();
}

// Turns a point of the picture, in points from its top left, into texture coordinates. The scale
// converts points to texture pixels before dividing by the texture size. The caller must have
// checked that there is a texture.
void Scale9Sprite::texCoord(float px, float py, float& u, float& v) const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float w = static_cast<float>(texture_->getPixelsWide());
    const float h = static_cast<float>(texture_->getPixelsHigh());
    float ax = 0.f;
    float ay = 0.f;
    if (rectRotated_) {
        // Stored turned a quarter clockwise: the picture's left edge runs along the atlas top.
        ax = rect_.origin.x + (rect_.size.height - py);
        ay = rect_.origin.y + px;
    } else {
        ax = rect_.origin.x + px;
        ay = rect_.origin.y + py;
    }
    u = ax * scale / w;
    v = ay * scale / h;
}

// The returned reference is to the member list, whose contents change when stale quads are made
// again.
const std::vector<V3F_C4B_T2F_Quad>& Scale9Sprite::getSliceQuads() const {
    if (slicesDirty_) {
        buildSlices();
    }
    return slices_;
}

void Scale9Sprite::buildSlices() const {
    // Cleared before the early return as well: a sprite with nothing to slice gets an empty list
    // and is not tried again until the next rebuild.
    slicesDirty_ = false;
    slices_.clear();
    if (!ready_ || !texture_ || texture_->getPixelsWide() <= 0 || rect_.size.width <= 0.f ||
        rect_.size.height <= 0.f) {
        return;
    }
    const Size& size = getContentSize();
    const float pw = rect_.size.width;
    const float ph = rect_.size.height;
    // Picture-space cuts (x from left, y from top) and node-space edges (x right, y up).
    std::vector<float> srcX{0.f, pw};
    std::vector<float> srcY{0.f, ph};
    std::vector<float> dstX{0.f, size.width};
    std::vector<float> dstY{size.height, 0.f};
    // SIMPLE keeps the two-entry lists, which enclose one cell. SLICE puts four entries in each,
    // giving three rows of three.
    if (renderingType_ == RenderingType::SLICE) {
        Rect c = capInsets_;
        // If either side is empty the whole rectangle is replaced, its origin too: a 60 by 60
        // picture gets (20, 20, 20, 20).
        if (c.size.width <= 0.f || c.size.height <= 0.f) {
            c = Rect(pw / 3.f, ph / 3.f, pw / 3.f, ph / 3.f);
        }
        const float left = std::clamp(c.origin.x, 0.f, pw);
        // Limited to what the left cap leaves over, so the two cuts cannot cross. Insets from 50
        // to 80 on a picture 60 wide give a left cap of 50 and a right cap of 0.
        const float right = std::clamp(pw - c.getMaxX(), 0.f, pw - left);
        const float top = std::clamp(c.origin.y, 0.f, ph);
        const float bottom = std::clamp(ph - c.getMaxY(), 0.f, ph - top);
        // Edges shrink together when the size is smaller than the two caps.
        const float sx = left + right > size.width && left + right > 0.f ? size.width / (left + right) : 1.f;
        const float sy = top + bottom > size.height && top + bottom > 0.f ? size.height / (top + bottom) : 1.f;
        srcX = {0.f, left, pw - right, pw};
        srcY = {0.f, top, ph - bottom, ph};
        // With caps of 20 and a width of 200 the edges are 0, 20, 180 and 200, so the middle takes
        // up the stretch. At a width of 30, sx is 30 / 40 = 0.75 and they are 0, 15, 15 and 30,
        // leaving no middle.
        dstX = {0.f, left * sx, size.width - right * sx, size.width};
        dstY = {size.height, size.height - top * sy, bottom * sy, 0.f};
    }
    // One corner of the base sprite's quad supplies the colour for all the slices.
    const Color4B color = quad_.bl.color;
    for (std::size_t row = 0; row + 1 < srcY.size(); ++row) {
        for (std::size_t col = 0; col + 1 < srcX.size(); ++col) {
            // Cells without area are left out, such as a cap of zero width or a middle squeezed
            // away. The vertical test is reversed because dstY falls from the top row to the
            // bottom one.
            if (srcX[col + 1] <= srcX[col] || srcY[row + 1] <= srcY[row] || dstX[col + 1] <= dstX[col] ||
                dstY[row] <= dstY[row + 1]) {
                continue;
            }
            V3F_C4B_T2F_Quad q;
            q.tl.x = q.bl.x = dstX[col];
            q.tr.x = q.br.x = dstX[col + 1];
            q.tl.y = q.tr.y = dstY[row];
            q.bl.y = q.br.y = dstY[row + 1];
            // Each corner is looked up separately because in a rotated picture u depends on y and
            // v on x.
            texCoord(srcX[col], srcY[row], q.tl.u, q.tl.v);
            texCoord(srcX[col + 1], srcY[row], q.tr.u, q.tr.v);
            texCoord(srcX[col], srcY[row + 1], q.bl.u, q.bl.v);
            texCoord(srcX[col + 1], srcY[row + 1], q.br.u, q.br.v);
            q.tl.color = q.tr.color = q.bl.color = q.br.color = color;
            slices_.push_back(q);
        }
    }
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    // This call also refreshes slices_, which is read directly further down, so it has to come
    // first.
    if (!texture_ || getSliceQuads().empty()) {
        return;
    }
    ensureProgramState();
    if (!getGLProgramState()) {
        return;
    }
    command_.init(getGlobalZOrder(), texture_.get(), getGLProgramState(), blend_, slices_.data(), slices_.size(),
                  transform);
    // The renderer is given the address of a member, so the command is still there after this call
    // returns.
    renderer->addCommand(&command_);
}

}  // namespace engine
