// A nine-slice sprite drawn through a colour matrix (hue, saturation, brightness, contrast),
// on the shared colour-matrix program with a program state of its own. Other program states
// handed to it (the grey state of the base included) are ignored, so the matrix stays in
// charge of its colours. The extended button's images are these.
#pragma once

#include <string>

#include "engine/scene/Scale9Sprite.h"
#include "qv/stagekit/HsvProtocol.h"

namespace engine {
class SpriteFrame;
}

namespace qv {

class Scale9SpriteWithHsv : public engine::Scale9Sprite, public HsvProtocol {
public:
    // Each hands the sprite to the autorelease pool; none when initialisation fails.
    static Scale9SpriteWithHsv* create();
    static Scale9SpriteWithHsv* create(const std::string& file);
    // `rectangle` in points of the file's texture.
    static Scale9SpriteWithHsv* create(const std::string& file, const engine::Rect& rectangle);
    static Scale9SpriteWithHsv* createWithSpriteFrame(engine::SpriteFrame* frame);
    static Scale9SpriteWithHsv* createWithSpriteFrameName(const std::string& name);

    ~Scale9SpriteWithHsv() override;

    // Only the sprite's own colour-matrix state gets through.
    void setGLProgramState(engine::GLProgramState* state) override;
    // Rebuilds the matrix when a setting changed, then draws as the nine-slice sprite does.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, std::uint32_t flags) override;
    bool init() override;
    bool updateWithSprite(engine::Sprite* sprite, const engine::Rect& textureRect, bool rotated,
                          const engine::Vec2& offset, const engine::Size& originalSize,
                          const engine::Rect& capInsets) override;

    // The sprite's own colour-matrix state (none until initialised; made before a GL context
    // existed, none until its first draw).
    engine::GLProgramState* getHsvProgramState() const { return hsvState_; }

protected:
    Scale9SpriteWithHsv() = default;

private:
    // Makes, keeps and installs the colour-matrix state.
    void installState();
    engine::GLProgramState* createState();

    // Non-owning: the node's program-state slot holds the reference.
    engine::GLProgramState* hsvState_ = nullptr;
};

}  // namespace qv
