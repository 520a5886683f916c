/*
 * Gives each kind of menu item its visible response to being selected, activated and disabled.
 * MenuItem holds the flags and the callback; the subclasses override its methods, call the base
 * version and adjust what is shown: labels zoom and change colour, sprite items switch pictures,
 * toggles swap the sub-item on display. An item's content size follows its label, normal picture
 * or shown sub-item, since the menu tests touches against that size. The menu calls unselected()
 * before activate(), and several overrides depend on that order.
 */
#include "engine/scene/MenuItem.h"

#include "engine/actions/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

namespace {
// The zoom of a selected label item: a tenth of a second to 1.2 times its size.
constexpr float kZoomSeconds = 0.1f;
constexpr float kZoomFactor = 1.2f;
// Marks the zoom in both directions, so it can be found and stopped without disturbing other
// actions on the item.
constexpr int kZoomActionTag = 0xC0C1;

// Shared by all font items and read at creation, so a change affects only items made afterwards.
float defaultFontSize = 32.f;
std::string& defaultFontName() {
    // Allocated once and not deleted, so the reference stays valid even while static objects are
    // destroyed at exit.
    static auto* name = new std::string("Arial");
    return *name;
}

template <class T>
T* finish(T* item, bool ok) {
    // The init result decides the item's fate: false deletes it and the create function returns
    // null, true hands it to autorelease.
    if (!ok) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool isFontFile(const std::string& name) {
    // The length check keeps size() - 4 from wrapping around and rejects a bare ".ttf". The match
    // is case-sensitive, so "a.ttf" counts as a file while "a.TTF" is taken as a system font name.
    return name.size() > 4 && (name.compare(name.size() - 4, 4, ".ttf") == 0 || name.compare(name.size() - 4, 4, ".otf") == 0);
}
}  // namespace

// MenuItem

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    return finish(item, item->initWithCallback(std::move(callback)));
}

bool MenuItem::initWithCallback(Callback callback) {
    // Zooming grows the item evenly around its middle, and the menu's align methods place items by
    // their centres.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    callback_ = std::move(callback);
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        // The callback may drop the last other reference to the item.
        RefPtr<MenuItem> keep(this);
        callback_(this);
    }
}

// MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    auto* item = new MenuItemLabel();
    return finish(item, item->initWithLabel(label, std::move(callback)));
}

bool MenuItemLabel::initWithLabel(Node* label, Callback callback) {
    initWithCallback(std::move(callback));
    originalScale_ = 1.f;
    colorBackup_ = Color3B::WHITE;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setLabel(label);
    // A null label makes init fail, so create returns null rather than an item with nothing to
    // show.
    return label != nullptr;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label_) {
        // The old label is removed while label_ still refers to it; only then is the slot
        // reassigned.
        removeChild(label_.get(), true);
    }
    label_ = label;
    if (label) {
        // Anchored at the item's lower left corner and matching its size, the label fills exactly
        // the area tested for touches.
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(Vec2::ZERO);
        addChild(label);
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(label_.get())) {
        label->setString(text);
        // New text changes the label's size, and the touch area must follow. A label node of
        // another type, or none, leaves everything as it was.
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::activate() {
    if (!enabled_) {
        return;
    }
    // The menu has just called unselected(), which started the zoom back; stopping it and setting
    // the resting scale at once lets the callback see the item at its normal size.
    stopActionByTag(kZoomActionTag);
    setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!enabled_) {
        return;
    }
    MenuItem::selected();
    // A zoom still running means the present scale lies between the two ends, so the stored
    // resting scale is kept. Otherwise an item caught at 1.1 would take that as its rest and grow
    // to 1.32 instead of 1.2.
    if (Action* zoom = getActionByTag(kZoomActionTag)) {
        stopAction(zoom);
    } else {
        originalScale_ = getScale();
    }
    Action* zoomIn = ScaleTo::create(kZoomSeconds, originalScale_ * kZoomFactor);
    zoomIn->setTag(kZoomActionTag);
    runAction(zoomIn);
}

