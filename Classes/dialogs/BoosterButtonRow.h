// The bought boosters' buttons of the in-battle pickers, one per listed record, spread evenly
// along a row node: in its middle when there is one, else from its left edge to its right.
// A record whose picture index is outside the booster table (a damaged saved list) gets no
// button and one warning line; the others are laid out as if it were absent. Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "managers/Preferences.h"

namespace engine {
class Node;
namespace ui {
class Button;
}  // namespace ui
}  // namespace engine

namespace fortara::BoosterButtonRow {

// The booster pictures are small battlefield icons; this makes them easy to hit.
inline constexpr float kButtonScale = 1.5f;

// A button showing the booster picture of the index at the row's scale, with no disabled
// image; none (one warning line naming `owner`) for an index outside the table.
engine::ui::Button* createButton(std::int32_t pictureIndex, const char* owner);

// What a button's touch-ended runs: the record it stands for and the button itself.
using Tap = std::function<void(const BoughtBonus& record, engine::ui::Button* button)>;

// Adds the records' buttons to `row`. The records are copied into the listeners, so a tap may
// change the saved list freely.
void layout(engine::Node* row, const std::vector<BoughtBonus>& records, const Tap& tap, const char* owner);

}  // namespace fortara::BoosterButtonRow
