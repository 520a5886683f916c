/*
 * Drives a button from three picture sprites and a title label. Loading a picture records its
 * frame, loaded flag and size, then reapplies the current press state and the content size. The
 * press-state hooks use the loaded flags to choose the visible sprite, and scale it together with
 * the title. A size change only raises adapt-dirty flags; visit later runs adaptRenderers, which
 * fits the sprites before drawing. customSize_ keeps the requested size even while ignoreSize_
 * makes the content follow the normal picture or the title.
 */
#include "engine/ui/Button.h"

#include "engine/actions/IntervalActions.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/TextureLoading.h"

namespace engine::ui {

namespace {
// Pictures under the title, the title under the button's children.
constexpr int kPictureZOrder = -2;
constexpr int kTitleZOrder = -1;
// Marks the zoom so that a new press state stops only it.
constexpr int kZoomActionTag = 0x5a4f;
// Seconds the animated press zoom takes.
constexpr float kZoomDuration = 0.05f;

// The length test keeps size() - 4 from wrapping on short names and also refuses a bare ".ttf".
// Case matters: "a.ttf" is compared from index 1 and passes, while "a.TTF" counts as a system
// font.
bool isFontFile(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}
}  // namespace

Button::Button() {
    // Until this is cleared, setContentSize remembers the requested size but applies the picture's
    // or title's own.
    ignoreSize_ = true;
}

Button::~Button() = default;

Button* Button::create() {
    auto* button = new Button();
    // A button whose init failed is deleted directly, as it has not yet been given to the
    // autorelease pool.
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* button = new Button();
    if (!button->init(normalImage, selectedImage, disableImage, texType)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool Button::init() {
    return Widget::init();
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

// renderers

void Button::initRenderer() {
    // The loop walks the addresses of the member pointers, so each new sprite lands in its own
    // field. All three start hidden until a press-state hook shows one.
    for (Scale9Sprite** slot : {&buttonNormalRenderer_, &buttonClickedRenderer_, &buttonDisabledRenderer_}) {
        *slot = Scale9Sprite::create();
        (*slot)->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        (*slot)->setVisible(false);
        addProtectedChild(*slot, kPictureZOrder);
    }
    createTitleRenderer();
}

void Button::createTitleRenderer() {
    titleRenderer_ = Label::create();
    titleRenderer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    titleRenderer_->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    addProtectedChild(titleRenderer_, kTitleZOrder);
}

Scale9Sprite*& Button::rendererFor(Picture picture) {
    switch (picture) {
        case Picture::PRESSED:
            return buttonClickedRenderer_;
        case Picture::DISABLED:
            return buttonDisabledRenderer_;
        case Picture::NORMAL:
            break;
    }
    return buttonNormalRenderer_;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    if (!normal.empty()) {
        loadTexture(Picture::NORMAL, frameForTexture(normal, texType));
    }
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    if (!selected.empty()) {
        loadTexture(Picture::PRESSED, frameForTexture(selected, texType));
    }
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (!disabled.empty()) {
        loadTexture(Picture::DISABLED, frameForTexture(disabled, texType));
    }
}

void Button::loadTextureNormal(SpriteFrame* frame) {
    loadTexture(Picture::NORMAL, frame);
}
void Button::loadTexturePressed(SpriteFrame* frame) {
    loadTexture(Picture::PRESSED, frame);
}
void Button::loadTextureDisabled(SpriteFrame* frame) {
    loadTexture(Picture::DISABLED, frame);
}

// Frame, flag and size are stored even when there is no renderer. A null frame clears the flag and
// zeroes the size but leaves the sprite's old frame in place; the hooks then pass over an unloaded
// pressed or disabled sprite, and fitRenderer gives it zero size. The stored cap insets go in with
// the frame, so insets set before loading still take effect.
void Button::loadTexture(Picture picture, SpriteFrame* frame) {
    Scale9Sprite* renderer = rendererFor(picture);
    const Size size = frame ? frame->getOriginalSize() : Size::ZERO;
    switch (picture) {
        case Picture::NORMAL:
            normalFrame_ = frame;
            normalTextureLoaded_ = frame != nullptr;
            normalTextureSize_ = size;
            normalTextureAdaptDirty_ = true;
            if (frame && renderer)
                renderer->setSpriteFrame(frame, capInsetsNormal_);
            break;
        case Picture::PRESSED:
            pressedFrame_ = frame;
            pressedTextureLoaded_ = frame != nullptr;
            pressedTextureSize_ = size;
            pressedTextureAdaptDirty_ = true;
            if (frame && renderer)
                renderer->setSpriteFrame(frame, capInsetsPressed_);
            break;
        case Picture::DISABLED:
            disabledFrame_ = frame;
            disabledTextureLoaded_ = frame != nullptr;
            disabledTextureSize_ = size;
            disabledTextureAdaptDirty_ = true;
            if (frame && renderer)
                renderer->setSpriteFrame(frame, capInsetsDisabled_);
            break;
    }
    // Show the right picture for the current state with the new one in place.
    if (!bright_) {
        onPressStateChangedToDisabled();
    } else if (brightStyle_ == BrightStyle::HIGHLIGHT) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
    // Must follow the stored flag and size, because with ignoreSize_ set the content size is
    // worked out from them.
    updateContentSize();
}

void Button::setScale9Enabled(bool enabled) {
    if (scale9Enabled_ == enabled) {
        return;
    }
    scale9Enabled_ = enabled;
    const auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    for (Scale9Sprite* renderer : {buttonNormalRenderer_, buttonClickedRenderer_, buttonDisabledRenderer_}) {
        if (renderer)
            renderer->setRenderingType(type);
    }
    // A nine-slice button keeps the size it is given (its picture's until then).
    if (enabled) {
        // customSize_ has to be filled before updateContentSize runs, or a button that was never
        // given a size would collapse to zero. With a 100x40 picture and no size asked for, it
        // stays 100x40.
        if (customSize_ == Size::ZERO)
            customSize_ = getContentSize();
        ignoreSize_ = false;
    }
    // Raised by hand because the rendering type has changed even if the content size has not.
    normalTextureAdaptDirty_ = pressedTextureAdaptDirty_ = disabledTextureAdaptDirty_ = true;
    updateContentSize();
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

// The insets are stored in any case; if the picture is not loaded yet, loadTexture passes them on
// later with the frame.
void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    capInsetsNormal_ = capInsets;
    if (buttonNormalRenderer_ && normalTextureLoaded_)
        buttonNormalRenderer_->setCapInsets(capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    capInsetsPressed_ = capInsets;
    if (buttonClickedRenderer_ && pressedTextureLoaded_)
        buttonClickedRenderer_->setCapInsets(capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    capInsetsDisabled_ = capInsets;
    if (buttonDisabledRenderer_ && disabledTextureLoaded_)
        buttonDisabledRenderer_->setCapInsets(capInsets);
}

// press states

void Button::zoomTo(Node* picture, float scale) {
    for (Node* node : {picture, static_cast<Node*>(titleRenderer_)}) {
        if (!node)
            continue;
        // Stopping first keeps an unfinished zoom from overwriting the new scale. A release
        // halfway through the press zoom therefore animates back from whatever scale was reached.
        node->stopActionByTag(kZoomActionTag);
        if (pressedActionEnabled_ && node->isRunning()) {
            Action* zoom = ScaleTo::create(kZoomDuration, scale);
            zoom->setTag(kZoomActionTag);
            node->runAction(zoom);
        } else {
            node->setScale(scale);
        }
    }
}

void Button::onPressStateChangedToNormal() {
    if (!buttonNormalRenderer_)
        return;
    buttonNormalRenderer_->setVisible(true);
    // zoomTo handles just the picture it is given and the title, so the pressed sprite is reset
    // here. Otherwise it would keep a scale such as 1.1 into the next press.
    if (buttonClickedRenderer_) {
        buttonClickedRenderer_->setVisible(false);
        buttonClickedRenderer_->stopActionByTag(kZoomActionTag);
        buttonClickedRenderer_->setScale(1.f);
    }
    if (buttonDisabledRenderer_)
        buttonDisabledRenderer_->setVisible(false);
    zoomTo(buttonNormalRenderer_, 1.f);
}

void Button::onPressStateChangedToPressed() {
    if (!buttonNormalRenderer_)
        return;
    if (buttonDisabledRenderer_)
        buttonDisabledRenderer_->setVisible(false);
    if (pressedTextureLoaded_ && buttonClickedRenderer_) {
        buttonNormalRenderer_->setVisible(false);
        buttonClickedRenderer_->setVisible(true);
        // With its own picture, the pressed state grows only when the pressed action is on: 1 +
        // 0.1 = 1.1 by default, else 1. The fallback below zooms in both cases, at once when the
        // action is off.
        zoomTo(buttonClickedRenderer_, pressedActionEnabled_ ? 1.f + zoomScale_ : 1.f);
    } else {
        // No pressed picture: the normal one, zoomed, is the feedback.
        buttonNormalRenderer_->setVisible(true);
        if (buttonClickedRenderer_)
            buttonClickedRenderer_->setVisible(false);
        zoomTo(buttonNormalRenderer_, 1.f + zoomScale_);
    }
}

void Button::onPressStateChangedToDisabled() {
    if (!buttonNormalRenderer_)
        return;
    // Both the flag and the sprite are needed; if either is lacking, the normal sprite stays
    // visible, so the button does not vanish when disabled.
    const bool ownPicture = disabledTextureLoaded_ && buttonDisabledRenderer_;
    buttonNormalRenderer_->setVisible(!ownPicture);
    if (buttonClickedRenderer_)
        buttonClickedRenderer_->setVisible(false);
    if (buttonDisabledRenderer_)
        buttonDisabledRenderer_->setVisible(ownPicture);
    for (Node* node : {static_cast<Node*>(buttonNormalRenderer_), static_cast<Node*>(buttonClickedRenderer_),
                       static_cast<Node*>(titleRenderer_)}) {
        // Any zoom is dropped at once, not animated back. The disabled sprite is not in this list
        // because the press-state hooks never zoom it.
        if (node) {
            node->stopActionByTag(kZoomActionTag);
            node->setScale(1.f);
        }
    }
}

// title

void Button::setTitleText(const std::string& text) {
    if (titleRenderer_)
        titleRenderer_->setString(text);
}

std::string Button::getTitleText() const {
    return titleRenderer_ ? titleRenderer_->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color) {
    if (titleRenderer_)
        titleRenderer_->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

Color3B Button::getTitleColor() const {
    if (!titleRenderer_)
        return Color3B(255, 255, 255);
    const Color4B& c = titleRenderer_->getTextColor();
    return Color3B(c.r, c.g, c.b);
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (!titleRenderer_)
        return;
    // The last font name decides where the size goes. The font config is read, changed in one
    // field and written back, so its other settings survive.
    if (isFontFile(titleFontName_)) {
        TTFConfig config = titleRenderer_->getTTFConfig();
        config.fontSize = size;
        titleRenderer_->setTTFConfig(config);
    } else {
        titleRenderer_->setSystemFontSize(size);
    }
}

void Button::setTitleFontName(const std::string& name) {
    titleFontName_ = name;
    if (!titleRenderer_)
        return;
    if (isFontFile(name)) {
        TTFConfig config = titleRenderer_->getTTFConfig();
        config.fontFilePath = name;
        // Both branches reapply the remembered size, so a size of 20 set under a system font
        // carries over to "a.ttf".
        config.fontSize = titleFontSize_;
        titleRenderer_->setTTFConfig(config);
    } else {
        titleRenderer_->setSystemFontName(name);
        titleRenderer_->setSystemFontSize(titleFontSize_);
    }
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (titleRenderer_)
        titleRenderer_->setAlignment(hAlignment, vAlignment);
}

void Button::setTitleLabel(Label* label) {
    // Going on with the same label would take it off its parent, which may drop its last
    // reference, before adding it again.
    if (label == titleRenderer_)
        return;
    if (titleRenderer_ && titleRenderer_->getParent()) {
        titleRenderer_->getParent()->removeProtectedChild(titleRenderer_);
    }
    // Null is accepted and leaves the button without a title. A new label keeps its own font, as
    // the stored name and size are not applied here.
    titleRenderer_ = label;
    if (label) {
        addProtectedChild(label, kTitleZOrder);
        label->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    }
}

// size

Size Button::getVirtualRendererSize() const {
    // Pressed and disabled pictures have no say in the size. Without a normal picture a non-empty
    // title gives it, and with neither it is zero.
    if (normalTextureLoaded_)
        return normalTextureSize_;
    return titleRenderer_ && !titleRenderer_->getString().empty() ? titleRenderer_->getContentSize()
                                                                  : Size::ZERO;
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    updateContentSize();
}

void Button::setContentSize(const Size& size) {
    // updateContentSize passes customSize_ itself by reference, so the request is copied first and
    // stored after the Widget call; a write to customSize_ in between cannot lose it. With
    // ignoreSize_ set and a 100x40 picture, asking for 200x50 gives 100x40 now, and
    // ignoreContentAdaptWithSize(false) later brings 200x50.
    const Size asked = size;
    Widget::setContentSize(ignoreSize_ ? getVirtualRendererSize() : size);
    customSize_ = asked;
}

void Button::onSizeChanged() {
    // The fitting itself waits for adaptRenderers, so several size changes before a draw can share
    // one fit.
    normalTextureAdaptDirty_ = pressedTextureAdaptDirty_ = disabledTextureAdaptDirty_ = true;
    Widget::onSizeChanged();
}

void Button::fitRenderer(Scale9Sprite* renderer, const Size& textureSize) {
    // A zero texture size marks a picture that is not loaded; its sprite is given zero size
    // instead of being stretched over the content.
    if (!renderer)
        return;
    // Simple rendering stretches the whole picture to the size; nine-slice keeps the corners.
    renderer->setPreferredSize(textureSize == Size::ZERO ? Size::ZERO : getContentSize());
    renderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    renderer->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
}

void Button::normalTextureScaleChangedWithSize() {
    fitRenderer(buttonNormalRenderer_, normalTextureSize_);
}
void Button::pressedTextureScaleChangedWithSize() {
    fitRenderer(buttonClickedRenderer_, pressedTextureSize_);
}
void Button::disabledTextureScaleChangedWithSize() {
    fitRenderer(buttonDisabledRenderer_, disabledTextureSize_);
}

void Button::adaptRenderers() {
    if (normalTextureAdaptDirty_) {
        normalTextureScaleChangedWithSize();
        normalTextureAdaptDirty_ = false;
    }
    if (pressedTextureAdaptDirty_) {
        pressedTextureScaleChangedWithSize();
        pressedTextureAdaptDirty_ = false;
    }
    if (disabledTextureAdaptDirty_) {
        disabledTextureScaleChangedWithSize();
        disabledTextureAdaptDirty_ = false;
    }
    // No flag tracks the title, so it is centred on every pass, but only while it is a direct
    // child, as the position is in this button's coordinates.
    if (titleRenderer_ && titleRenderer_->getParent() == this) {
        titleRenderer_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    }
}

void Button::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisible())
        return;
    // Fitting comes first so the sprites draw at the new size in this same visit. A hidden button
    // returns above with its flags still raised and is fitted once shown.
    adaptRenderers();
    Widget::visit(renderer, parentTransform, parentFlags);
}

// copies

Widget* Button::createCloneInstance() {
    return Button::create();
}

void Button::copySpecialProperties(Widget* model) {
    auto* button = dynamic_cast<Button*>(model);
    if (!button)
        return;
    // Order matters from here on. Insets are copied before the frames because loadTexture passes
    // them on with each frame, and the font size before the font name because setTitleFontName
    // applies the stored size. Pictures the model lacks are skipped.
    setScale9Enabled(button->scale9Enabled_);
    capInsetsNormal_ = button->capInsetsNormal_;
    capInsetsPressed_ = button->capInsetsPressed_;
    capInsetsDisabled_ = button->capInsetsDisabled_;
    if (button->normalFrame_)
        loadTextureNormal(button->normalFrame_.get());
    if (button->pressedFrame_)
        loadTexturePressed(button->pressedFrame_.get());
    if (button->disabledFrame_)
        loadTextureDisabled(button->disabledFrame_.get());
    titleFontSize_ = button->titleFontSize_;
    setTitleFontName(button->titleFontName_);
    setTitleText(button->getTitleText());
    setTitleColor(button->getTitleColor());
    pressedActionEnabled_ = button->pressedActionEnabled_;
    zoomScale_ = button->zoomScale_;
}

}  // namespace engine::ui
