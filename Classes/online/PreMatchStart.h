// What both pre-match rooms do with the server's start answer alike: which game settings a
// match can be started with, and the way out of a room whose answer names none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "constants/GameMode.h"
#include "online/GameInfo.h"

namespace qv::stagekit {
class Dialog;
}

namespace fortara {

class MultilingualText;

class PreMatchStart {
public:
    // The companion stages and the duel maps a start answer may name.
    static constexpr std::int32_t kFirstStage = 1;
    static constexpr std::int32_t kLastStage = 250;
    static constexpr std::int32_t kFirstDuelStage = 1001;

    // A companion game of stage 1 to 250 or a duel of 1001 to the last duel map.
    static bool isPlayable(const GameInfo& settings);
    // Out of a room whose start answer names no playable match: the server room left (the
    // partner sees it go), the room hidden, "server_response_error_key" shown, back to the
    // root scene. The room has let go of its lobby slots before.
    static void leaveForRoot(qv::stagekit::Dialog* room);
    // Counts a started match of the mode (companion in saved item 43, duel in 42) and sends
    // its conversion when the new count is a milestone.
    static void countMatch(GameMode mode);
    // The leave question at the top level: its OK hides it and runs `leave`, its cancel only
    // hides it.
    static void askToLeave(const std::function<void()>& leave);
    // A player's ready state in the room: the key shown, ready in red, preparing in green,
    // any other key in the colour it had.
    static void showReadyState(MultilingualText* status, const std::string& key);

    static constexpr const char* kReadyKey = "button_ready_key";
    static constexpr const char* kPrepareKey = "stage_start_companion_dialog_prepare_key";
};

}  // namespace fortara
