/*
 * Starts from another clock's readings, then moves only when advance() is called.
 */
#include "SteppedClock.h"

#include <cmath>

namespace host {

SteppedClock::SteppedClock(const engine::Clock& from, std::uint32_t seed)
    : monotonic_(from.monotonicSeconds()), wallMicros_(from.wallClockMicros()), seed_(seed) {}

engine::LocalDate SteppedClock::localDate() const { return engine::dateFromEpochSeconds(wallMicros_ / 1000000); }

void SteppedClock::advance(double seconds) {
    monotonic_ += seconds;
    // Rounded to whole microseconds: a 1/60 s step adds 16667.
    wallMicros_ += static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

}  // namespace host
