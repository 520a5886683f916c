/*
 * Shows one sprite frame through a Scale9Sprite child, drawn either simply or as nine slices. Both
 * loadTexture forms end in storing the frame and its original size, then calling setContentSize,
 * which chooses between the texture's size and the size last asked for. The asked size is kept in
 * customSize_ even while it is ignored, so switching modes can apply it again.
 */
#include "engine/ui/ImageView.h"

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/TextureLoading.h"

namespace engine::ui {

namespace {
// Drawn under the widget's children.
constexpr int kRendererZOrder = -1;
}  // namespace

ImageView::ImageView() {
    // A new view takes the texture's size until told otherwise.
    ignoreSize_ = true;
}

ImageView* ImageView::create() {
    auto* view = new ImageView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* view = new ImageView();
    if (!view->init(imageFileName, texType)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!Widget::init()) {
        return false;
    }
    // The renderer must exist by now, as loading a frame uses it without a null check.
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::initRenderer() {
    renderer_ = Scale9Sprite::create();
    renderer_->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(renderer_, kRendererZOrder);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    // An empty name keeps the current picture; a null frame, by contrast, hides it.
    if (!fileName.empty()) {
        loadTexture(frameForTexture(fileName, texType));
    }
}

void ImageView::loadTexture(SpriteFrame* frame) {
    frame_ = frame;
    textureSize_ = frame ? frame->getOriginalSize() : Size::ZERO;
    if (frame) {
        renderer_->setSpriteFrame(frame, capInsets_);
    }
    // With no frame the renderer keeps whatever it had before, so it is hidden rather than
    // cleared.
    renderer_->setVisible(frame != nullptr);
    setContentSize(customSize_);
}

void ImageView::setScale9Enabled(bool enabled) {
    if (scale9Enabled_ == enabled)
        return;
    scale9Enabled_ = enabled;
    renderer_->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                        : Scale9Sprite::RenderingType::SIMPLE);
    if (enabled) {
        // Freezes the size shown now if none was asked for; otherwise leaving the ignore mode
        // would shrink the view to zero. Turning nine-slice off again does not restore the ignore
        // mode.
        if (customSize_ == Size::ZERO)
            customSize_ = getContentSize();
        ignoreSize_ = false;
    }
    setContentSize(customSize_);
}

void ImageView::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    // Insets set before a frame is there are just stored; loadTexture passes them on with the
    // frame.
    if (frame_)
        renderer_->setCapInsets(capInsets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    setContentSize(customSize_);
}

void ImageView::setContentSize(const Size& size) {
    // Callers here pass customSize_ itself, so the reference would follow a change to that field
    // during the base call. The copy keeps the asked value. For a 64 by 64 texture and an asked
    // 100 by 40, the view is 64 by 64 while ignoring and 100 by 40 after.
    const Size asked = size;
    Widget::setContentSize(ignoreSize_ ? textureSize_ : size);
    customSize_ = asked;
}

void ImageView::adaptRenderers() {
    if (!renderer_)
        return;
    renderer_->setPreferredSize(getContentSize());
    renderer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    renderer_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
}

Widget* ImageView::createCloneInstance() {
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* model) {
    auto* view = dynamic_cast<ImageView*>(model);
    if (!view)
        return;
    setScale9Enabled(view->scale9Enabled_);
    // Set ahead of loadTexture, which hands the insets to the renderer. The clone uses the model's
    // frame object and does not look it up by name.
    capInsets_ = view->capInsets_;
    loadTexture(view->frame_.get());
}

}  // namespace engine::ui
