/*
 * Fills a plain node from layout properties. Each handler takes one type of value, compares the
 * property name with those it knows and calls the matching setter. Other names, and types a plain
 * node has no use for, end in unknownProperty, which leaves the node as it was and lets the read
 * go on. Sprite frames are looked up separately, before their handler is called, from an image
 * file or a sheet.
 */
#include "engine/layout/NodeLoader.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

NodeLoader* NodeLoader::loader() {
    auto* made = new NodeLoader();
    made->autorelease();
    return made;
}

// Parent and reader are not needed for a plain node; the builder attaches a child itself once its
// subtree is read.
Node* NodeLoader::createNode(Node*, LayoutReader*) { return Node::create(); }

void NodeLoader::unknownProperty(const char* type, const char* name, LayoutReader* reader) const {
    // Standard properties this engine does not model are skipped quietly; the reader logs
    // only what breaks a file.
    (void)type;
    (void)name;
    (void)reader;
}

// The name is copied into a std::string because == on two C strings would compare addresses, not
// letters.
void NodeLoader::onHandlePropTypeCheck(Node* node, Node*, const char* name, bool value, LayoutReader* reader) {
    const std::string n = name;
    if (n == "visible") {
        node->setVisible(value);
    } else if (n == "ignoreAnchorPointForPosition") {
        node->setIgnoreAnchorPointForPosition(value);
    } else {
        unknownProperty("check", name, reader);
    }
}

void NodeLoader::onHandlePropTypeByte(Node* node, Node*, const char* name, std::uint8_t value, LayoutReader* reader) {
    if (std::string(name) == "opacity") {
        node->setOpacity(value);
    } else {
        unknownProperty("byte", name, reader);
    }
}

void NodeLoader::onHandlePropTypeColor3(Node* node, Node*, const char* name, Color3B value, LayoutReader* reader) {
    if (std::string(name) == "color") {
        node->setColor(value);
    } else {
        unknownProperty("color", name, reader);
    }
}

// The value's type picks the handler, so "tag" or "localZOrder" given as a float would not be
// found and would be skipped.
void NodeLoader::onHandlePropTypeInteger(Node* node, Node*, const char* name, int value, LayoutReader* reader) {
    const std::string n = name;
    if (n == "tag") {
        node->setTag(value);
    } else if (n == "localZOrder") {
        node->setLocalZOrder(value);
    } else {
        unknownProperty("integer", name, reader);
    }
}

void NodeLoader::onHandlePropTypeIntegerLabeled(Node*, Node*, const char* name, int, LayoutReader* reader) {
    unknownProperty("integerLabeled", name, reader);
}

void NodeLoader::onHandlePropTypePoint(Node* node, Node*, const char* name, Vec2 value, LayoutReader* reader) {
    const std::string n = name;
    if (n == "anchorPoint") {
        node->setAnchorPoint(value);
    } else if (n == "scale") {
        // One pair sets both axes: (2, 0.5) doubles the width and halves the height.
        node->setScale(value.x, value.y);
    } else {
        unknownProperty("point", name, reader);
    }
}

void NodeLoader::onHandlePropTypePosition(Node* node, Node*, const char* name, Vec2 value, LayoutReader* reader) {
    if (std::string(name) == "position") {
        // Set as given, without consulting the container size.
        node->setPosition(value);
    } else {
        unknownProperty("position", name, reader);
    }
}

void NodeLoader::onHandlePropTypeSize(Node* node, Node*, const char* name, Size value, LayoutReader* reader) {
    if (std::string(name) == "contentSize") {
        node->setContentSize(value);
    } else {
        unknownProperty("size", name, reader);
    }
}

void NodeLoader::onHandlePropTypeFloat(Node* node, Node*, const char* name, float value, LayoutReader* reader) {
    const std::string n = name;
    if (n == "rotation") {
        node->setRotation(value);
    } else if (n == "scaleX") {
        // Touches the same scale as the "scale" point property, so if a file gives both, the later
        // one wins for this axis.
        node->setScaleX(value);
    } else if (n == "scaleY") {
        node->setScaleY(value);
    } else if (n == "globalZOrder") {
        node->setGlobalZOrder(value);
    } else {
        unknownProperty("float", name, reader);
    }
}

// The value dropped here already carries the reader's resolution scale, so an override must not
// apply it again.
void NodeLoader::onHandlePropTypeFloatScale(Node*, Node*, const char* name, float, LayoutReader* reader) {
    unknownProperty("floatScale", name, reader);
}

void NodeLoader::onHandlePropTypeText(Node*, Node*, const char* name, const char*, LayoutReader* reader) {
    unknownProperty("text", name, reader);
}

void NodeLoader::onHandlePropTypeString(Node* node, Node*, const char* name, const char* value, LayoutReader* reader) {
    if (std::string(name) == "name") {
        node->setName(value);
    } else {
        unknownProperty("string", name, reader);
    }
}

void NodeLoader::onHandlePropTypeFontTTF(Node*, Node*, const char* name, const char*, LayoutReader* reader) {
    unknownProperty("fontTTF", name, reader);
}

// The frame was looked up before this call, so its image or sheet may have been loaded although
// the property is ignored.
void NodeLoader::onHandlePropTypeSpriteFrame(Node*, Node*, const char* name, SpriteFrame*, LayoutReader* reader) {
    unknownProperty("spriteFrame", name, reader);
}

// The block can be null when the selector was not resolved; an override has to check before
// reading it.
void NodeLoader::onHandlePropTypeBlock(Node*, Node*, const char* name, BlockData*, LayoutReader* reader) {
    unknownProperty("block", name, reader);
}

void NodeLoader::onHandlePropTypeBlockControl(Node*, Node*, const char* name, BlockControlData*,
                                              LayoutReader* reader) {
    unknownProperty("blockControl", name, reader);
}

// An empty sheet name means the frame name is an image file; otherwise it names a frame within the
// sheet. Null means there is no frame to show.
SpriteFrame* NodeLoader::parsePropTypeSpriteFrame(Node*, Node*, LayoutReader* reader, const std::string& spriteSheet,
                                                  const std::string& frameName) {
    if (frameName.empty()) {
        return nullptr;
    }
    if (spriteSheet.empty()) {
        // A plain image file: the whole texture is the frame.
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(reader->getCCBRootPath() + frameName);
        if (!texture) {
            return nullptr;
        }
        const Size size = texture->getContentSize();
        // Covers the texture from its origin: a 64 by 32 image gives Rect(0, 0, 64, 32).
        return SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
    }
    // The parts are joined as they stand, so a root path naming a folder has to end in its
    // separator: "ui/" and "icons.plist" give "ui/icons.plist".
    const std::string sheet = reader->getCCBRootPath() + spriteSheet;
    auto& loaded = reader->getLoadedSpriteSheet();
    // The set belongs to the reader and outlasts a single read, so many nodes sharing a sheet load
    // it once. The key includes the root path, so the same sheet name under another root is loaded
    // separately.
    if (loaded.count(sheet) == 0) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        loaded.insert(sheet);
    }
    // The lookup goes by frame name alone, so names need to be distinct across the sheets in use.
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
}

}  // namespace engine
