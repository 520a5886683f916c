/*
 * Draws a progress bar with one nine-slice sprite held as a protected child. Changes of percent,
 * direction or cap insets end in updateBar(), which picks the part of the picture to show and then
 * sizes and places the sprite. The content size follows the picture while ignoreSize_ is set;
 * otherwise it is the size asked for, which is remembered in customSize_ either way.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/TextureLoading.h"

namespace engine::ui {

namespace {
// Drawn under the widget's children.
constexpr int kRendererZOrder = -1;
}  // namespace

LoadingBar::LoadingBar() {
    // A new bar takes the size of its picture until told otherwise.
    ignoreSize_ = true;
}

LoadingBar* LoadingBar::create() {
    auto* bar = new LoadingBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
    return create(textureName, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage) {
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(textureName, texType);
        bar->setPercent(percentage);
    }
    return bar;
}

void LoadingBar::initRenderer() {
    renderer_ = Scale9Sprite::create();
    renderer_->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(renderer_, kRendererZOrder);
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    // An empty name is ignored and leaves the current picture in place.
    if (!texture.empty()) {
        loadTexture(frameForTexture(texture, texType));
    }
}

// A null frame clears the picture: the texture size becomes zero, and updateBar() hides the
// renderer when there is no frame.
void LoadingBar::loadTexture(SpriteFrame* frame) {
    frame_ = frame;
    textureSize_ = frame ? frame->getRect().size : Size::ZERO;
    setContentSize(customSize_);
}

void LoadingBar::setPercent(float percent) {
    percent_ = std::clamp(percent, 0.f, 100.f);
    updateBar();
}

void LoadingBar::setDirection(Direction direction) {
    direction_ = direction;
    updateBar();
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (scale9Enabled_ == enabled)
        return;
    scale9Enabled_ = enabled;
    if (enabled) {
        // Nine-slice drawing needs a size of its own. If none was ever asked for, the current one
        // is taken over, so a bar following a 200 by 20 picture stays 200 by 20.
        if (customSize_ == Size::ZERO)
            customSize_ = getContentSize();
        ignoreSize_ = false;
    }
    setContentSize(customSize_);
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    updateBar();
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    setContentSize(customSize_);
}

void LoadingBar::setContentSize(const Size& size) {
    // The argument may be customSize_ itself, as in loadTexture(), so it is copied before the base
    // call, which could change that member.
    const Size asked = size;
    Widget::setContentSize(ignoreSize_ ? textureSize_ : size);
    customSize_ = asked;
}

void LoadingBar::adaptRenderers() {
    updateBar();
}

void LoadingBar::updateBar() {
    if (!renderer_)
        return;
    const float fraction = percent_ / 100.f;
    const Size size = getContentSize();
    // With no picture or nothing to show, the sprite is hidden instead of being given a zero
    // width.
    if (!frame_ || fraction <= 0.f) {
        renderer_->setVisible(false);
        return;
    }
    renderer_->setVisible(true);
    if (scale9Enabled_) {
        renderer_->setRenderingType(Scale9Sprite::RenderingType::SLICE);
        renderer_->setSpriteFrame(frame_.get(), capInsets_);
    } else {
        // The shown part of the picture, cut at the percent on the growing side.
        Rect cut = frame_->getRect();
        // A picture 200 wide at x = 40 and 25 percent shows 50. Growing from the left the cut
        // starts at 40, from the right at 40 + 150 = 190.
        const float shown = cut.size.width * fraction;
        if (direction_ == Direction::RIGHT) {
            cut.origin.x += cut.size.width - shown;
        }
        cut.size.width = shown;
        renderer_->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        if (Texture2D* texture = frame_->getTexture()) {
            renderer_->setSpriteFrame(
                SpriteFrame::createWithTexture(texture, cut, frame_->isRotated(), Vec2::ZERO, cut.size),
                Rect::ZERO);
        }
    }
    // Width and cut shrink by the same fraction, so a whole picture is not squeezed: in a bar 400
    // wide, 25 percent draws the 50 wide cut at 100, the same factor of 2 as when full.
    renderer_->setPreferredSize(Size(size.width * fraction, size.height));
    const bool fromLeft = direction_ == Direction::LEFT;
    // The anchor sits on the side the bar grows from, so that edge stays put as the width changes.
    renderer_->setAnchorPoint(Vec2(fromLeft ? 0.f : 1.f, 0.5f));
    renderer_->setPosition(Vec2(fromLeft ? 0.f : size.width, size.height / 2));
}

Widget* LoadingBar::createCloneInstance() {
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget* model) {
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (!bar)
        return;
    scale9Enabled_ = bar->scale9Enabled_;
    capInsets_ = bar->capInsets_;
    direction_ = bar->direction_;
    loadTexture(bar->frame_.get());
    // Comes last, as its updateBar() also applies the flags, insets and direction written directly
    // above.
    setPercent(bar->percent_);
}

}  // namespace engine::ui
