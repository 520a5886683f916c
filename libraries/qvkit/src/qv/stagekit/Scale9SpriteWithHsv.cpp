#include "qv/stagekit/Scale9SpriteWithHsv.h"

#include <new>

#include "engine/render/GLContext.h"
#include "engine/render/GLProgramState.h"
#include "qv/stagekit/QVShaderUtils.h"

namespace qv {

namespace {
// Finishes a creator: the sprite initialised by `init` gets its state and goes to the pool.
template <typename Init>
Scale9SpriteWithHsv* finish(Scale9SpriteWithHsv* sprite, Init init) {
    if (!sprite) {
        return nullptr;
    }
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

// The initialisers below run through the base's virtual init(), which is this class's and
// already installs the state; the creators only need to check the result.
Scale9SpriteWithHsv* Scale9SpriteWithHsv::create() {
    return finish(new (std::nothrow) Scale9SpriteWithHsv(), [](Scale9SpriteWithHsv* s) { return s->init(); });
}

Scale9SpriteWithHsv* Scale9SpriteWithHsv::create(const std::string& file) {
    return finish(new (std::nothrow) Scale9SpriteWithHsv(),
                  [&](Scale9SpriteWithHsv* s) { return s->initWithFile(file); });
}

Scale9SpriteWithHsv* Scale9SpriteWithHsv::create(const std::string& file, const engine::Rect& rectangle) {
    return finish(new (std::nothrow) Scale9SpriteWithHsv(),
                  [&](Scale9SpriteWithHsv* s) { return s->initWithFile(file, rectangle); });
}

Scale9SpriteWithHsv* Scale9SpriteWithHsv::createWithSpriteFrame(engine::SpriteFrame* frame) {
    return finish(new (std::nothrow) Scale9SpriteWithHsv(),
                  [&](Scale9SpriteWithHsv* s) { return s->initWithSpriteFrame(frame); });
}

Scale9SpriteWithHsv* Scale9SpriteWithHsv::createWithSpriteFrameName(const std::string& name) {
    return finish(new (std::nothrow) Scale9SpriteWithHsv(),
                  [&](Scale9SpriteWithHsv* s) { return s->initWithSpriteFrameName(name); });
}

Scale9SpriteWithHsv::~Scale9SpriteWithHsv() {
    // Whoever else still holds the state must not reach back into a destroyed sprite.
    if (hsvState_) {
        hsvState_->removeUniform(kHsvMatrixUniform);
    }
}

bool Scale9SpriteWithHsv::init() {
    if (!Scale9Sprite::init()) {
        return false;
    }
    // Made before any GL context (a scene set up before its first frame): the program cannot
    // be built yet, which is no fault, so the first draw installs the state instead.
    if (engine::GLContext::isCurrent()) {
        installState();
    }
    return true;
}

void Scale9SpriteWithHsv::installState() {
    if (hsvState_) {
        return;
    }
    hsvState_ = createState();
    setGLProgramState(hsvState_);
}

engine::GLProgramState* Scale9SpriteWithHsv::createState() {
    engine::GLProgramState* state = createHsvProgramState();
    if (state) {
        state->setUniformCallback(kHsvMatrixUniform, [this](engine::GLProgram* program, GLint location) {
            program->setUniformLocationWithMatrix4fv(location, getHsvMatrix().m, 1);
        });
    }
    return state;
}

void Scale9SpriteWithHsv::setGLProgramState(engine::GLProgramState* state) {
    if (state != nullptr && state == hsvState_) {
        Scale9Sprite::setGLProgramState(state);
    }
}

void Scale9SpriteWithHsv::draw(engine::Renderer* renderer, const engine::Mat4& transform,
                               std::uint32_t flags) {
    // A sprite made before any GL context existed gets its program once one does.
    installState();
    updateMatrix();
    Scale9Sprite::draw(renderer, transform, flags);
}

bool Scale9SpriteWithHsv::updateWithSprite(engine::Sprite* sprite, const engine::Rect& textureRect,
                                           bool rotated, const engine::Vec2& offset,
                                           const engine::Size& originalSize, const engine::Rect& capInsets) {
    return Scale9Sprite::updateWithSprite(sprite, textureRect, rotated, offset, originalSize, capInsets);
}

}  // namespace qv
