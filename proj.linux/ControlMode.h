// The command mode (`--control`): one command a line in, one JSON line out for each, frames
// stepped only by the commands that say so. The protocol is in README.md beside this file.
// Engine thread only.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandReader.h"
#include "FrameCapture.h"
#include "KeyboardPlay.h"

namespace host {

// Unpaced frames outrun the texture loader's thread, which a device's real-time frames never
// do: each such frame first waits until the loads asked for so far are decoded (their
// completions then run in the frame), so a run of N frames shows what N paced frames show.
void waitForTextureLoads();

class ControlMode {
public:
    // The largest step and drag, in frames: an hour of game, so a caller's slip cannot hang it.
    static constexpr long kMaxStepFrames = 216000;
    static constexpr long kMaxDragFrames = 600;
    // The touch the commands' taps and drags play (the mouse is 0, the keyboard 1 and 2).
    static constexpr int kTapTouch = 3;

    // Commands from `inFd`, answers to `outFd`; the keyboard is shared with the window, which
    // is served while no command comes. The test controls are taken only when asked for.
    ControlMode(int inFd, int outFd, KeyboardPlay& keys, bool windowed, bool testControls = false);
    // Gives the director its own drawing back.
    ~ControlMode();
    ControlMode(const ControlMode&) = delete;
    ControlMode& operator=(const ControlMode&) = delete;

    // Runs until `quit`, the end of input, or the director's end; the exit status (0, or 1 after
    // a failed match).
    int run();

    // One command line's answer; sets `quit` when the session ends with it.
    nlohmann::json handle(const std::string& line, bool& quit);

private:
    nlohmann::json step(long frames);
    nlohmann::json tap(const std::vector<std::string>& args);
    nlohmann::json tapAt(const std::vector<std::string>& args);
    nlohmann::json drag(const std::vector<std::string>& args);
    nlohmann::json key(const std::vector<std::string>& args);
    nlohmann::json screenshot(const std::vector<std::string>& args);
    nlohmann::json text(const std::vector<std::string>& args);
    // Steps one frame of 1/60 s when the frame loop runs; false when it is stopped or ended.
    bool stepOne(bool draw);
    void answer(const nlohmann::json& reply);

    CommandReader reader_;
    int outFd_;
    KeyboardPlay& keys_;
    bool windowed_;
    bool testControls_;
    FrameCapture capture_;
    bool drawThisFrame_ = false;
    int exitStatus_ = 0;
};

}  // namespace host
