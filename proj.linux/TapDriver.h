// The player of an unattended run (`--autoplay`, `--online-coop`, `--match-report`): it plays the
// taps a player makes on the real screens, each only once its screen or dialog has been up long
// enough for a tap to count, and nothing that a player could not do. Offline it takes the
// campaign road (menu, stage map, stage-start dialog, the battle, its result, back); online the
// host opens the menu's multiplayer entry, invites the partner from the list of idle players
// (again, a few times, when an invitation goes unanswered) and fights once the partner is
// ready, and the guest accepts the invitation whatever it came over and declares itself ready.
// The battle is left to the tank's auto-play. The report is written once the first stage's
// result scene has been up a moment. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "InviteAttempts.h"
#include "engine/base/RefPtr.h"
#include "sprites/Game.h"

namespace host {

class TapDriver {
public:
    enum class Online { None, Host, Guest };
    struct Options {
        bool drive = false;   // false: no taps, only the auto-play
        Online online = Online::None;
        std::string partner;  // the host's partner, by the name the list of idle players shows
        bool autoPlay = false;
        std::string report;   // where the report goes ("" for none)
    };
    enum class Verdict { Running, Done, Failed };

    // A dialog's pop-out and a screen's entrance end well within this many frames.
    static constexpr long kSettleFrames = 30;
    // The screens are read this often, in frames: a player's reaction time, and cheap.
    static constexpr long kLookEvery = 10;
    // The result scenes count their tallies up; the report waits until the figures hold still,
    // and no longer than this (the companion result moves on by itself 4 s after its last).
    static constexpr long kResultSettleFrames = 600;
    // A failed connection is retried by the game; after this many the server counts as down.
    static constexpr std::int32_t kUnreachableAttempts = 3;

    explicit TapDriver(Options options);

    // Before each frame: counts the server events waiting for it.
    void beforeFrame();
    // After each frame (its number from 0): reads the screens when due and taps.
    Verdict afterFrame(long frame);
    const std::string& failure() const { return failure_; }
    // Writes the report of a failed run (when a report is asked for).
    void reportFailure(const std::string& reason, long frame);

private:
    enum class Phase { Launch, Menu, Inviting, Invited, InRoom, Battle, Result, Returning };

    Verdict look(long frame, const nlohmann::json& state);
    Verdict fail(const std::string& reason);
    // A tap at the node's centre, as a finger would.
    void tapNode(const nlohmann::json& node, long frame);
    void backKey(long frame);
    void keepBattle(long frame);
    void enter(Phase phase, long frame);
    bool writeReport(const nlohmann::json& report) const;
    nlohmann::json resultReport(const nlohmann::json& state, long frame) const;

    Options options_;
    InviteAttempts invite_;  // the host's invitations (after options_, whose partner it takes)
    Phase phase_ = Phase::Launch;
    long phaseSince_ = 0;
    // The screen and top dialog last seen, and since when: taps wait for them to settle.
    std::string seen_;
    long seenSince_ = 0;
    long lastTap_ = -kSettleFrames;
    std::string failure_;
    std::string where_;  // the screen and top dialog last read, for a failure's reason

    engine::RefPtr<fortara::Game> battle_;
    std::string outcome_;
    bool ended_ = false;  // the level was ended at the last frame
    long endedAt_ = -1;   // the frame of its last end, -1 while it plays
    long battleFrames_ = 0;
    long resultSince_ = -1;
    double coinsAtBattle_ = 0;
    double dollarsAtBattle_ = 0;
    std::string figures_;  // the result scene's figures last read, and since when
    long figuresSince_ = 0;
    int mode_ = -1;
    bool partnerLeft_ = false;
    bool leaveToast_ = false;
    long partnerLeftFrame_ = -1;
    std::size_t playersBefore_ = 0;
    long eventsIn_ = 0;
    nlohmann::json report_;
};

}  // namespace host
