#include "scenes/InterimTitle.h"

#include "engine/scene/Node.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {
// Large enough to read as a title on the 320-point-high design screen.
constexpr float kTitleFontSize = 24.f;
}  // namespace

void addInterimTitle(engine::Node* screen, const char* key) {
    MultilingualText* title = MultilingualText::create();
    if (!screen || !title) {
        return;
    }
    title->setFontSize(kTitleFontSize);
    title->setKey(key);
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    title->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    screen->addChild(title);
}

}  // namespace fortara
