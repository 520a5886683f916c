/*
 * Shows a line of text or a placeholder over a nine-slice background and edits that text from the
 * window's input. A finished tap leads to openKeyboard, which makes this box the activeBox and
 * routes typed text to insertText and key presses to deleteBackward and pressReturn; closeKeyboard
 * undoes this. Changes to the text or its looks end in updateLabel, which rebuilds the label from
 * the stored fields. One box edits at a time, because the window has a single text handler.
 * Methods that call the delegate hold a reference to the box, since a callback may drop the last
 * other one.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>
#include <cctype>

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/render/SDLView.h"

namespace engine::ui {

namespace {
// Points between the box's left edge and its text.
constexpr float kTextPadding = 5.f;
constexpr int kBackgroundZOrder = -2;
constexpr int kLabelZOrder = -1;

// The one box being edited: typed text goes there.
EditBox* activeBox = nullptr;

bool isFontFile(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}

void applyFont(Label* label, const std::string& name, float size) {
    if (isFontFile(name)) {
        label->setTTFConfig(TTFConfig(name, size));
    } else {
        label->setSystemFontName(name);
        label->setSystemFontSize(size);
    }
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so the three bytes 61
// C3 A9 count as two code points.
std::size_t codepointCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// The first `count` code points.
std::string firstCodepoints(const std::string& utf8, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The cut falls where code point number `count` would start, so a multi-byte character is
        // never split. For 61 C3 A9 62 and a count of 2, the byte at index 3 starts the third code
        // point and the first three bytes are returned. A count of 0 returns an empty string at
        // the first start byte.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (seen == count)
                return utf8.substr(0, i);
            ++seen;
        }
    }
    return utf8;
}

// Null when the director's view is of another kind or absent, so callers test it and editing goes
// on without window input.
SDLView* windowView() {
    return dynamic_cast<SDLView*>(Director::getInstance()->getOpenGLView());
}
}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground,
                         Scale9Sprite* disabledBackground) {
    auto* box = new EditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, normalBackground, pressedBackground,
                                              disabledBackground)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
    Scale9Sprite* background = texType == TextureResType::PLIST
                                   ? Scale9Sprite::createWithSpriteFrameName(normalImage)
                                   : Scale9Sprite::create(normalImage);
    // An image that yields no sprite is replaced by an empty one, and the box is still created.
    return create(size, background ? background : Scale9Sprite::create());
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground,
                                              Scale9Sprite* pressedBackground,
                                              Scale9Sprite* disabledBackground) {
    if (!Widget::init()) {
        return false;
    }
    // The normal background is never null after this, which lets showBackground fall back to it
    // when an optional one is missing.
    normalBackground_ = normalBackground ? normalBackground : Scale9Sprite::create();
    pressedBackground_ = pressedBackground;
    disabledBackground_ = disabledBackground;
    for (Scale9Sprite* background : {normalBackground_, pressedBackground_, disabledBackground_}) {
        if (background) {
            background->setAnchorPoint(Vec2(0.5f, 0.5f));
            addProtectedChild(background, kBackgroundZOrder);
        }
    }
    label_ = Label::create();
    label_->setAnchorPoint(Vec2(0.f, 0.5f));
    label_->setAlignment(TextHAlignment::LEFT, TextVAlignment::CENTER);
    addProtectedChild(label_, kLabelZOrder);
    setTouchEnabled(true);
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    // Comes after the children are made, because adaptRenderers sizes and places just those that
    // exist.
    setContentSize(size);
    showBackground(normalBackground_);
    updateLabel();
    return true;
}

// Does not go through closeKeyboard, which would take a new reference to an object already being
// destroyed. The window's handler and the key listener capture a bare this, so both must be let go
// before the memory is.
EditBox::~EditBox() {
    if (editing_) {
        // No delegate calls from a dying box; just let go of the window's input.
        if (SDLView* view = windowView()) {
            view->setTextInputHandler(nullptr);
            view->stopTextInput();
        }
        if (keyboardListener_) {
            Director::getInstance()->getEventDispatcher()->removeEventListener(keyboardListener_.get());
        }
    }
    if (activeBox == this) {
        activeBox = nullptr;
    }
}

// text

void EditBox::setText(const std::string& text) {
    // A negative limit means none, and a limit of 0 gives an empty text. The cut is by code
    // points, not bytes.
    text_ = maxLength_ >= 0 ? firstCodepoints(text, static_cast<std::size_t>(maxLength_)) : text;
    updateLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    updateLabel();
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
    updateLabel();
}

void EditBox::setFontColor(const Color4B& color) {
    fontColor_ = color;
    updateLabel();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    placeholderFontName_ = name;
    placeholderFontSize_ = size;
    updateLabel();
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    placeholderColor_ = color;
    updateLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    updateLabel();
}

void EditBox::updateLabel() {
    if (!label_)
        return;
    // The placeholder gives way as soon as editing starts, even while the text is still empty, and
    // returns when an empty box is closed.
    const bool showPlaceholder = text_.empty() && !editing_;
    if (showPlaceholder) {
        applyFont(label_, placeholderFontName_, placeholderFontSize_);
        label_->setTextColor(placeholderColor_);
        label_->setString(placeholder_);
    } else {
        applyFont(label_, fontName_, fontSize_);
        label_->setTextColor(fontColor_);
        // A password shows one asterisk per code point, so a two-byte letter gives one. text_
        // itself keeps the real characters.
        label_->setString(inputFlag_ == InputFlag::PASSWORD ? std::string(codepointCount(text_), '*')
                                                            : text_);
    }
}

// editing

void EditBox::touchDownAction(Ref*, TouchEventType type) {
    if (type == TouchEventType::ENDED) {
        openKeyboard();
    }
}

void EditBox::openKeyboard() {
    if (editing_)
        return;
    // The other box must close first: its closeKeyboard clears the window's text handler and stops
    // text input, which would undo the setup below if it ran later.
    if (activeBox && activeBox != this) {
        activeBox->closeKeyboard();
    }
    RefPtr<EditBox> keep(this);
    // Set before the label update and the delegate call: updateLabel reads it to drop the
    // placeholder, and a nested openKeyboard returns at once.
    editing_ = true;
    activeBox = this;
    if (SDLView* view = windowView()) {
        view->setTextInputHandler([this](const std::string& utf8) { insertText(utf8); });
        view->startTextInput();
    }
    keyboardListener_ = EventListenerKeyboard::create();
    // Backspace and Return are handled as key presses, apart from the text handler that feeds
    // insertText.
    keyboardListener_->onKeyPressed = [this](KeyCode code, Event*) {
        if (code == KeyCode::KEY_BACKSPACE) {
            deleteBackward();
        } else if (code == KeyCode::KEY_RETURN || code == KeyCode::KEY_ENTER) {
            pressReturn();
        }
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keyboardListener_.get(), this);
    updateLabel();
    if (delegate_)
        delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!editing_)
        return;
    RefPtr<EditBox> keep(this);
    // Cleared first, so a closeKeyboard call from inside the delegate's callback finds nothing to
    // do.
    editing_ = false;
    if (activeBox == this)
        activeBox = nullptr;
    if (SDLView* view = windowView()) {
        view->setTextInputHandler(nullptr);
        view->stopTextInput();
    }
    if (keyboardListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(keyboardListener_.get());
        keyboardListener_ = nullptr;
    }
    updateLabel();
    // Told last, when the window input and listener are already released, so the callback may
    // start editing this or another box without having that undone here.
    if (delegate_)
        delegate_->editBoxEditingDidEnd(this);
}

// Works byte by byte. The numeric, decimal and phone modes drop bytes of 0x80 and above, so "1a2"
// followed by an accented letter becomes "12" under NUMERIC. The remaining modes let such bytes
// through unchanged, which keeps multi-byte characters whole.
std::string EditBox::filtered(const std::string& utf8) const {
    std::string out;
    for (char ch : utf8) {
        // The character functions below need a value in the unsigned char range; a plain char may
        // be negative for non-ASCII bytes.
        const auto c = static_cast<unsigned char>(ch);
        const bool ascii = c < 0x80;
        if (ch == '\n' || ch == '\r') {
            // Line breaks survive in ANY mode alone; the others drop them.
            if (inputMode_ != InputMode::ANY)
                continue;
        }
        if (inputMode_ == InputMode::NUMERIC && !(ascii && std::isdigit(c)))
            continue;
        // Each character is judged alone, so this limits the characters and not the form of the
        // number: "1.2.3" passes whole.
        if (inputMode_ == InputMode::DECIMAL && !(ascii && (std::isdigit(c) || ch == '.')))
            continue;
        if (inputMode_ == InputMode::PHONE_NUMBER && !(ascii && (std::isdigit(c) || ch == '+' || ch == ' ')))
            continue;
        if (ascii && inputFlag_ == InputFlag::INITIAL_CAPS_ALL_CHARACTERS) {
            ch = static_cast<char>(std::toupper(c));
        } else if (ascii && inputFlag_ == InputFlag::LOWERCASE_ALL_CHARACTERS) {
            ch = static_cast<char>(std::tolower(c));
        }
        out.push_back(ch);
    }
    return out;
}

// Filters first and then cuts to the room left, so dropped characters do not use up the limit.
// With a limit of 5 and "abc" in the box, "defg" adds "de".
void EditBox::insertText(const std::string& utf8) {
    RefPtr<EditBox> keep(this);
    if (!editing_)
        openKeyboard();
    std::string added = filtered(utf8);
    if (maxLength_ >= 0) {
        const std::size_t have = codepointCount(text_);
        const auto limit = static_cast<std::size_t>(maxLength_);
        // The comparison comes before the subtraction because both values are unsigned: a text
        // already longer than a limit lowered later would otherwise wrap to a huge allowance.
        added = have >= limit ? std::string() : firstCodepoints(added, limit - have);
    }
    // Input that is filtered or cut away entirely is not reported as a change, though it has
    // started editing.
    if (added.empty())
        return;
    text_ += added;
    updateLabel();
    if (delegate_)
        delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (text_.empty())
        return;
    RefPtr<EditBox> keep(this);
    // Steps back from the last byte over continuation bytes to the start of the last code point.
    // For 61 C3 A9 it moves from index 2 to 1, and the erase leaves 61.
    std::size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    text_.erase(cut);
    updateLabel();
    if (delegate_)
        delegate_->editBoxTextChanged(this, text_);
}

void EditBox::pressReturn() {
    RefPtr<EditBox> keep(this);
    // Opening first gives the delegate a begin before the end, even when Return arrives at a box
    // that is not being edited.
    if (!editing_)
        openKeyboard();
    closeKeyboard();
    if (delegate_)
        delegate_->editBoxReturn(this);
}

// looks

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    adaptRenderers();
}

void EditBox::adaptRenderers() {
    const Size size = getContentSize();
    for (Scale9Sprite* background : {normalBackground_, pressedBackground_, disabledBackground_}) {
        if (background) {
            background->setPreferredSize(size);
            background->setPosition(Vec2(size.width / 2, size.height / 2));
        }
    }
    if (label_) {
        // Leaves the padding free on both sides: a box 200 wide gets a label 190 wide starting at
        // x = 5. Boxes narrower than 10 get width 0 instead of a negative one.
        label_->setDimensions(std::max(0.f, size.width - 2 * kTextPadding), 0.f);
        label_->setPosition(Vec2(kTextPadding, size.height / 2));
    }
}

void EditBox::showBackground(Scale9Sprite* shown) {
    // A missing pressed or disabled sprite arrives as null, and the normal one stays visible for
    // that state.
    if (!shown)
        shown = normalBackground_;
    for (Scale9Sprite* background : {normalBackground_, pressedBackground_, disabledBackground_}) {
        if (background)
            background->setVisible(background == shown);
    }
}

void EditBox::onPressStateChangedToNormal() {
    showBackground(normalBackground_);
}
void EditBox::onPressStateChangedToPressed() {
    showBackground(pressedBackground_);
}
void EditBox::onPressStateChangedToDisabled() {
    showBackground(disabledBackground_);
}

}  // namespace engine::ui
