// The match peer's commands (test controls): one game of a two-process online match. `join`,
// `game`, `compose` and `ready` set the match up as the lobby and the pre-match room would;
// `match` then waits for the server's start, builds the battle screen for the started game as
// the pre-match room does, and steps frames of 1/60 s on a clock of its own, paced at a multiple
// of real time, its tank on auto-play or following a script, until the level has ended (or the
// stop frame came) and one simulated second passed without an in-match command from the
// partner; a duel also plays on into its result scene, whose words, coin texts and payment the
// report gives. Its answer is the report. `settle`, once both partners have answered, waits for
// the last of the partner's messages and answers the final record. Engine thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KeyboardPlay.h"

namespace host {

class MatchRun {
public:
    // A second of quiet (no in-match command in) once the level has ended.
    static constexpr long kQuietFrames = 60;
    // ... and as long in real time: paced games run apart by a partner's stall or a slower pace,
    // and a simulated second at six times real time is a sixth of one.
    static constexpr std::chrono::milliseconds kQuietRealTime{1000};
    // A settle gives up when the partner's messages go on this long (real time).
    static constexpr std::chrono::seconds kSettleLimit{60};
    // A duel's result scene comes within this many frames of the level's end (its battle's gate
    // closes and the panels slide out first); a peer waits no longer for it.
    static constexpr long kResultWaitFrames = 300;
    // The longest match a peer plays: an hour of game.
    static constexpr long kMaxFrames = 216000;
    // A late battle opens a minute after the start at the latest.
    static constexpr long kMaxLateFrames = 3600;
    // Real seconds a peer waits for its match at the most.
    static constexpr long kMaxLimitSeconds = 3600;

    static bool isMatchCommand(const std::string& command);
    // `stepOne` steps one frame of 1/60 s (false once the frame loop stopped); `keys` plays the
    // script's stick and fire; `exitStatus` is set to non-zero when a match failed.
    static nlohmann::json run(const std::string& command, const std::vector<std::string>& args,
                              const std::function<bool()>& stepOne, KeyboardPlay& keys, int& exitStatus);
};

}  // namespace host
