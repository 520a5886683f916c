// The texts of the result scenes' tallies, in one style: numbers in "Press Start.ttf", optionally
// in the tally's number colour, translated captions in the language's font, each with the
// tally's shadow; and a node put on a content panel at a point of the screen's own space.
#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
namespace ui {
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MultilingualText;

class TallyText {
public:
    // A number text; null when it cannot be made.
    static engine::ui::Text* number(const std::string& text, float size, bool coloured);
    // A caption showing the translation key; null when it cannot be made.
    static MultilingualText* caption(const std::string& key, float size);
    // Adds NODE (may be null) to CONTENT (may be null) with its ANCHOR at POINT of SCREEN's space.
    static void place(engine::Node* screen, engine::ui::Widget* content, engine::Node* node, const engine::Vec2& point,
                      const engine::Vec2& anchor);
};

}  // namespace fortara
