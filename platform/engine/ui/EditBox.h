// A one-box text field. A tap (touch ended on it) starts editing; on the desktop typed text
// comes from the window's text input, Backspace deletes and Return confirms. Tests and other
// input sources drive it with insertText, deleteBackward and pressReturn.
//
// Delegate order: editing began (when editing starts; typing into a box that is not being
// edited starts it first), text changed (after each change by input, not by setText),
// editing ended, then return (when the return key confirms). Closing without return (another
// box starts editing, closeKeyboard) reports only editing ended.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    // The return key confirmed the text.
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget {
public:
    // What may be typed.
    enum class InputMode {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6
    };
    // How typed letters are changed or shown.
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
        LOWERCASE_ALL_CHARACTERS = 5
    };
    // The return key's label on a device keyboard.
    enum class KeyboardReturnType { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4, NEXT = 5 };

    // The backgrounds (nine-slice) are held by the box; the pressed and disabled ones are optional.
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground,
                           Scale9Sprite* pressedBackground = nullptr,
                           Scale9Sprite* disabledBackground = nullptr);
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground,
                                                 Scale9Sprite* pressedBackground = nullptr,
                                                 Scale9Sprite* disabledBackground = nullptr);
    ~EditBox() override;

    // text

    // Sets the text without telling the delegate (cut to the maximum length).
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    // Code points; -1 for no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }

    // looks

    // A name ending in ".ttf" is a font file; any other names a system font.
    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name) { setFont(name, fontSize_); }
    void setFontSize(float size) { setFont(fontName_, size); }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color4B& color);
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color.r, color.g, color.b, 255)); }
    const Color4B& getFontColor() const { return fontColor_; }
    void setPlaceholderFont(const std::string& name, float size);
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return placeholderColor_; }

    // input settings

    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // editing

    // The box's own tap handling, as a touch listener: the end of a tap starts editing. It is
    // the box's listener from creation; callers may replace it and put it back.
    void touchDownAction(Ref* sender, TouchEventType type);
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }
    // Typed text, after the input mode's filter and the flag's case change.
    void insertText(const std::string& utf8);
    void deleteBackward();
    // The return key: ends editing, then tells the delegate.
    void pressReturn();

    // The label showing the text (or the placeholder).
    Label* getTextLabel() const { return label_; }
    void setContentSize(const Size& size) override;
    std::string getDescription() const override { return "EditBox"; }

protected:
    EditBox() = default;

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    void updateLabel();
    std::string filtered(const std::string& utf8) const;
    void showBackground(Scale9Sprite* shown);

    std::string text_;
    std::string placeholder_;
    int maxLength_ = -1;
    std::string fontName_ = "Arial";
    float fontSize_ = 20.f;
    Color4B fontColor_{255, 255, 255, 255};
    std::string placeholderFontName_ = "Arial";
    float placeholderFontSize_ = 20.f;
    Color4B placeholderColor_{166, 166, 166, 255};
    InputMode inputMode_ = InputMode::SINGLE_LINE;
    InputFlag inputFlag_ = InputFlag::INITIAL_CAPS_SENTENCE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;

    Scale9Sprite* normalBackground_ = nullptr;
    Scale9Sprite* pressedBackground_ = nullptr;
    Scale9Sprite* disabledBackground_ = nullptr;
    Label* label_ = nullptr;
    RefPtr<EventListenerKeyboard> keyboardListener_;
};

}  // namespace engine::ui
