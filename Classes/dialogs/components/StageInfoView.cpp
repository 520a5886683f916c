/*
 * Fills widgets handed in by a screen with what is known of one stage, and keeps no state of its
 * own: each method changes the nodes it is given and leaves null ones alone. The passed marks and
 * the difficulty title are read from the saved preferences at the time of the call, so they follow
 * a later change only when the method is called again. Stepping the difficulty computes the next
 * value without storing it, so the caller must save it before showDifficulty can title the button
 * with it.
 */
#include "dialogs/components/StageInfoView.h"

#include <cstdio>
#include <string>

#include "constants/TankCatalogue.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "managers/LanguageSwitcher.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

void setShown(engine::Node* node, bool shown) {
    if (node) {
        node->setVisible(shown);
    }
}

}  // namespace

void StageInfoView::showEnemyIcon(engine::Scale9Sprite* icon, int slot, std::int32_t kind) {
    if (!icon) {
        return;
    }
    // The kind indexes TankFrameFormats below, so both ends are tested first; a kind equal to
    // TankCount is already refused.
    if (kind < 0 || static_cast<std::size_t>(kind) >= TankCount) {
        logger().warn("StageInfoView: enemy slot %d names kind %d, outside the tank catalogue; no icon", slot, kind);
        icon->setVisible(false);
        return;
    }
    char name[64];
    // A name longer than 63 characters is cut to fit the buffer, and the lookup then uses the cut
    // name.
    std::snprintf(name, sizeof name, TankFrameFormats[static_cast<std::size_t>(kind)].data(), kIconHeading, kIconFrame);
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        icon->setSpriteFrame(frame);
    } else {
        // The icon is still shown in grey, with whatever frame it had before.
        logger().warn("StageInfoView: no frame \"%s\" for enemy slot %d", name, slot);
    }
    icon->setState(engine::Scale9Sprite::State::GRAY);
    icon->setVisible(true);
}

void StageInfoView::showPassedMarks(std::int32_t stage, engine::Node* easy, engine::Node* medium, engine::Node* hard) {
    const auto key = static_cast<std::uint64_t>(stage);
    setShown(easy, qv::get<saved::StagePassed>(key, Difficulty::Easy));
    setShown(medium, qv::get<saved::StagePassed>(key, Difficulty::Medium));
    setShown(hard, qv::get<saved::StagePassed>(key, Difficulty::Hard));
}

void StageInfoView::showCaption(MultilingualText* caption, const std::int32_t* stage) {
    if (!caption || !stage) {
        return;
    }
    // Both pointers are captured by value, so the number is read when the callback runs: with
    // *stage at 7 the caption becomes the word, a space and 7. The font is chosen again in the
    // same run to suit the language.
    caption->setTextCallback([caption, stage](const std::string& text) {
        caption->setFontName(LanguageSwitcher::getInstance().getSuitableFontName());
        caption->setString(text + " " + std::to_string(*stage));
    });
    caption->setKey(kStageKey);
    caption->updateText();
}

void StageInfoView::showDifficulty(MultilingualButton* button) {
    if (!button) {
        return;
    }
    const Difficulty difficulty = qv::get<saved::ChosenDifficulty>();
    button->setKey(difficulty == Difficulty::Easy     ? kEasyKey
                   : difficulty == Difficulty::Medium ? kMediumKey
                                                      : kHardKey);
    button->updateText();
}

Difficulty StageInfoView::nextDifficulty(Difficulty now) {
    return now == Difficulty::Easy ? Difficulty::Medium : now == Difficulty::Medium ? Difficulty::Hard : Difficulty::Easy;
}

}  // namespace fortara