void MenuItemLabel::unselected() {
    if (!enabled_) {
        return;
    }
    MenuItem::unselected();
    // The zoom in must stop first, or two actions would set the scale at once. The way back starts
    // from whatever scale was reached.
    stopActionByTag(kZoomActionTag);
    Action* zoomOut = ScaleTo::create(kZoomSeconds, originalScale_);
    zoomOut->setTag(kZoomActionTag);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Only a real change counts: disabling twice would otherwise store the disabled colour as the
    // backup. The comparison needs the old flag, so the base class is called last.
    if (enabled_ != enabled && label_) {
        if (!enabled) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    MenuItem::setEnabled(enabled);
}

// MenuItemFont

MenuItemFont* MenuItemFont::create(const std::string& text, Callback callback) {
    const std::string& font = defaultFontName();
    Label* label = isFontFile(font) ? Label::createWithTTF(text, font, defaultFontSize)
                                    : Label::createWithSystemFont(text, font, defaultFontSize);
    auto* item = new MenuItemFont();
    return finish(item, item->initWithLabel(label, std::move(callback)));
}

void MenuItemFont::setFontSize(float size) { defaultFontSize = size; }
float MenuItemFont::getFontSize() { return defaultFontSize; }
void MenuItemFont::setFontName(const std::string& name) { defaultFontName() = name; }
const std::string& MenuItemFont::getFontName() { return defaultFontName(); }

// MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItemSprite();
    return finish(item, item->initWithImages(normal, selected, disabled, std::move(callback)));
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback) {
    initWithCallback(std::move(callback));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    // The normal picture is required; the other two may be null, in which case the normal one
    // stands in for them.
    return normal != nullptr;
}

void MenuItemSprite::setImage(RefPtr<Node>& slot, Node* image, int zOrder) {
    // Setting the same node again changes nothing and avoids removing and adding it back.
    if (slot == image) {
        return;
    }
    if (slot) {
        removeChild(slot.get(), true);
    }
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        image->setPosition(Vec2::ZERO);
        addChild(image, zOrder);
    }
    // The new picture must be shown or hidden to match the item's present state.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    setImage(normal_, image, 0);
    // Only the normal picture sets the item's size; passing null keeps the previous one.
    if (image) {
        setContentSize(image->getContentSize());
    }
}

void MenuItemSprite::setSelectedImage(Node* image) { setImage(selectedImage_, image, 0); }
void MenuItemSprite::setDisabledImage(Node* image) { setImage(disabled_, image, 0); }

void MenuItemSprite::updateImagesVisibility() {
    if (normal_) {
        // At most one picture is visible. Enabled and selected shows the selected picture if there
        // is one, else the normal one; disabled shows the disabled picture if there is one, else
        // the normal one.
        normal_->setVisible(enabled_ ? !(selected_ && selectedImage_) : !disabled_);
    }
    if (selectedImage_) {
        selectedImage_->setVisible(enabled_ && selected_);
    }
    if (disabled_) {
        disabled_->setVisible(!enabled_);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    // The flag is set first because the visibility update reads it.
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    Sprite* normalSprite = normal.empty() ? nullptr : Sprite::create(normal);
    Sprite* selectedSprite = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* disabledSprite = disabled.empty() ? nullptr : Sprite::create(disabled);
    auto* item = new MenuItemImage();
    return finish(item, item->initWithImages(normalSprite, selectedSprite, disabledSprite, std::move(callback)));
}

MenuItemImage* MenuItemImage::create() {
    auto* item = new MenuItemImage();
    // The result is ignored because init reports false without a normal picture, and finish()
    // would then delete the item.
    item->initWithImages(nullptr, nullptr, nullptr, nullptr);
    item->autorelease();
    return item;
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// MenuItemToggle

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    toggle->initWithCallback(std::move(callback));
    for (MenuItem* item : items) {
        toggle->addSubItem(item);
    }
    // Has no effect on an empty list, which leaves a toggle that shows nothing and ignores
    // activation.
    toggle->setSelectedIndex(0);
    toggle->autorelease();
    return toggle;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (item) {
        // The list owns every sub-item, while only the one shown is a child of the toggle.
        subItems_.emplace_back(item);
        if (subItems_.size() == 1) {
            setSelectedIndex(0);
        }
    }
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index >= subItems_.size()) {
        return;
    }
    selectedIndex_ = index;
    if (shown_) {
        // Removed without cleanup, as it may be shown again; subItems_ keeps it alive meanwhile,
        // which also keeps the plain pointer shown_ valid.
        removeChild(shown_, false);
    }
    shown_ = subItems_[index].get();
    shown_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    shown_->setPosition(Vec2::ZERO);
    addChild(shown_);
    setContentSize(shown_->getContentSize());
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_].get() : nullptr;
}

void MenuItemToggle::activate() {
    if (!enabled_ || subItems_.empty()) {
        return;
    }
    // The callback reads the index it moved to.
    setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned int>(subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) {
        item->selected();
    }
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    // Since the menu calls this before activate() moves the index, the sub-item that was selected
    // is the one unselected.
    if (MenuItem* item = getSelectedItem()) {
        item->unselected();
    }
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are included, so whichever is shown next already has the right state.
    for (auto& item : subItems_) {
        item->setEnabled(enabled);
    }
}

}  // namespace engine
