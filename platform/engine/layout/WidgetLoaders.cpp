/*
 * Builds the ui widgets and the control button from a layout and applies their properties. A
 * property enters at the handler of the node's own loader, which compares the name and calls a
 * setter or hands it down: a sizeType on a scroll view passes ScrollViewLoader and LayoutLoader
 * before WidgetLoader takes it. ControlButtonLoader stands apart and falls back to NodeLoader at
 * once. The handlers work only through their arguments, so one loader can serve many nodes, but
 * the node must be of the class the loader creates, as the casts are unchecked.
 */
#include "engine/layout/WidgetLoaders.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
using ui::Widget;

// Compares characters, where == on two const char pointers would compare addresses. The match is
// exact, including case, and name must not be null, because std::string can't be built from a null
// pointer.
bool is(const char* name, const char* known) {
    return std::string(name) == known;
}

// Turns a distance into a share of the container, per axis: (50, 30) in 200 by 100 gives (0.25,
// 0.3). An axis whose length is zero or negative gives 0, which avoids a division by zero; (50,
// 30) in 200 by 0 gives (0.25, 0).
Vec2 fraction(const Vec2& value, const Size& of) {
    return {of.width > 0.f ? value.x / of.width : 0.f, of.height > 0.f ? value.y / of.height : 0.f};
}

Color4B opaque(const Color3B& c) {
    return Color4B(c.r, c.g, c.b, 255);
}

// Labelled integers that name an enumerator: out-of-range values are refused with an error.
template <class E>
bool enumValue(int value, int count, E& out, const char* name, LayoutReader* reader) {
    // count is the number of enumerators, which must run from 0 without gaps: with a count of 3
    // the values 0 to 2 pass and 3 is refused. A refused property still counts as handled, since
    // it is logged here and the callers don't pass it to a base. out is then left unset, so it may
    // be read only after true.
    if (value < 0 || value >= count) {
        logError("layout %s, node %s: property \"%s\" has no value %d; skipped",
                 reader->getCurrentFileName().c_str(), reader->getCurrentNodePath().c_str(), name, value);
        return false;
    }
    out = static_cast<E>(value);
    return true;
}
}  // namespace

// WidgetLoader

Node* WidgetLoader::createNode(Node*, LayoutReader*) {
    return Widget::create();
}

void WidgetLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                         LayoutReader* reader) {
    auto* widget = static_cast<Widget*>(node);
    // The names are tried in turn and only the last else reaches the base, so a name matched here
    // never gets to NodeLoader.
    if (is(name, "enabled"))
        widget->setEnabled(value);
    else if (is(name, "bright"))
        widget->setBright(value);
    else if (is(name, "highlighted"))
        widget->setHighlighted(value);
    else if (is(name, "touchEnabled"))
        widget->setTouchEnabled(value);
    else if (is(name, "swallowTouches"))
        widget->setSwallowTouches(value);
    else if (is(name, "propagateTouchEvents"))
        widget->setPropagateTouchEvents(value);
    else if (is(name, "ignoreContentAdaptWithSize"))
        widget->ignoreContentAdaptWithSize(value);
    else if (is(name, "focusEnabled"))
        widget->setFocusEnabled(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

void WidgetLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                                  LayoutReader* reader) {
    auto* widget = static_cast<Widget*>(node);
    // Percentages are shares of this size, the one the reader's animation manager gives for the
    // parent. It is fetched before the name is looked at, so properties that end in the base
    // handler ask for it too.
    const Size container = reader->getAnimationManager()->getContainerSize(parent);
    // At (50, 30) in a 200 by 100 container, switching to PERCENT stores (0.25, 0.3), which
    // matches where the widget was placed. The position must therefore be set before this property
    // is handled.
    if (is(name, "positionType")) {
        Widget::PositionType type;
        if (!enumValue(value, 2, type, name, reader))
            return;
        // The percent comes from where the widget stands now, within its container.
        if (type == Widget::PositionType::PERCENT)
            widget->setPositionPercent(fraction(widget->getPosition(), container));
        // Switched last, when the percent already fits the present position; the other way round
        // the widget would briefly be in percent mode with an old value. The other type leaves the
        // percent alone.
        widget->setPositionType(type);
    } else if (is(name, "sizeType")) {
        Widget::SizeType type;
        if (!enumValue(value, 2, type, name, reader))
            return;
        // The same conversion for the size: 100 by 50 in a container of 400 by 200 is stored as
        // (0.25, 0.25). The content size must be in place by now; it goes into a Vec2 because
        // fraction takes one.
        const Size size = widget->getContentSize();
        if (type == Widget::SizeType::PERCENT)
            widget->setSizePercent(fraction(Vec2(size.width, size.height), container));
        widget->setSizeType(type);
    } else {
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void WidgetLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                                         LayoutReader* reader) {
    auto* widget = static_cast<Widget*>(node);
    // Both values are shares of the container, the unit fraction gives, so 0.5 means half.
    // Switching positionType or sizeType to PERCENT writes a percent of its own, so a value given
    // here lasts only if it comes after that switch.
    if (is(name, "positionPercent"))
        widget->setPositionPercent(value);
    else if (is(name, "sizePercent"))
        widget->setSizePercent(value);
    else
        NodeLoader::onHandlePropTypePoint(node, parent, name, value, reader);
}

void WidgetLoader::onHandlePropTypeBlock(Node* node, Node* parent, const char* name, BlockData* block,
                                         LayoutReader* reader) {
    if (!is(name, "block")) {
        NodeLoader::onHandlePropTypeBlock(node, parent, name, block, reader);
        return;
    }
    // A block that is null or lacks its target or selector adds no listener, and the property
    // still ends here.
    if (block && block->target && block->selMenuHandler) {
        // Copied out so that the lambda doesn't refer to the block once this call is over. The
        // target is held as a plain pointer without a reference, so it must live for as long as
        // the widget can be clicked.
        Ref* target = block->target;
        SEL_MenuHandler handler = block->selMenuHandler;
        static_cast<Widget*>(node)->addClickEventListener(
            [target, handler](Ref* sender) { (target->*handler)(sender); });
    }
}

// LayoutLoader

Node* LayoutLoader::createNode(Node*, LayoutReader*) {
    return ui::Layout::create();
}

void LayoutLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                         LayoutReader* reader) {
    if (is(name, "clippingEnabled"))
        static_cast<ui::Layout*>(node)->setClippingEnabled(value);
    else
        WidgetLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

void LayoutLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                                  LayoutReader* reader) {
    if (is(name, "backgroundColorType")) {
        ui::Layout::BackGroundColorType type;
        // A value outside 0 to 2 is logged by enumValue, and the node keeps its present type.
        if (enumValue(value, 3, type, name, reader))
            static_cast<ui::Layout*>(node)->setBackGroundColorType(type);
    } else {
        WidgetLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void LayoutLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                                         LayoutReader* reader) {
    if (is(name, "backgroundColorVector"))
        static_cast<ui::Layout*>(node)->setBackGroundColorVector(value);
    else
        WidgetLoader::onHandlePropTypePoint(node, parent, name, value, reader);
}

void LayoutLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                          LayoutReader* reader) {
    auto* layout = static_cast<ui::Layout*>(node);
    // The one-argument call sets the plain colour, the two-argument call the two ends of a
    // gradient. The ends arrive as separate properties, so each is set together with the other end
    // read back from the node: after start A and then end B the calls are (A, old end) and (A, B),
    // and the reverse order finishes with the same pair.
    if (is(name, "backgroundColor")) {
        layout->setBackGroundColor(value);
    } else if (is(name, "backgroundStartColor")) {
        layout->setBackGroundColor(value, layout->getBackGroundEndColor());
    } else if (is(name, "backgroundEndColor")) {
        layout->setBackGroundColor(layout->getBackGroundStartColor(), value);
    } else {
        WidgetLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
    }
}

void LayoutLoader::onHandlePropTypeByte(Node* node, Node* parent, const char* name, std::uint8_t value,
                                        LayoutReader* reader) {
    // Opacity comes as a property of its own, since the background colours carry no alpha.
    if (is(name, "backgroundColorOpacity"))
        static_cast<ui::Layout*>(node)->setBackGroundColorOpacity(value);
    else
        WidgetLoader::onHandlePropTypeByte(node, parent, name, value, reader);
}

// TextLoader

Node* TextLoader::createNode(Node*, LayoutReader*) {
    return ui::Text::create();
}

void TextLoader::onHandlePropTypeText(Node* node, Node* parent, const char* name, const char* value,
                                      LayoutReader* reader) {
    if (is(name, "string"))
        static_cast<ui::Text*>(node)->setString(value);
    else
        WidgetLoader::onHandlePropTypeText(node, parent, name, value, reader);
}

void TextLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                         LayoutReader* reader) {
    // The name is passed on whole, whether it is a font file or a system font. LabelLoader tells
    // the two apart itself; this loader doesn't.
    if (is(name, "fontName"))
        static_cast<ui::Text*>(node)->setFontName(value);
    else
        WidgetLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
}

void TextLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                            LayoutReader* reader) {
    // Already scaled by the reader, so no factor is applied here.
    if (is(name, "fontSize"))
        static_cast<ui::Text*>(node)->setFontSize(value);
    else
        WidgetLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
}

void TextLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                        LayoutReader* reader) {
    if (is(name, "textColor"))
        static_cast<ui::Text*>(node)->setTextColor(opaque(value));
    else
        WidgetLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
}

void TextLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                                      LayoutReader* reader) {
    if (is(name, "textAreaSize"))
        static_cast<ui::Text*>(node)->setTextAreaSize(value);
    else
        WidgetLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void TextLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                                LayoutReader* reader) {
    auto* text = static_cast<ui::Text*>(node);
    // These names carry a "text" prefix that LabelLoader's horizontalAlignment and
    // verticalAlignment lack, so such a property can't be moved from a Label node to a UIText node
    // unchanged.
    if (is(name, "textHorizontalAlignment")) {
        TextHAlignment alignment;
        if (enumValue(value, 3, alignment, name, reader))
            text->setTextHorizontalAlignment(alignment);
    } else if (is(name, "textVerticalAlignment")) {
        TextVAlignment alignment;
        if (enumValue(value, 3, alignment, name, reader))
            text->setTextVerticalAlignment(alignment);
    } else if (is(name, "overflow")) {
        Label::Overflow overflow;
        // Overflow is set on the label inside the widget, as is wordWrap in the check handler.
        // Four values are allowed here, against three for each alignment.
        if (enumValue(value, 4, overflow, name, reader))
            text->getVirtualRenderer()->setOverflow(overflow);
    } else {
        WidgetLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void TextLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                       LayoutReader* reader) {
    auto* text = static_cast<ui::Text*>(node);
    if (is(name, "touchScaleChangeEnabled"))
        text->setTouchScaleChangeEnabled(value);
    else if (is(name, "wordWrap"))
        text->getVirtualRenderer()->enableWrap(value);
    else
        WidgetLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

// ButtonLoader

Node* ButtonLoader::createNode(Node*, LayoutReader*) {
    // Touch is switched on at creation, before properties are handled, so a touchEnabled of false
    // in the layout still has the last word.
    ui::Button* button = ui::Button::create();
    if (button)
        button->setTouchEnabled(true);
    return button;
}

void ButtonLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                         LayoutReader* reader) {
    auto* button = static_cast<ui::Button*>(node);
    if (is(name, "scale9Enabled"))
        button->setScale9Enabled(value);
    else if (is(name, "pressedActionEnabled"))
        button->setPressedActionEnabled(value);
    else
        WidgetLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

void ButtonLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name, SpriteFrame* value,
                                               LayoutReader* reader) {
    auto* button = static_cast<ui::Button*>(node);
    // Each state has its own picture. A null frame is dropped without touching the picture in
    // place, and it doesn't go to the base, since the name itself was known.
    if (is(name, "normalSpriteFrame")) {
        if (value)
            button->loadTextureNormal(value);
    } else if (is(name, "pressedSpriteFrame")) {
        if (value)
            button->loadTexturePressed(value);
    } else if (is(name, "disabledSpriteFrame")) {
        if (value)
            button->loadTextureDisabled(value);
    } else {
        WidgetLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

void ButtonLoader::onHandlePropTypeText(Node* node, Node* parent, const char* name, const char* value,
                                        LayoutReader* reader) {
    if (is(name, "titleText"))
        static_cast<ui::Button*>(node)->setTitleText(value);
    else
        WidgetLoader::onHandlePropTypeText(node, parent, name, value, reader);
}

void ButtonLoader::onHandlePropTypeString(Node* node, Node* parent, const char* name, const char* value,
                                          LayoutReader* reader) {
    // The title is accepted as a string property as well as a text property, so either type in the
    // layout gives the same result.
    if (is(name, "titleText"))
        static_cast<ui::Button*>(node)->setTitleText(value);
    else
        WidgetLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

void ButtonLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name, const char* value,
                                           LayoutReader* reader) {
    if (is(name, "titleFontName"))
        static_cast<ui::Button*>(node)->setTitleFontName(value);
    else
        WidgetLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
}

void ButtonLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                              LayoutReader* reader) {
    if (is(name, "titleFontSize"))
        static_cast<ui::Button*>(node)->setTitleFontSize(value);
    else
        WidgetLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
}

void ButtonLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                          LayoutReader* reader) {
    // Unlike TextLoader's textColor, the three-part colour is passed as it is, without an added
    // alpha.
    if (is(name, "titleColor"))
        static_cast<ui::Button*>(node)->setTitleColor(value);
    else
        WidgetLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
}

void ButtonLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                                         LayoutReader* reader) {
    auto* button = static_cast<ui::Button*>(node);
    // Applied to the title's own label. A button that has no title label at this point ignores the
    // value, and nothing here keeps it for later.
    if (is(name, "titleAnchorPoint")) {
        if (Label* title = button->getTitleRenderer())
            title->setAnchorPoint(value);
    } else {
        WidgetLoader::onHandlePropTypePoint(node, parent, name, value, reader);
    }
}

void ButtonLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* name, float value,
                                         LayoutReader* reader) {
    if (is(name, "zoomScale"))
        static_cast<ui::Button*>(node)->setZoomScale(value);
    else
        WidgetLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

// ImageViewLoader

Node* ImageViewLoader::createNode(Node*, LayoutReader*) {
    return ui::ImageView::create();
}

void ImageViewLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name,
                                                  SpriteFrame* value, LayoutReader* reader) {
    // A null frame keeps the present image and ends here.
    if (is(name, "spriteFrame")) {
        if (value)
            static_cast<ui::ImageView*>(node)->loadTexture(value);
    } else {
        WidgetLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

void ImageViewLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                            LayoutReader* reader) {
    if (is(name, "scale9Enabled"))
        static_cast<ui::ImageView*>(node)->setScale9Enabled(value);
    else
        WidgetLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

// LoadingBarLoader

Node* LoadingBarLoader::createNode(Node*, LayoutReader*) {
    return ui::LoadingBar::create();
}

void LoadingBarLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name,
                                                   SpriteFrame* value, LayoutReader* reader) {
    if (is(name, "spriteFrame")) {
        if (value)
            static_cast<ui::LoadingBar*>(node)->loadTexture(value);
    } else {
        WidgetLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

void LoadingBarLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* name, float value,
                                             LayoutReader* reader) {
    // No range check is made here, so 150 reaches setPercent as 150.
    if (is(name, "percent"))
        static_cast<ui::LoadingBar*>(node)->setPercent(value);
    else
        WidgetLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

void LoadingBarLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                                      LayoutReader* reader) {
    // ScrollViewLoader uses the name direction too, but for another enum: two values here, four
    // there. A 2 is refused for a loading bar and accepted for a scroll view.
    if (is(name, "direction")) {
        ui::LoadingBar::Direction direction;
        if (enumValue(value, 2, direction, name, reader))
            static_cast<ui::LoadingBar*>(node)->setDirection(direction);
    } else {
        WidgetLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void LoadingBarLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                             LayoutReader* reader) {
    if (is(name, "scale9Enabled"))
        static_cast<ui::LoadingBar*>(node)->setScale9Enabled(value);
    else
        WidgetLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

// ScrollViewLoader

Node* ScrollViewLoader::createNode(Node*, LayoutReader*) {
    return ui::ScrollView::create();
}

void ScrollViewLoader::onHandlePropTypeIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                                      LayoutReader* reader) {
    if (is(name, "direction")) {
        ui::ScrollView::Direction direction;
        if (enumValue(value, 4, direction, name, reader))
            static_cast<ui::ScrollView*>(node)->setDirection(direction);
    } else {
        LayoutLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                             LayoutReader* reader) {
    auto* view = static_cast<ui::ScrollView*>(node);
    // Other check names, such as clippingEnabled or touchEnabled, fall through to LayoutLoader and
    // from there to WidgetLoader.
    if (is(name, "bounceEnabled"))
        view->setBounceEnabled(value);
    else if (is(name, "scrollBarEnabled"))
        view->setScrollBarEnabled(value);
    else
        LayoutLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

void ScrollViewLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                                            LayoutReader* reader) {
    // The inner container's size is separate from the view's own contentSize, which falls through
    // to the base.
    if (is(name, "innerContainerSize"))
        static_cast<ui::ScrollView*>(node)->setInnerContainerSize(value);
    else
        LayoutLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void ScrollViewLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                                             LayoutReader* reader) {
    if (is(name, "scrollBarPositionFromCorner"))
        static_cast<ui::ScrollView*>(node)->setScrollBarPositionFromCorner(value);
    else
        LayoutLoader::onHandlePropTypePoint(node, parent, name, value, reader);
}

// PageViewLoader

Node* PageViewLoader::createNode(Node*, LayoutReader*) {
    return ui::PageView::create();
}

void PageViewLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                           LayoutReader* reader) {
    // Other names go to LayoutLoader and not to ScrollViewLoader, so bounceEnabled and
    // scrollBarEnabled are not matched on this path.
    if (is(name, "indicatorEnabled"))
        static_cast<ui::PageView*>(node)->setIndicatorEnabled(value);
    else
        LayoutLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

// ControlButtonLoader

namespace {
using State = ui::Control::State;

// Splits a name into the given prefix and a state: titleNormal with the prefix "title" leaves
// "Normal", so the state is NORMAL. With the same prefix titleColorNormal leaves "ColorNormal",
// which is no state, and the result is false. That lets "title" and "titleColor" serve as prefixes
// side by side.
bool stateSuffix(const std::string& name, const std::string& prefix, State& state) {
    // A name shorter than the prefix fails here as well, since compare stops at the end of the
    // name and reports a difference. Past this line the name is at least as long as the prefix, so
    // substr can't throw; at equal length the rest is empty and matches no state.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    if (rest == "Normal")
        state = State::NORMAL;
    else if (rest == "Highlighted")
        state = State::HIGH_LIGHTED;
    else if (rest == "Disabled")
        state = State::DISABLED;
    else if (rest == "Selected")
        state = State::SELECTED;
    else
        return false;
    // state is written only when true is returned; on false it is still as the caller left it.
    return true;
}
}  // namespace

Node* ControlButtonLoader::createNode(Node*, LayoutReader*) {
    return ui::ControlButton::create();
}

void ControlButtonLoader::onHandlePropTypeString(Node* node, Node* parent, const char* name,
                                                 const char* value, LayoutReader* reader) {
    // Has no value until stateSuffix returns true, so it is read in that branch alone.
    State state;
    if (stateSuffix(name, "title", state))
        static_cast<ui::ControlButton*>(node)->setTitleForState(value, state);
    else
        NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeFontTTF(Node* node, Node* parent, const char* name,
                                                  const char* value, LayoutReader* reader) {
    // Unlike the titles, title colours and backgrounds, the font is set once for the button, with
    // no state in the name.
    if (is(name, "titleFontName"))
        static_cast<ui::ControlButton*>(node)->setTitleFontName(value);
    else
        NodeLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeFloatScale(Node* node, Node* parent, const char* name, float value,
                                                     LayoutReader* reader) {
    if (is(name, "titleFontSize"))
        static_cast<ui::ControlButton*>(node)->setTitleFontSize(value);
    else
        NodeLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeColor3(Node* node, Node* parent, const char* name, Color3B value,
                                                 LayoutReader* reader) {
    State state;
    if (stateSuffix(name, "titleColor", state))
        static_cast<ui::ControlButton*>(node)->setTitleColorForState(value, state);
    else
        NodeLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(Node* node, Node* parent, const char* name,
                                                      SpriteFrame* value, LayoutReader* reader) {
    State state;
    if (stateSuffix(name, "backgroundSpriteFrame", state)) {
        // A name with a valid state ends here even when the frame is null; that state's background
        // then stays as it was.
        if (value)
            static_cast<ui::ControlButton*>(node)->setBackgroundSpriteFrameForState(value, state);
    } else {
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* name, Size value,
                                               LayoutReader* reader) {
    if (is(name, "preferredSize"))
        static_cast<ui::ControlButton*>(node)->setPreferredSize(value);
    else
        NodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* name, Vec2 value,
                                                LayoutReader* reader) {
    if (is(name, "labelAnchorPoint"))
        static_cast<ui::ControlButton*>(node)->setLabelAnchorPoint(value);
    else
        NodeLoader::onHandlePropTypePoint(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* name, bool value,
                                                LayoutReader* reader) {
    auto* button = static_cast<ui::ControlButton*>(node);
    // enabled is matched here because there is no WidgetLoader beneath this loader; touchEnabled,
    // say, would go on to NodeLoader.
    if (is(name, "zoomOnTouchDown"))
        button->setZoomOnTouchDown(value);
    else if (is(name, "enabled"))
        button->setEnabled(value);
    else if (is(name, "selected"))
        button->setSelected(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeBlockControl(Node* node, Node* parent, const char* name,
                                                       BlockControlData* block, LayoutReader* reader) {
    if (!is(name, "ccControl")) {
        NodeLoader::onHandlePropTypeBlockControl(node, parent, name, block, reader);
        return;
    }
    // Target, selector and events are passed on as the block gives them. If the block, its target
    // or its selector is missing, nothing is attached; the events themselves aren't checked.
    if (block && block->target && block->selCCControlHandler) {
        static_cast<ui::ControlButton*>(node)->addTargetWithActionForControlEvents(
            block->target, block->selCCControlHandler, block->controlEvents);
    }
}

// The strings are the class names layouts use, so changing one leaves nodes with the old name
// without this loader. The UI prefix keeps a name such as UIButton apart from ControlButton, which
// has none. Each loader is autoreleased and then kept alive by the library.
void registerWidgetLoaders(NodeLoaderLibrary& library) {
    library.registerNodeLoader("UIWidget", WidgetLoader::loader());
    library.registerNodeLoader("UILayout", LayoutLoader::loader());
    library.registerNodeLoader("UIText", TextLoader::loader());
    library.registerNodeLoader("UIButton", ButtonLoader::loader());
    library.registerNodeLoader("UIImageView", ImageViewLoader::loader());
    library.registerNodeLoader("UILoadingBar", LoadingBarLoader::loader());
    library.registerNodeLoader("UIScrollView", ScrollViewLoader::loader());
    library.registerNodeLoader("UIPageView", PageViewLoader::loader());
    library.registerNodeLoader("ControlButton", ControlButtonLoader::loader());
}

}  // namespace engine
