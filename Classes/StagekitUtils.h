// Engine-node helpers: text menu items, buttons with translated titles, strict rectangle
// overlap, frame animations, a random float and a node-tree walk. Engine thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class Animate;
class MenuItemSprite;
class Node;
class Ref;
namespace ui {
class Button;
}  // namespace ui
}  // namespace engine

namespace fortara {

class StagekitUtils {
public:
    using Action = std::function<void(engine::Ref* sender)>;

    // A menu item of two labels of the text, one per colour, as its normal and selected images.
    static engine::MenuItemSprite* createTextMenuItem(const std::string& text, const engine::Color3B& normal,
                                                      const engine::Color3B& selected,
                                                      const std::string& font, float size, Action action);
    // A button titled with the key's text in the current language (taken once, now), its three
    // pictures from sprite frames, running the action on click.
    static engine::ui::Button* createButton(const std::string& key, const std::string& normal,
                                            const std::string& pressed, const std::string& disabled,
                                            const std::string& font, float size, Action action);

    // From the larger left and bottom edges to the smaller right and top ones; the size may
    // come out zero or negative.
    // Here, not out of line: the battlefield asks for hundreds of overlaps a step.
    static engine::Rect getIntersection(const engine::Rect& a, const engine::Rect& b) {
        const float left = std::max(a.getMinX(), b.getMinX());
        const float bottom = std::max(a.getMinY(), b.getMinY());
        const float right = std::min(a.getMaxX(), b.getMaxX());
        const float top = std::min(a.getMaxY(), b.getMaxY());
        return engine::Rect(left, bottom, right - left, top - bottom);
    }
    // Overlap with a positive width and height: rectangles that only touch do not count.
    static bool isStrictIntersect(const engine::Rect& a, const engine::Rect& b) {
        const engine::Rect overlap = getIntersection(a, b);
        return overlap.size.width > 0.f && overlap.size.height > 0.f;
    }
    static bool isStrictIntersect(const engine::Rect& a, const std::vector<engine::Rect>& list);

    // Frames format(1) .. format(count) from the cache, the duration spread evenly.
    static engine::Animate* createAnimate(const std::string& format, int count, float duration);

    // The C library's random value on [0, 1] (see unitFromRandomValue).
    static float randf();
    // A C random value as a float times 2^-31; the largest values round to exactly 1.0.
    static float unitFromRandomValue(int value);

    // Every descendant in pre-order (each child, then its own descendants); empty for none.
    static std::vector<engine::Node*> getAllTreeNodes(engine::Node* node);
};

}  // namespace fortara
