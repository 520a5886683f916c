/*
 * Builds text widgets from the properties of a layout file. Plain properties are set on the Text
 * straight away, and unknown names go to a base loader. Shadow and outline work differently: their
 * flag, colour and opacity, and the shadow's offset, are only stored in the loader, and the blur
 * radius or outline size, when it arrives, applies the stored values in one call. Those properties
 * therefore have to come before it in the file, and because the loader keeps them, a text that
 * omits one gets the value of an earlier text.
 */
#include "qv/stagekit/UiTextLoader.h"

#include <cstring>

#include "engine/scene/Label.h"
#include "engine/ui/Text.h"

namespace qv {

using engine::ui::Text;

namespace {
// Unchecked cast: the node must be a Text, as createNode makes it.
Text* asText(engine::Node* node) { return static_cast<Text*>(node); }
}  // namespace

engine::Node* UiTextLoader::createNode(engine::Node*, engine::LayoutReader*) { return Text::create(); }

void UiTextLoader::onHandlePropTypePoint(engine::Node* node, engine::Node* parent, const char* name,
                                         engine::Vec2 value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "shadowOffset") == 0) {
        // Stored as a Size because that is the form handed to enableShadow; an offset of (2, -2)
        // becomes width 2 and height -2.
        shadowOffset_ = engine::Size(value.x, value.y);
    } else {
        engine::NodeLoader::onHandlePropTypePoint(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* name,
                                        engine::Size value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "textAreaSize") == 0) {
        asText(node)->setTextAreaSize(value);
    } else {
        engine::NodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent, const char* name,
                                              float value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "fontSize") == 0) {
        asText(node)->setFontSize(value);
    } else {
        engine::NodeLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const char* name, int value,
                                           engine::LayoutReader* reader) {
    if (std::strcmp(name, "shadowBlurRadius") == 0) {
        shadowBlurRadius_ = value;
        // The radius triggers the shadow. With the flag on, colour (255, 0, 0), opacity 128 and
        // offset (2, -2) stored, a radius of 3 calls enableShadow with the colour (255, 0, 0,
        // 128), that offset and 3. With the flag off the text is not touched.
        if (shadowEnabled_) {
            asText(node)->enableShadow(engine::Color4B(shadowColor_, shadowOpacity_), shadowOffset_, value);
        }
    } else if (std::strcmp(name, "outlineSize") == 0) {
        outlineSize_ = value;
        // The outline follows the same scheme: its size has to arrive after the flag, colour and
        // opacity. With the flag off nothing is called, so an outline the text already has is not
        // removed here.
        if (outlineEnabled_) {
            asText(node)->enableOutline(engine::Color4B(outlineColor_, outlineOpacity_), value);
        }
    } else {
        NodeV3Loader::onHandlePropTypeInteger(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent, const char* name,
                                                  int value, engine::LayoutReader* reader) {
    Text* text = asText(node);
    if (std::strcmp(name, "overflow") == 0) {
        // Overflow is set on the label that draws the text, not through the Text. The number is
        // cast without a range check, here and for both alignments, so the file has to hold a
        // value of the matching enum.
        text->getVirtualRenderer()->setOverflow(static_cast<engine::Label::Overflow>(value));
    } else if (std::strcmp(name, "textHorizontalAlignment") == 0) {
        text->setTextHorizontalAlignment(static_cast<engine::TextHAlignment>(value));
    } else if (std::strcmp(name, "textVerticalAlignment") == 0) {
        text->setTextVerticalAlignment(static_cast<engine::TextVAlignment>(value));
    } else {
        UiWidgetLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* name, bool value,
                                         engine::LayoutReader* reader) {
    Text* text = asText(node);
    if (std::strcmp(name, "shadowEnabled") == 0) {
        // Only recorded: turning the flag on after the blur radius has arrived adds no shadow to
        // this text.
        shadowEnabled_ = value;
    } else if (std::strcmp(name, "outlineEnabled") == 0) {
        outlineEnabled_ = value;
    } else if (std::strcmp(name, "wordWrap") == 0) {
        text->getVirtualRenderer()->enableWrap(value);
    } else if (std::strcmp(name, "lineBreakWithoutSpace") == 0) {
        text->getVirtualRenderer()->setLineBreakWithoutSpace(value);
    } else if (std::strcmp(name, "touchScaleChangeEnabled") == 0) {
        text->setTouchScaleChangeEnabled(value);
    } else {
        UiWidgetLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* name,
                                        std::uint8_t value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "shadowOpacity") == 0) {
        // Becomes the alpha of the shadow colour when the blur radius arrives.
        shadowOpacity_ = value;
    } else if (std::strcmp(name, "outlineOpacity") == 0) {
        outlineOpacity_ = value;
    } else {
        NodeV3Loader::onHandlePropTypeByte(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* name,
                                          engine::Color3B value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "textColor") == 0) {
        // The property carries no alpha, so the text colour is set fully opaque.
        asText(node)->setTextColor(engine::Color4B(value, 255));
    } else if (std::strcmp(name, "shadowColor") == 0) {
        shadowColor_ = value;
    } else if (std::strcmp(name, "outlineColor") == 0) {
        outlineColor_ = value;
    } else {
        NodeV3Loader::onHandlePropTypeColor3(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeText(engine::Node* node, engine::Node* parent, const char* name,
                                        const char* value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "string") == 0) {
        asText(node)->setString(value);
    } else {
        engine::NodeLoader::onHandlePropTypeText(node, parent, name, value, reader);
    }
}

void UiTextLoader::onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const char* name,
                                           const char* value, engine::LayoutReader* reader) {
    if (std::strcmp(name, "fontName") == 0) {
        asText(node)->setFontName(value);
    } else {
        engine::NodeLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
    }
}

}  // namespace qv
