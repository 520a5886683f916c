/*
 * Makes the labels of a tally and sets them on its panel. A text from number or caption can go
 * straight to place, which ignores null, so a failed creation needs no test in between.
 */
#include "scenes/result/TallyText.h"

#include "engine/base/Color.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

constexpr const char* kNumberFont = "Press Start.ttf";
const engine::Color4B kNumberColour(214, 169, 120, 255);
const engine::Color4B kShadowColour(127, 63, 63, 255);
const engine::Size kShadowOffset(1.f, -1.f);

}  // namespace

engine::ui::Text* TallyText::number(const std::string& text, float size, bool coloured) {
    engine::ui::Text* label = engine::ui::Text::create(text, kNumberFont, size);
    if (label) {
        if (coloured) {
            label->setTextColor(kNumberColour);
        }
        label->enableShadow(kShadowColour, kShadowOffset, 0);
    }
    return label;
}

MultilingualText* TallyText::caption(const std::string& key, float size) {
    MultilingualText* text = MultilingualText::create();
    if (text) {
        text->setFontSize(size);
        text->enableShadow(kShadowColour, kShadowOffset, 0);
        text->setKey(key);
    }
    return text;
}

void TallyText::place(engine::Node* screen, engine::ui::Widget* content, engine::Node* node,
                      const engine::Vec2& point, const engine::Vec2& anchor) {
    if (!screen || !content || !node) {
        return;
    }
    node->setAnchorPoint(anchor);
    // Going through world space keeps the node at the screen's point wherever the panel lies: for
    // an unscaled panel with its origin at (100, 50) of the screen, (300, 200) becomes (200, 150).
    node->setPosition(content->convertToNodeSpace(screen->convertToWorldSpace(point)));
    content->addChild(node);
}

}  // namespace fortara
