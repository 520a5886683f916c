// Frames for the unattended runs (`--autoplay`, `--speed`, `--online-coop`, `--match-report`):
// each exactly 1/60 s of game time on a clock of their own, paced at a multiple of real time,
// the driver reading the screens after each. Engine thread only.
#pragma once

#include <optional>

#include "TapDriver.h"

namespace host {

class DrivenRun {
public:
    // The exit status of a driven run that failed or ran out of time (its reason on standard
    // error and in the report).
    static constexpr int kFailed = 3;
    // The fastest pace: beyond it a frame's own work is the limit anyway.
    static constexpr double kMaxSpeed = 1000.0;

    // `speed`: multiples of real time (0: as fast as the frames go); `frames`: a bound on the
    // run for a run without taps. The exit status: 0, or kFailed.
    static int run(const TapDriver::Options& options, double speed, std::optional<long> frames);
};

}  // namespace host
