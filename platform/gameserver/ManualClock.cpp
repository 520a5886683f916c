/*
 * Keeps two settable times behind one mutex, so a reader on another thread gets whole values while
 * a test moves them.
 */
#include "gameserver/ManualClock.h"

namespace gameserver {

ManualClock::ManualClock(double wallSeconds, double monotonicSeconds)
    : wall_(wallSeconds), monotonic_(monotonicSeconds) {}

double ManualClock::wallSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wall_;
}

double ManualClock::monotonicSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return monotonic_;
}

void ManualClock::advance(double seconds) {
    // Written as a negation so that NaN is turned away too, along with zero; added once, it would
    // spoil both sums.
    if (!(seconds > 0.0)) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    wall_ += seconds;
    monotonic_ += seconds;
}

void ManualClock::setWallSeconds(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    wall_ = seconds;
}

}  // namespace gameserver
