// What the stage-start dialog and the companion room show alike of a stage: the enemy icons,
// the marks of the difficulties it was passed at, the caption, and the difficulty button's
// title with the step the button makes. Engine thread only.
#pragma once

#include <cstdint>

#include "constants/Difficulty.h"

namespace engine {
class Node;
class Scale9Sprite;
}  // namespace engine

namespace fortara {

class MultilingualButton;
class MultilingualText;

class StageInfoView {
public:
    // The frame of an enemy icon: facing up (1), first track frame (1).
    static constexpr int kIconHeading = 1;
    static constexpr int kIconFrame = 1;
    static constexpr const char* kStageKey = "menu_scene_stage_key";
    static constexpr const char* kEasyKey = "setting_easy_key";
    static constexpr const char* kMediumKey = "setting_medium_key";
    static constexpr const char* kHardKey = "setting_hard_key";

    // The slot's icon shows the kind in grey; a kind outside the tank catalogue (the kinds may
    // come from a partner) hides it with a warning.
    static void showEnemyIcon(engine::Scale9Sprite* icon, int slot, std::int32_t kind);
    // Each mark shown when saved item 31 says the stage was passed at that difficulty.
    static void showPassedMarks(std::int32_t stage, engine::Node* easy, engine::Node* medium, engine::Node* hard);
    // The caption reads the translated word and the stage behind it, and follows language
    // changes; `stage` is read at each change and must outlive the caption.
    static void showCaption(MultilingualText* caption, const std::int32_t* stage);
    // The button titled after the saved difficulty: easy, medium, and hard for any other value.
    static void showDifficulty(MultilingualButton* button);
    // Easy -> medium -> hard -> easy; any other value steps to easy.
    static Difficulty nextDifficulty(Difficulty now);
};

}  // namespace fortara
