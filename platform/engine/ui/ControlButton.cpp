/*
 * Draws a button by choosing a title, a title colour and a background for the current control
 * state, then fitting the button around them. The setters store a value in a per-state map or a
 * plain field and run needsLayout, which brings the label's text, the sprites' visibility and the
 * content size into line. State changes reach needsLayout through the hook declared in the base
 * control, and setHighlighted adds a short scale action on top. Until init has made the label and
 * set ready_, needsLayout does nothing.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/actions/IntervalActions.h"

namespace engine::ui {

namespace {
// How much larger a highlighted button with zoom on touch down draws.
constexpr float kZoomedScale = 1.1f;
// Seconds the zoom takes.
constexpr float kZoomSeconds = 0.05f;
// Marks the zoom action so that setHighlighted can stop its own zoom and leave actions with other
// tags running.
constexpr int kZoomActionTag = 0xC0B7;

// The match is case-sensitive and needs at least one character before the suffix: "a.ttf" passes,
// while ".ttf" and "a.TTF" count as system font names.
bool isFontFile(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}
}  // namespace

ControlButton* ControlButton::create() {
    auto* button = new ControlButton();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

// The size is written straight to the field because setTitleFontName, called next, applies name
// and size together.
ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    ControlButton* button = create();
    if (button) {
        button->fontSize_ = fontSize;
        button->setTitleFontName(fontName);
        button->setTitleForState(title, State::NORMAL);
    }
    return button;
}

ControlButton* ControlButton::create(Scale9Sprite* background) {
    ControlButton* button = create();
    if (button) {
        button->setBackgroundSpriteForState(background, State::NORMAL);
    }
    return button;
}

bool ControlButton::init() {
    if (!Control::init()) {
        return false;
    }
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    titleLabel_ = Label::create();
    titleLabel_->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    addChild(titleLabel_, 1);
    titleColors_[State::NORMAL] = Color3B(255, 255, 255);
    // From here on needsLayout may run. It uses titleLabel_ without a null check, so this must
    // stay after the label is created.
    ready_ = true;
    setTitleFontName(fontName_);
    needsLayout();
    return true;
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    titles_[state] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(State state) const {
    auto it = titles_.find(state);
    // A title set to the empty string still counts as the state's own and blanks the label; only a
    // state with no entry falls back to NORMAL.
    if (it != titles_.end())
        return it->second;
    it = titles_.find(State::NORMAL);
    return it != titles_.end() ? it->second : std::string();
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    titleColors_[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    auto it = titleColors_.find(state);
    if (it != titleColors_.end())
        return it->second;
    it = titleColors_.find(State::NORMAL);
    return it != titleColors_.end() ? it->second : Color3B(255, 255, 255);
}

// Replaces the state's sprite: the old one leaves the node tree before the new one joins it. The
// map entry still holds the old sprite during the removal, so passing the same sprite again is not
// a use of a freed object.
void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, State state) {
    auto it = backgrounds_.find(state);
    if (it != backgrounds_.end() && it->second && it->second->getParent() == this) {
        removeChild(it->second.get(), true);
    }
    if (sprite) {
        backgrounds_[state] = sprite;
        // Starts hidden; needsLayout below shows it only if the current state resolves to it.
        sprite->setVisible(false);
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(sprite, 0);
    } else {
        // Erasing the entry, rather than storing null, lets the lookup fall back to the NORMAL
        // background.
        backgrounds_.erase(state);
    }
    needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state) {
    // A null frame leaves the present background alone; it does not clear it.
    if (frame) {
        setBackgroundSpriteForState(Scale9Sprite::createWithSpriteFrame(frame), state);
    }
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const {
    auto it = backgrounds_.find(state);
    if (it != backgrounds_.end())
        return it->second.get();
    it = backgrounds_.find(State::NORMAL);
    return it != backgrounds_.end() ? it->second.get() : nullptr;
}

void ControlButton::setTitleFontName(const std::string& name) {
    fontName_ = name;
    if (!titleLabel_)
        return;
    if (isFontFile(name)) {
        titleLabel_->setTTFConfig(TTFConfig(name, fontSize_));
    } else {
        titleLabel_->setSystemFontName(name);
        titleLabel_->setSystemFontSize(fontSize_);
    }
    needsLayout();
}

void ControlButton::setTitleFontSize(float size) {
    fontSize_ = size;
    // Reapplies the current name, since the font size reaches the label only together with the
    // name.
    setTitleFontName(fontName_);
}

void ControlButton::setLabelAnchorPoint(const Vec2& anchor) {
    labelAnchor_ = anchor;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    preferredSize_ = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = horizontal;
    marginV_ = vertical;
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    if (!zoomOnTouchDown_)
        return;
    // Ends a zoom still under way, so that a quick press and release does not leave two actions
    // pulling the scale in different directions.
    stopActionByTag(kZoomActionTag);
    // A disabled button goes to scale 1 even when it is highlighted.
    const float scale = highlighted && enabled_ ? kZoomedScale : 1.f;
    if (isRunning()) {
        Action* zoom = ScaleTo::create(kZoomSeconds, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    } else {
        setScale(scale);
    }
}

void ControlButton::needsLayout() {
    if (!ready_)
        return;
    const State state = getState();
    titleLabel_->setString(getTitleForState(state));
    const Color3B color = getTitleColorForState(state);
    titleLabel_->setTextColor(Color4B(color.r, color.g, color.b, 255));
    Scale9Sprite* shown = getBackgroundSpriteForState(state);
    for (const auto& entry : backgrounds_) {
        entry.second->setVisible(entry.second.get() == shown);
    }
    background_ = shown;
    Size size = preferredSize_;
    // Without a preferred size, the text plus a margin on both sides decides, raised to the
    // background's original size. With margins 12 and 2, a 60 by 20 text gives 84 by 24; a 100 by
    // 20 background then makes it 100 by 24. The label must already have its new string here, as
    // its size is measured.
    if (size == Size::ZERO) {
        const Size text = titleLabel_->getContentSize();
        size = Size(text.width + 2 * marginH_, text.height + 2 * marginV_);
        if (shown) {
            size.width = std::max(size.width, shown->getOriginalSize().width);
            size.height = std::max(size.height, shown->getOriginalSize().height);
        }
    }
    // The qualified name calls the Node version directly, so no override of setContentSize runs in
    // the middle of a layout.
    Node::setContentSize(size);
    const Vec2 centre(size.width / 2, size.height / 2);
    // The one value serves as both the label's anchor and its relative place in the button. With
    // (0, 0.5) the text's left edge sits at x = 0; with (1, 0.5) its right edge sits at the
    // button's right edge.
    titleLabel_->setAnchorPoint(labelAnchor_);
    titleLabel_->setPosition(Vec2(size.width * labelAnchor_.x, size.height * labelAnchor_.y));
    if (shown) {
        shown->setPreferredSize(size);
        shown->setPosition(centre);
    }
}

}  // namespace engine::ui
