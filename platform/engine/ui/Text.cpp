/*
 * Draws a string by handing text, font, colour and effects to one Label held as a protected child,
 * and keeps the widget's content size in step with it. The label is made in initRenderer, which
 * Widget::init calls, so setters that go through label_ need a successful init first. Setters that
 * can change the label's measured size end in labelChanged, which runs setContentSize again with
 * the size last asked for. That call picks the label's size or the asked size by ignoreSize_, then
 * recentres the label.
 */
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {
// How much larger a pressed text with touch-scale-change draws.
constexpr float kPressedScaleOffset = 0.5f;
// Drawn under the widget's children.
constexpr int kRendererZOrder = -1;

// The length test keeps size() - 4 from wrapping around and rules out a bare ".ttf". The match is
// case-sensitive: "a.ttf" is a file, "a.TTF" a system font name.
bool isFontFile(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}
}  // namespace

Text::Text() {
    ignoreSize_ = true;
}

Text* Text::create() {
    auto* text = new Text();
    if (!text->init()) {
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

Text* Text::create(const std::string& string, const std::string& fontName, float fontSize) {
    auto* text = new Text();
    if (!text->init(string, fontName, fontSize)) {
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) {
        return false;
    }
    fontName_ = fontName;
    fontSize_ = fontSize;
    // Widget::init already ran applyFont through initRenderer, but with the default name and size,
    // so the font is applied again before the string is measured.
    applyFont();
    setString(text);
    return true;
}

void Text::initRenderer() {
    label_ = Label::create();
    addProtectedChild(label_, kRendererZOrder);
    applyFont();
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    labelChanged();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    applyFont();
    labelChanged();
}

void Text::setFontName(const std::string& name) {
    fontName_ = name;
    applyFont();
    labelChanged();
}

void Text::applyFont() {
    if (isFontFile(fontName_)) {
        // Starting from the label's current config keeps its other settings; just the path and
        // size are replaced.
        TTFConfig config = label_->getTTFConfig();
        config.fontFilePath = fontName_;
        config.fontSize = fontSize_;
        type_ = label_->setTTFConfig(config) ? Type::TTF : Type::SYSTEM;
    } else {
        type_ = Type::SYSTEM;
        label_->setSystemFontName(fontName_);
        label_->setSystemFontSize(fontSize_);
    }
}

void Text::setTextColor(const Color4B& color) {
    label_->setTextColor(color);
}

void Text::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlurRadius_ = blurRadius;
    label_->enableShadow(color, offset, blurRadius);
    labelChanged();
}

void Text::enableOutline(const Color4B& color, int outlineSize) {
    outlineEnabled_ = true;
    outlineColor_ = color;
    outlineSize_ = outlineSize;
    label_->enableOutline(color, outlineSize);
    labelChanged();
}

void Text::disableEffect() {
    shadowEnabled_ = false;
    outlineEnabled_ = false;
    label_->disableEffect();
    labelChanged();
}

void Text::setTextAreaSize(const Size& size) {
    label_->setDimensions(size.width, size.height);
    labelChanged();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    label_->setHorizontalAlignment(alignment);
    labelChanged();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    label_->setVerticalAlignment(alignment);
    labelChanged();
}

void Text::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    labelChanged();
}

void Text::setContentSize(const Size& size) {
    // labelChanged passes customSize_ itself as size, and Widget::setContentSize overwrites that
    // field, so the asked size is copied first and put back after. With 200x50 asked and a label
    // of 120x24, an adapting text gets content 120x24 but still remembers 200x50 for when adapting
    // is turned off.
    const Size asked = size;
    Widget::setContentSize(ignoreSize_ ? label_->getContentSize() : size);
    customSize_ = asked;
}

void Text::adaptRenderers() {
    if (!label_) {
        return;
    }
    label_->setAnchorPoint(Vec2(0.5f, 0.5f));
    label_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
}

void Text::onPressStateChangedToNormal() {
    if (touchScaleChangeEnabled_) {
        label_->setScale(1.f);
    }
}

void Text::onPressStateChangedToPressed() {
    if (touchScaleChangeEnabled_) {
        // A pressed label draws at 1.5 times its size. The scale is on the label, not the widget,
        // so the content size and the touch area stay the same.
        label_->setScale(1.f + kPressedScaleOffset);
    }
}

void Text::onPressStateChangedToDisabled() {}

Widget* Text::createCloneInstance() {
    return Text::create();
}

void Text::copySpecialProperties(Widget* model) {
    auto* text = dynamic_cast<Text*>(model);
    if (!text) {
        return;
    }
    fontName_ = text->fontName_;
    fontSize_ = text->fontSize_;
    applyFont();
    // These values go straight to the label, without a layout pass for each; labelChanged at the
    // end covers them.
    label_->setString(text->getString());
    label_->setDimensions(text->getTextAreaSize().width, text->getTextAreaSize().height);
    label_->setAlignment(text->getTextHorizontalAlignment(), text->getTextVerticalAlignment());
    label_->setTextColor(text->getTextColor());
    touchScaleChangeEnabled_ = text->touchScaleChangeEnabled_;
    if (text->shadowEnabled_) {
        enableShadow(text->shadowColor_, text->shadowOffset_, text->shadowBlurRadius_);
    }
    if (text->outlineEnabled_) {
        enableOutline(text->outlineColor_, text->outlineSize_);
    }
    ignoreSize_ = text->ignoreSize_;
    labelChanged();
}

}  // namespace engine::ui
