/*
 * Builds the engine's own scene nodes from a layout and applies their properties. createNode makes
 * an empty node; the handlers then receive that node with one property at a time, match the name
 * and either call a setter or pass the property to the base class's handler. The casts from Node
 * are unchecked, so a handler must be given a node made by its own loader class or by one derived
 * from it. A loader is registered once and serves many nodes, which matters for
 * Scale9SpriteLoader, the one loader here that keeps state between calls.
 */
#include "engine/layout/StandardLoaders.h"

#include <algorithm>
#include <string>

#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/layout/WidgetLoaders.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

Node* LayerLoader::createNode(Node*, LayoutReader*) { return Layer::create(); }

Node* SceneLoader::createNode(Node*, LayoutReader*) { return Scene::create(); }

Node* SpriteLoader::createNode(Node*, LayoutReader*) { return Sprite::create(); }

void SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                               LayoutReader* reader) {
    // Copied to std::string so that == compares the characters and not two addresses.
    const std::string n = name;
    if (n == "spriteFrame" || n == "displayFrame") {
        if (value) {
            static_cast<Sprite*>(node)->setSpriteFrame(value);
        }
        // Reached with a null frame too: the sprite keeps its present picture and the property
        // counts as handled instead of going to the base.
        return;
    }
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
}

void SpriteLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                         LayoutReader* reader) {
    const std::string n = name;
    if (n == "flipX") {
        static_cast<Sprite*>(node)->setFlippedX(value);
    } else if (n == "flipY") {
        static_cast<Sprite*>(node)->setFlippedY(value);
    } else {
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

Node* LayerColorLoader::createNode(Node*, LayoutReader*) { return LayerColor::create(); }

Node* ClippingRectangleNodeLoader::createNode(Node*, LayoutReader*) { return ClippingRectangleNode::create(); }

void ClippingRectangleNodeLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                                        LayoutReader* reader) {
    if (std::string(name) == "clippingEnabled") {
        static_cast<ClippingRectangleNode*>(node)->setClippingEnabled(value);
    } else {
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

void ClippingRectangleNodeLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                                                       LayoutReader* reader) {
    // A matching size still goes on to the base handler below, because the region is only an
    // addition to the ordinary content size. A size of 200 by 100 gives the region (0, 0, 200,
    // 100).
    if (std::string(name) == "contentSize") {
        static_cast<ClippingRectangleNode*>(node)->setClippingRegion(Rect(Vec2::ZERO, value));
    }
    NodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

// Scale9SpriteLoader

Node* Scale9SpriteLoader::createNode(Node*, LayoutReader*) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    // Insets are collected for one node at a time. Remembering the newest node and clearing the
    // values keeps the insets of the sprite read before from leaking into this one.
    node_ = sprite;
    for (float& inset : insets_) inset = 0.f;
    return sprite;
}

// Sets the cap insets from the four collected distances. It runs after each new inset and after
// each new picture, so either may come first. Nodes other than the newest are skipped, since the
// distances don't belong to them.
void Scale9SpriteLoader::applyInsets(Node* node) const {
    if (node != node_) return;
    auto* sprite = static_cast<Scale9Sprite*>(node);
    const Size original = sprite->getOriginalSize();
    // With four zeros the sprite keeps the cap insets it has. Otherwise the centre is what the
    // insets leave over: a 100 by 60 picture with left 10, top 5, right 20 and bottom 15 gives
    // Rect(10, 5, 70, 40). Insets wider than the picture, such as 80 and 40 of 100, would give
    // -20, which std::max turns into 0.
    if (insets_[0] == 0.f && insets_[1] == 0.f && insets_[2] == 0.f && insets_[3] == 0.f) return;
    // The centre rectangle: x from the left, y from the top.
    sprite->setCapInsets(Rect(insets_[0], insets_[1], std::max(0.f, original.width - insets_[0] - insets_[2]),
                              std::max(0.f, original.height - insets_[1] - insets_[3])));
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                                     LayoutReader* reader) {
    if (std::string(name) == "spriteFrame") {
        if (value) {
            auto* sprite = static_cast<Scale9Sprite*>(node);
            // Read before the frame changes, so that a size the sprite already had can be put back
            // as its preferred size. With a zero size there is nothing to restore, and the sprite
            // is left as setSpriteFrame makes it.
            const Size size = sprite->getContentSize();
            sprite->setSpriteFrame(value);
            if (size != Size::ZERO) sprite->setPreferredSize(size);
            applyInsets(node);
        }
        return;
    }
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
}

void Scale9SpriteLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                                              LayoutReader* reader) {
    if (std::string(name) == "preferredSize") {
        static_cast<Scale9Sprite*>(node)->setPreferredSize(value);
    } else {
        NodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
    }
}

void Scale9SpriteLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* name, float value,
                                               LayoutReader* reader) {
    // The order matches the indexes applyInsets reads: 0 left, 1 top, 2 right, 3 bottom.
    static const char* const kInsets[] = {"insetLeft", "insetTop", "insetRight", "insetBottom"};
    for (int i = 0; i < 4; ++i) {
        if (std::string(name) == kInsets[i]) {
            // Stored only for the node being read; the property ends here either way and doesn't
            // reach the base.
            if (node == node_) insets_[i] = value;
            applyInsets(node);
            return;
        }
    }
    NodeLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

// LabelLoader

Node* LabelLoader::createNode(Node*, LayoutReader*) { return Label::create(); }

void LabelLoader::onHandlePropTypeText(Node* node, Node* parent, const char* name, const char* value,
                                       LayoutReader* reader) {
    if (std::string(name) == "string") {
        static_cast<Label*>(node)->setString(value);
    } else {
        NodeLoader::onHandlePropTypeText(node, parent, name, value, reader);
    }
}

void LabelLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                          LayoutReader* reader) {
    if (std::string(name) != "fontName") {
        NodeLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
        return;
    }
    auto* label = static_cast<Label*>(node);
    const std::string font = value;
    // A name with something before a lower-case ".ttf" is taken as a font file, anything else as a
    // system font. "a.ttf" has 5 characters and passes; ".ttf" alone has 4 and "A.TTF" differs in
    // case, so both go to setSystemFontName. The length test also keeps size() - 4 from wrapping
    // below zero.
    if (font.size() > 4 && font.compare(font.size() - 4, 4, ".ttf") == 0) {
        // Changed on a copy of the present config, so its other settings carry over.
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = font;
        label->setTTFConfig(config);
    } else {
        label->setSystemFontName(font);
    }
}

void LabelLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                             LayoutReader* reader) {
    if (std::string(name) != "fontSize") {
        NodeLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
        return;
    }
    auto* label = static_cast<Label*>(node);
    // The font in use decides where the size goes: into the TTF config once a font file is set,
    // otherwise to the system font. For a .ttf label fontName therefore has to come before
    // fontSize.
    if (!label->getTTFConfig().fontFilePath.empty()) {
        TTFConfig config = label->getTTFConfig();
        config.fontSize = value;
        label->setTTFConfig(config);
    } else {
        label->setSystemFontSize(value);
    }
}

void LabelLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value, LayoutReader* reader) {
    if (std::string(name) == "dimensions") {
        static_cast<Label*>(node)->setDimensions(value.width, value.height);
    } else {
        NodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
    }
}

void LabelLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                                 LayoutReader* reader) {
    auto* label = static_cast<Label*>(node);
    const std::string n = name;
    // The number is cast straight to the enumerator, so the layout's numbering must follow the
    // enum. The range is part of the match: horizontalAlignment 2 is applied, but 3 fits no branch
    // and goes on to the base handler like an unknown name.
    if (n == "horizontalAlignment" && value >= 0 && value <= 2) {
        label->setHorizontalAlignment(static_cast<TextHAlignment>(value));
    } else if (n == "verticalAlignment" && value >= 0 && value <= 2) {
        label->setVerticalAlignment(static_cast<TextVAlignment>(value));
    } else if (n == "overflow" && value >= 0 && value <= 3) {
        label->setOverflow(static_cast<Label::Overflow>(value));
    } else {
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void LabelLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                         LayoutReader* reader) {
    if (std::string(name) == "textColor") {
        static_cast<Label*>(node)->setTextColor(Color4B(value.r, value.g, value.b, 255));
    } else {
        NodeLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
    }
}

void LabelLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader) {
    if (std::string(name) == "wordWrap") {
        static_cast<Label*>(node)->enableWrap(value);
    } else {
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

// Menus

Node* MenuLoader::createNode(Node*, LayoutReader*) { return Menu::create(); }

void MenuLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value, LayoutReader* reader) {
    if (std::string(name) == "enabled") {
        static_cast<Menu*>(node)->setEnabled(value);
    } else {
        // LayerLoader has no check handler of its own, so this reaches NodeLoader's; naming the
        // direct base keeps the chain whole if it gains one.
        LayerLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

Node* MenuItemLoader::createNode(Node*, LayoutReader*) { return MenuItem::create(); }

void MenuItemLoader::onHandlePropTypeBlock(Node* node, Node* parent, const char* name, BlockData* block,
                                           LayoutReader* reader) {
    if (std::string(name) != "block") {
        NodeLoader::onHandlePropTypeBlock(node, parent, name, block, reader);
        return;
    }
    // Without a target and a handler the item keeps the callback it has. Both are copied into the
    // lambda, which then no longer needs the block; target is a plain pointer that isn't retained,
    // so it must outlive the item's last activation.
    if (block && block->target && block->selMenuHandler) {
        Ref* target = block->target;
        SEL_MenuHandler handler = block->selMenuHandler;
        static_cast<MenuItem*>(node)->setCallback([target, handler](Ref* sender) { (target->*handler)(sender); });
    }
}

void MenuItemLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                           LayoutReader* reader) {
    if (std::string(name) == "isEnabled") {
        static_cast<MenuItem*>(node)->setEnabled(value);
    } else {
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

Node* MenuItemImageLoader::createNode(Node*, LayoutReader*) { return MenuItemImage::create(); }

void MenuItemImageLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                                      LayoutReader* reader) {
    auto* item = static_cast<MenuItemImage*>(node);
    const std::string n = name;
    if (n == "normalSpriteFrame") {
        // A null frame leaves that state's picture as it is and is not passed on.
        if (value) item->setNormalSpriteFrame(value);
    } else if (n == "selectedSpriteFrame") {
        if (value) item->setSelectedSpriteFrame(value);
    } else if (n == "disabledSpriteFrame") {
        if (value) item->setDisabledSpriteFrame(value);
    } else {
        MenuItemLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

// Each name gets a single new loader, autoreleased and then kept alive by the library's RefPtr.
// Running this on a library that already has entries replaces those under the same names, so
// custom loaders for these names have to be registered afterwards.
void registerStandardLoaders(NodeLoaderLibrary& library) {
    library.registerNodeLoader("Node", NodeLoader::loader());
    library.registerNodeLoader("Layer", LayerLoader::loader());
    library.registerNodeLoader("Scene", SceneLoader::loader());
    library.registerNodeLoader("Sprite", SpriteLoader::loader());
    library.registerNodeLoader("LayerColor", LayerColorLoader::loader());
    library.registerNodeLoader("ClippingRectangleNode", ClippingRectangleNodeLoader::loader());
    library.registerNodeLoader("Scale9Sprite", Scale9SpriteLoader::loader());
    library.registerNodeLoader("Label", LabelLoader::loader());
    library.registerNodeLoader("Menu", MenuLoader::loader());
    library.registerNodeLoader("MenuItem", MenuItemLoader::loader());
    library.registerNodeLoader("MenuItemImage", MenuItemImageLoader::loader());
    registerWidgetLoaders(library);
}

}  // namespace engine
