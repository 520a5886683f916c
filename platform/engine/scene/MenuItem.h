// Menu items: nodes a menu selects while a touch is on them and activates when it ends there.
// The family: a label item (zooms while selected, greys out when disabled), a font item (a
// label item in a given font), a sprite item (normal, selected and disabled pictures), an
// image item (the same from files or sprite frames) and a toggle (sub-items in turn: it
// moves to the next one before its callback runs).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Label;
class SpriteFrame;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = nullptr);

    // Runs the callback when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem() = default;
    bool initWithCallback(Callback callback);

    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Callback callback = nullptr);

    void setLabel(Node* label);
    Node* getLabel() const { return label_.get(); }
    // Sets the text when the label is a Label.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;
    bool initWithLabel(Node* label, Callback callback);

private:
    RefPtr<Node> label_;
    Color3B colorBackup_{255, 255, 255};
    Color3B disabledColor_{126, 126, 126};
    float originalScale_ = 1.f;
};

class MenuItemFont : public MenuItemLabel {
public:
    // In the default font (the system font unless set) at the default size.
    static MenuItemFont* create(const std::string& text, Callback callback = nullptr);
    static void setFontSize(float size);
    static float getFontSize();
    // A font file, or a system font name.
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

protected:
    MenuItemFont() = default;
};

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback callback = nullptr);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selectedImage_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    bool initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback);
    void setImage(RefPtr<Node>& slot, Node* image, int zOrder);
    void updateImagesVisibility();

    RefPtr<Node> normal_;
    RefPtr<Node> selectedImage_;
    RefPtr<Node> disabled_;
};

class MenuItemImage : public MenuItemSprite {
public:
    // Empty names leave that picture out; none when the normal picture cannot be loaded.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = "", Callback callback = nullptr);
    // An item without pictures yet (layout files set them one by one).
    static MenuItemImage* create();
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

protected:
    MenuItemImage() = default;
};

class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return subItems_; }
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const;

    // Moves to the next sub-item, then runs the callback.
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemToggle() = default;

private:
    std::vector<RefPtr<MenuItem>> subItems_;
    unsigned int selectedIndex_ = 0;
    MenuItem* shown_ = nullptr;
};

}  // namespace engine
