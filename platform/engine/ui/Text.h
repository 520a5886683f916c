// A widget showing a line or box of text through its label renderer. By default its content
// size follows the text; with a text area size set, the text is laid out in that box. With
// touch-scale-change on, the text grows while pressed.
#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Text : public Widget {
public:
    enum class Type { SYSTEM, TTF };

    static Text* create();
    // A font name ending in ".ttf" is a font file; any other names a system font.
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    virtual bool init(const std::string& text, const std::string& fontName, float fontSize);
    using Widget::init;

    // text and font

    virtual void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    std::size_t getStringLength() const { return label_->getStringLength(); }
    virtual void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    virtual void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    Type getType() const { return type_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return label_->getTextColor(); }

    // effects

    // Offset in points; the blur softens it by that many points.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& color, int outlineSize = 1);
    void disableEffect();
    bool isShadowEnabled() const { return shadowEnabled_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Size& getShadowOffset() const { return shadowOffset_; }
    int getShadowBlurRadius() const { return shadowBlurRadius_; }
    bool isOutlineEnabled() const { return outlineEnabled_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    int getOutlineSize() const { return outlineSize_; }

    // box and alignment

    // A zero size returns the text to its natural size.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return label_->getDimensions(); }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return label_->getHorizontalAlignment(); }
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const { return label_->getVerticalAlignment(); }

    void setTouchScaleChangeEnabled(bool enabled) { touchScaleChangeEnabled_ = enabled; }
    bool isTouchScaleChangeEnabled() const { return touchScaleChangeEnabled_; }

    // The label that draws the text (wrapping, overflow and line breaks are set on it).
    Label* getVirtualRenderer() const { return label_; }
    Size getVirtualRendererSize() const { return label_->getContentSize(); }

    void ignoreContentAdaptWithSize(bool ignore) override;
    void setContentSize(const Size& size) override;
    std::string getDescription() const override { return "Label"; }

protected:
    Text();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    // The label changed size: the content follows it when it adapts to its content.
    void labelChanged() { setContentSize(customSize_); }
    void applyFont();

    Label* label_ = nullptr;
    std::string fontName_ = "Arial";
    float fontSize_ = 10.f;
    Type type_ = Type::SYSTEM;
    bool touchScaleChangeEnabled_ = false;
    bool shadowEnabled_ = false;
    Color4B shadowColor_{0, 0, 0, 255};
    Size shadowOffset_{2, -2};
    int shadowBlurRadius_ = 0;
    bool outlineEnabled_ = false;
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineSize_ = 0;
};

}  // namespace engine::ui
