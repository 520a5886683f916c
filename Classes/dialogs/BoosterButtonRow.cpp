/*
 * Turns a list of bought boosters into touchable picture buttons on a row node. The layout
 * function first makes the buttons through createButton, dropping records that get none, and only
 * then places the rest, because the spacing depends on how many are left.
 */
#include "dialogs/BoosterButtonRow.h"

#include <string>

#include "constants/Boosters.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "qv/core/Logger.h"

namespace fortara::BoosterButtonRow {

namespace {

// The lower bound matters because the index is later cast to size_t, where -1 would become a huge
// position.
bool inTable(std::int32_t index) { return index >= 0 && index < static_cast<std::int32_t>(BoosterCount); }

}  // namespace

engine::ui::Button* createButton(std::int32_t pictureIndex, const char* owner) {
    if (!inTable(pictureIndex)) {
        qv::core::Logger::getSystemLogger().warn("%s: booster picture %d is outside the table", owner, pictureIndex);
        return nullptr;
    }
    const std::string frame(BonusItemImages[static_cast<std::size_t>(pictureIndex)]);
    engine::ui::Button* button =
        engine::ui::Button::create(frame, frame, "", engine::ui::Widget::TextureResType::PLIST);
    if (button) {
        button->setScale(kButtonScale);
    }
    return button;
}

void layout(engine::Node* row, const std::vector<BoughtBonus>& records, const Tap& tap, const char* owner) {
    if (!row) {
        return;
    }
    // These two lists grow together, so buttons[i] belongs to shown[i]; after a skipped record, i
    // no longer matches records.
    std::vector<engine::ui::Button*> buttons;
    std::vector<BoughtBonus> shown;
    for (const BoughtBonus& record : records) {
        if (engine::ui::Button* button = createButton(record.number, owner)) {
            buttons.push_back(button);
            shown.push_back(record);
        }
    }
    const std::size_t n = buttons.size();
    for (std::size_t i = 0; i < n; ++i) {
        engine::ui::Button* button = buttons[i];
        button->addTouchEventListener(
            [tap, record = shown[i], button](engine::Ref*, engine::ui::Widget::TouchEventType event) {
                if (event == engine::ui::Widget::TouchEventType::ENDED && tap) {
                    tap(record, button);
                }
            });
        // A fraction of the row's width: three buttons land at 0, 0.5 and 1. A lone one takes 0.5,
        // as its division would be 0 / 0.
        const float x = n < 2 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        button->setNormalizedPosition(engine::Vec2(x, 0.f));
        row->addChild(button);
    }
}

}  // namespace fortara::BoosterButtonRow
