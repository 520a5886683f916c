/*
 * Builds buttons from the properties of a layout file: each handler compares the property name,
 * applies the ones a button knows and passes the rest to a base loader. Images take two steps that
 * share state in the loader. parsePropTypeSpriteFrame records a name and a kind, and
 * onHandlePropTypeSpriteFrame loads the button's image from that record, so the parse of a
 * property has to come right before its handler. Both steps skip the button's images while the
 * enabled flag is off, so that flag has to arrive before the images it governs.
 */
#include "qv/stagekit/UiButtonLoader.h"

#include <cstring>

#include "engine/director/Director.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"

namespace qv {

using engine::ui::Button;
using engine::ui::Widget;

namespace {
// The cast is unchecked: the node must be one that createNode made, or another Button, since a
// different type would give undefined behaviour.
Button* asButton(engine::Node* node) { return static_cast<Button*>(node); }
}  // namespace

engine::Node* UiButtonLoader::createNode(engine::Node*, engine::LayoutReader*) { return Button::create(); }

// Turns the sheet and frame names of a property into a sprite frame and records what to load. With
// a sheet, the frame name is recorded with kind 1; without one, the root path plus the frame name
// is recorded with kind 0. With the flag off or an empty frame name it returns null and leaves the
// earlier record as it was.
engine::SpriteFrame* UiButtonLoader::parsePropTypeSpriteFrame(engine::Node*, engine::Node*,
                                                              engine::LayoutReader* reader,
                                                              const std::string& spriteSheet,
                                                              const std::string& frameName) {
    if (!spriteFrameEnabled_ || frameName.empty()) {
        return nullptr;
    }
    if (!spriteSheet.empty()) {
        const std::string sheet = reader->getCCBRootPath() + spriteSheet;
        // The reader's set holds full sheet paths, so a sheet that several buttons use is added to
        // the frame cache here only the first time.
        auto& loaded = reader->getLoadedSpriteSheet();
        if (loaded.count(sheet) == 0) {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
            loaded.insert(sheet);
        }
        // The bare frame name is kept, without the root path, because the cache looks frames up by
        // name alone.
        textureName_ = frameName;
        textureKind_ = 1;
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    }
    const std::string path = reader->getCCBRootPath() + frameName;
    // Recorded before the texture loads, so the record is set even when the load fails and null is
    // returned.
    textureName_ = path;
    textureKind_ = 0;
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture) {
        return nullptr;
    }
    // The frame covers the whole texture: one of 128 x 64 gives the rectangle (0, 0, 128, 64).
    const engine::Size size = texture->getContentSize();
    return engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, size.width, size.height));
}

void UiButtonLoader::onHandlePropTypePoint(engine::Node* node, engine::Node* parent, const char* name,
                                           engine::Vec2 value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "titleAnchorPoint") == 0) {
        // A button always has its title label by now: the button makes it when it is created.
        if (engine::Label* title = asButton(node)->getTitleRenderer()) {
            title->setAnchorPoint(value);
        }
    } else {
        engine::NodeLoader::onHandlePropTypePoint(node, parent, name, value, reader);
    }
}

void UiButtonLoader::onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const char* name, float value,
                                           engine::LayoutReader* reader) {
    if (std::strcmp(name, "zoomScale") == 0) {
        asButton(node)->setZoomScale(value);
    } else {
        engine::NodeLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
    }
}

void UiButtonLoader::onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent, const char* name,
                                                float value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "titleFontSize") == 0) {
        asButton(node)->setTitleFontSize(value);
    } else {
        engine::NodeLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
    }
}

void UiButtonLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                                           engine::LayoutReader* reader) {
    if (std::strcmp(name, "scale9Enabled") == 0) {
        asButton(node)->setScale9Enabled(value);  // virtual: a derived button's own version runs
    } else if (std::strcmp(name, "pressedActionEnabled") == 0) {
        asButton(node)->setPressedActionEnabled(value);
    } else if (std::strcmp(name, "normalSpriteFrameEnabled") == 0 || std::strcmp(name, "pressedSpriteFrameEnabled") == 0 ||
               std::strcmp(name, "disabledSpriteFrameEnabled") == 0) {
        // Three names share one flag, so the last to arrive decides for the images that follow:
        // true for normal and then false for pressed leaves later images unloaded.
        spriteFrameEnabled_ = value;
    } else {
        UiWidgetLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

void UiButtonLoader::onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent, const char* name,
                                                 engine::SpriteFrame* value, engine::LayoutReader* reader) {
    const auto kind = textureKind_ == 1 ? Widget::TextureResType::PLIST : Widget::TextureResType::LOCAL;
    // The images load by the recorded name, not from the frame handed in.
    if (std::strcmp(name, "normalSpriteFrame") == 0) {
        // With the flag off the property is dropped here, not passed to the base loader, and this
        // handler leaves the button's image alone.
        if (spriteFrameEnabled_) {
            asButton(node)->loadTextureNormal(textureName_, kind);
        }
    } else if (std::strcmp(name, "pressedSpriteFrame") == 0) {
        if (spriteFrameEnabled_) {
            asButton(node)->loadTexturePressed(textureName_, kind);
        }
    } else if (std::strcmp(name, "disabledSpriteFrame") == 0) {
        if (spriteFrameEnabled_) {
            asButton(node)->loadTextureDisabled(textureName_, kind);
        }
    } else {
        engine::NodeLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

void UiButtonLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name,
                                            engine::Color3B value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "titleColor") == 0) {
        asButton(node)->setTitleColor(value);
    } else {
        NodeV3Loader::onHandlePropTypeColor3(node, parent, name, value, reader);
    }
}

void UiButtonLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const char* name,
                                            const char* value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "titleText") == 0) {
        asButton(node)->setTitleText(value);
    } else {
        engine::NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
    }
}

void UiButtonLoader::onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const char* name,
                                             const char* value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "titleFontName") == 0) {
        asButton(node)->setTitleFontName(value);
    } else {
        engine::NodeLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
    }
}

}  // namespace qv
